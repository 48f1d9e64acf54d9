// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/CmdSettings.h"

#include "zel/pending.h"

HRESULT CCmdSettings::Execute() { return ZELD_PENDING("CCmdSettings::Execute", E_NOTIMPL); }
