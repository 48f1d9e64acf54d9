#include "core/Settings.h"

#include <new>

#include "pdm/KestranaApplication.h"

namespace {
constexpr int kTransferAsking = 2;  // the TransferComponentsMode that asks the designer
}  // namespace

CSettings* CSettings::m_pInstance = nullptr;

CSettings* CSettings::GetInstance() {
  if (!m_pInstance) {
    m_pInstance = new (std::nothrow) CSettings;
    m_Destroyer.SetObject(m_pInstance);
  }
  return m_pInstance;
}

void CSettings::DeleteInstanceForTesting() {
  m_Destroyer.SetObject(nullptr);
  delete m_pInstance;
  m_pInstance = nullptr;
}

// The PDM's values as they are at this moment, read in the configuration's
// own order.
CSettings::CSettings() {
  m_bJobServerRunning = theKestranaApp.IsJobServerRunning() ? 1 : 0;
  m_bShowLODDialog = theKestranaApp.GetShowLODDialog() ? 1 : 0;
  m_nMsgForReservation = static_cast<UINT>(theKestranaApp.GetMsgForReservation());
  m_bRespondMsgForReservation = theKestranaApp.GetRespondMsgForReservation() ? 1 : 0;
  m_nPromptPropUpdateMode = static_cast<UINT>(theKestranaApp.GetPromptPropUpdateMode());
  m_bRespondPromptPropUpdate = theKestranaApp.GetRespondPromptPropUpdate() ? 1 : 0;
  m_bMsgForNoPermission = theKestranaApp.GetMsgForNoPermission() ? 1 : 0;
  m_bMsgForNoPermissionResponse = theKestranaApp.GetMsgForNoPermissionResponse() ? 1 : 0;
  m_bAskTransferComponents = theKestranaApp.GetTransferComponentsMode() == kTransferAsking ? 1 : 0;
}

CSettings::~CSettings() = default;

void CSettings::SetMsgForReservation(const int& value) {
  m_nMsgForReservation = static_cast<UINT>(value);
  theKestranaApp.SetMsgForReservation(value);
}

void CSettings::SetRespondMsgForReservation(int value) {
  m_bRespondMsgForReservation = static_cast<UINT>(value);
  theKestranaApp.SetRespondMsgForReservation(value);
}

void CSettings::SetPromptPropUpdateMode(const int& value) {
  m_nPromptPropUpdateMode = static_cast<UINT>(value);
  theKestranaApp.SetPromptPropUpdateMode(value);
}

void CSettings::SetRespondPromptPropUpdate(int value) {
  m_bRespondPromptPropUpdate = static_cast<UINT>(value);
  theKestranaApp.SetRespondPromptPropUpdate(value);
}
