// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/CmdCreateVirtualComponent.h"

#include "zel/pending.h"

HRESULT CCmdCreateVirtualComponent::Execute() { return ZELD_PENDING("CCmdCreateVirtualComponent::Execute", E_NOTIMPL); }
