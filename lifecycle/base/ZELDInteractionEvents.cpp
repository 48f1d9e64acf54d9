#include "lifecycle/base/ZELDInteractionEvents.h"

#include "ui/base/CmdBase.h"

HRESULT CZELDInteractionEvents::OnInteractionEnd() {
  // The interaction has ended whatever the command made of it, so a loop
  // waiting for the end stops even when the hook fails.
  const HRESULT hr = m_pCallback != nullptr ? m_pCallback->OnInteractionEnd() : S_OK;
  m_nFlag = 1;
  return hr;
}
