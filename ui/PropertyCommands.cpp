// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/PropertyCommands.h"

#include "zel/pending.h"

HRESULT CCmdUpdateProps::Execute() { return ZELD_PENDING("CCmdUpdateProps::Execute", E_NOTIMPL); }

HRESULT CCmdGetProps::Execute() { return ZELD_PENDING("CCmdGetProps::Execute", E_NOTIMPL); }

HRESULT CCmdUpdateComponentsProps::Execute() { return ZELD_PENDING("CCmdUpdateComponentsProps::Execute", E_NOTIMPL); }

HRESULT CCmdGetComponentsProps::Execute() { return ZELD_PENDING("CCmdGetComponentsProps::Execute", E_NOTIMPL); }
