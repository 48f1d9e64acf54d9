// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/CmdShowDataCard.h"

#include "zel/pending.h"

HRESULT CCmdShowDataCard::Execute() { return ZELD_PENDING("CCmdShowDataCard::Execute", E_NOTIMPL); }
