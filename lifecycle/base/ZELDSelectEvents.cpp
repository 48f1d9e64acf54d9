/*
 * Hands the host's pre-select and select events to the callback command, whose HRESULT goes back
 * unchanged; without one, only a selection has an effect, through the flag.
 */
#include "lifecycle/base/ZELDSelectEvents.h"

#include "ui/base/CmdBase.h"

HRESULT CZELDSelectEvents::OnPreSelect(IDispatch* entity, VARIANT_BOOL* doHighlight, IDispatch* moreEntities,
                                       LONG selectionDevice, IDispatch* modelPosition, IDispatch* viewPosition,
                                       IDispatch* view) {
  // With no command, doHighlight stays as the host passed it.
  if (m_pCallback == nullptr) return S_OK;
  return m_pCallback->OnPreSelect(entity, doHighlight, moreEntities, selectionDevice, modelPosition, viewPosition,
                                  view);
}

HRESULT CZELDSelectEvents::OnSelect(IDispatch* selectedEntities, LONG selectionDevice, IDispatch* modelPosition,
                                    IDispatch* viewPosition, IDispatch* view) {
  // With a command the selection is the command's business; the flag only
  // serves a plain pick's loop.
  if (m_pCallback != nullptr) {
    return m_pCallback->OnSelect(selectedEntities, selectionDevice, modelPosition, viewPosition, view);
  }
  // Here 0 means done, the reverse of CZELDInteractionEvents; the flag also starts at 0, so it
  // must be set to 1 before a wait.
  m_nFlag = 0;
  return S_OK;
}
