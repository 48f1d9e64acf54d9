#include "lifecycle/ZELDUserInterfaceEvents.h"

#include "zel/pending.h"

HRESULT CZELDUserInterfaceEvents::OnEnvironmentChange(IDispatch*, LONG, LONG, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDUserInterfaceEvents::OnEnvironmentChange", E_NOTIMPL);
}
