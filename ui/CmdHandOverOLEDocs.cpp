// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/CmdHandOverOLEDocs.h"

#include "zel/pending.h"

HRESULT CCmdHandOverOLEDocs::Execute() { return ZELD_PENDING("CCmdHandOverOLEDocs::Execute", E_NOTIMPL); }
