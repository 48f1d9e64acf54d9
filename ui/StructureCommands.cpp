// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/StructureCommands.h"

#include "zel/pending.h"

HRESULT CCmdSyncStruct::Execute() { return ZELD_PENDING("CCmdSyncStruct::Execute", E_NOTIMPL); }

HRESULT CCmdSyncLocks::Execute() { return ZELD_PENDING("CCmdSyncLocks::Execute", E_NOTIMPL); }
