#include "lifecycle/ZELDRepresentationEvents.h"

#include "core/kernel/AddInCore.h"

namespace {

constexpr LONG kAfterChange = 4098;

}  // namespace

HRESULT CZELDRepresentationEvents::OnRepresentationChange(IDispatch* document, IDispatch* /*representation*/,
                                                          LONG timing, IDispatch* /*context*/, LONG* handlingCode) {
  if (handlingCode == nullptr) return E_POINTER;
  if (timing == kAfterChange && document != nullptr) CAddInCore::GetInstance()->UpdateCommandStates();
  return S_OK;
}
