#include "lifecycle/ZELDInteractionEvents.h"

#include "zel/pending.h"

HRESULT CZELDInteractionEvents::OnInteractionEnd() {
  return ZELD_PENDING("CZELDInteractionEvents::OnInteractionEnd", E_NOTIMPL);
}
