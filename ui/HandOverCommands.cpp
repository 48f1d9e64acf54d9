// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/HandOverCommands.h"

#include "zel/pending.h"

HRESULT CCmdHandOverComps::Execute() { return ZELD_PENDING("CCmdHandOverComps::Execute", E_NOTIMPL); }

HRESULT CCmdHandOverBOM::Execute() { return ZELD_PENDING("CCmdHandOverBOM::Execute", E_NOTIMPL); }

HRESULT CCmdExportBOM::Execute() { return ZELD_PENDING("CCmdExportBOM::Execute", E_NOTIMPL); }
