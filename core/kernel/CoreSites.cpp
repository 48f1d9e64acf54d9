/*
 * Forwards requests from the log, the message boxes and the PDM call layer to the core object, the
 * settings and the PDM application, and keeps no state of its own. The constructor registers the
 * object with both callers and the destructor withdraws it. Prompt kinds fall into two groups, the
 * reservation prompt and everything else, each with its own mode, answer and armed fields in the
 * settings.
 */
#include "core/kernel/CoreSites.h"

#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/Settings.h"
#include "pdm/KestranaApplication.h"
#include "pdm/QRTCallbackHandler.h"
#include "ui/base/MsgDlg.h"

namespace {

constexpr wchar_t kCaptionTextKey[] = L"CRVT108";

bool IsReservation(UINT kind) { return kind == CMsgDlg::kReservationPrompt; }

}  // namespace

CCoreSites::CCoreSites() {
  CMsgHandler::SetSite(this);
  QRTCallbackHandler::SetSwitchOffer(this);
}

// Withdrawn in reverse order of registration, so that neither caller keeps a pointer to a
// destroyed object.
CCoreSites::~CCoreSites() {
  QRTCallbackHandler::SetSwitchOffer(nullptr);
  CMsgHandler::SetSite(nullptr);
}

void CCoreSites::ReadLogSetup(CLogSetup& setup) {
  setup.m_strCaptionText = theKestranaApp.GetText(kCaptionTextKey, 0, CString());
  setup.m_bJobServerRunning = theKestranaApp.IsJobServerRunning() ? TRUE : FALSE;
  setup.m_strWorkspacePath = theKestranaApp.GetWorkspacePath();
  setup.m_nLogLevel = theKestranaApp.GetLogLevel();
}

// moduleName goes both ways: an empty name becomes the add-in's own module, and a loaded module's
// name is replaced by its full path.
void CCoreSites::GetModuleVersion(CString& version, CString& moduleName) {
  CAddInCore::GetInstance()->GetModuleVersion(version, moduleName);
}

CString CCoreSites::GetMessageText(UINT number) {
  CString text;
  // The core caps the number at 999, so 1200 yields the text of crvt999.
  CAddInCore::GetInstance()->GetMessageText(text, static_cast<int>(number), FALSE, CString());
  return text;
}

// Any kind but the reservation message reads the property-update prompt's
// fields, as the boxes always have.
BOOL CCoreSites::GetPromptMode(UINT kind, UINT& mode) {
  const CSettings* settings = CSettings::GetInstance();
  // mode stays as the caller set it, so the result must be checked first.
  if (settings == nullptr) return FALSE;
  mode = IsReservation(kind) ? settings->m_nMsgForReservation : settings->m_nPromptPropUpdateMode;
  return TRUE;
}

void CCoreSites::SetPromptMode(UINT kind, int mode) {
  CSettings* settings = CSettings::GetInstance();
  if (settings == nullptr) return;
  if (IsReservation(kind)) {
    settings->SetMsgForReservation(mode);
  } else {
    settings->SetPromptPropUpdateMode(mode);
  }
}

BOOL CCoreSites::GetPromptAnswer(UINT kind, int& answer, BOOL& jobServerRunning) {
  const CSettings* settings = CSettings::GetInstance();
  if (settings == nullptr) return FALSE;
  jobServerRunning = settings->m_bJobServerRunning ? TRUE : FALSE;
  answer = static_cast<int>(IsReservation(kind) ? settings->m_bRespondMsgForReservation
                                                : settings->m_bRespondPromptPropUpdate);
  return TRUE;
}

// Without settings the answer is dropped silently.
void CCoreSites::SetPromptAnswer(UINT kind, int answer, UINT armed) {
  CSettings* settings = CSettings::GetInstance();
  if (settings == nullptr) return;
  if (IsReservation(kind)) {
    settings->SetRespondMsgForReservation(answer);
    settings->m_bReservationPromptArmed = armed;
  } else {
    settings->SetRespondPromptPropUpdate(answer);
    settings->m_bPropUpdatePromptArmed = armed;
  }
}

// FALSE while ReleaseAllLockedDocuments runs.
BOOL CCoreSites::MayOfferSwitchToPDM() { return CAddInCore::GetInstance()->MayOfferSwitchToPDM(); }

void CCoreSites::SwitchToPDM(int ask, int async) { CAddInCore::GetInstance()->SwitchToPDM(ask, async); }
