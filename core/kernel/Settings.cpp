/*
 * Keeps one shared set of options for the add-in, filled from the PDM client and handed out by
 * pointer. GetInstance creates the set on first use and, while the PDM values are still owed,
 * reads them again once a callback is held. The setters of PDM-backed options change the snapshot
 * first and then pass the value to theKestranaApp; where ReadPdmValues also reads the option, a
 * bit in m_storedBySetter shields it from a later read. Batch answers and spreadsheet options stay
 * in memory.
 */
#include "core/kernel/Settings.h"

#include <new>

#include "pdm/KestranaApplication.h"

namespace {
// The transfer modes' value that asks the designer, and the one that hands
// over without asking.
constexpr int kTransferAsking = 2;
constexpr int kTransferWithoutAsking = 1;
}  // namespace

CSettings* CSettings::m_pInstance = nullptr;

// Callers must be ready for null, which a nested call gets while the constructor is still reading.
// m_pInstance is assigned only after that read has finished.
CSettings* CSettings::GetInstance() {
  if (!m_pInstance) {
    // Reading the PDM's values may reach the add-in again (a client lost on
    // the way offers the switch to it): that call finds no settings yet
    // rather than making a second set that the first would then replace.
    static bool constructing = false;
    if (constructing) return nullptr;
    constructing = true;
    m_pInstance = new (std::nothrow) CSettings;
    constructing = false;
    m_Destroyer.SetObject(m_pInstance);
  } else if (m_pInstance->m_bPdmValuesOwed && theKestranaApp.HasCallback()) {
    m_pInstance->ReadPdmValues();
  }
  return m_pInstance;
}

void CSettings::DeleteInstanceForTesting() {
  // The destroyer lets go first, or it would be left holding a pointer to a deleted object.
  m_Destroyer.SetObject(nullptr);
  delete m_pInstance;
  m_pInstance = nullptr;
}

CSettings::CSettings() : m_strExcelStartCell(L"A1") { ReadPdmValues(); }

CSettings::~CSettings() = default;

// Options without a Kept test have no stored bit and are overwritten by each read. Example:
// SetMsgForReservation(2) before a callback is held sets bit 4, so the owed read later leaves the
// 2 in place. The mode for copied components is not read here; its getter fetches it.
void CSettings::ReadPdmValues() {
  m_bJobServerRunning = theKestranaApp.IsJobServerRunning() ? 1 : 0;
  if (!Kept(kShowLODDialog)) m_bShowLODDialog = theKestranaApp.GetShowLODDialog() ? 1 : 0;
  if (!Kept(kMsgForReservation)) m_nMsgForReservation = static_cast<UINT>(theKestranaApp.GetMsgForReservation());
  if (!Kept(kRespondMsgForReservation))
    m_bRespondMsgForReservation = theKestranaApp.GetRespondMsgForReservation() ? 1 : 0;
  if (!Kept(kPromptPropUpdateMode))
    m_nPromptPropUpdateMode = static_cast<UINT>(theKestranaApp.GetPromptPropUpdateMode());
  if (!Kept(kRespondPromptPropUpdate)) m_bRespondPromptPropUpdate = theKestranaApp.GetRespondPromptPropUpdate() ? 1 : 0;
  m_bMsgForNoPermission = theKestranaApp.GetMsgForNoPermission() ? 1 : 0;
  m_bMsgForNoPermissionResponse = theKestranaApp.GetMsgForNoPermissionResponse() ? 1 : 0;
  if (!Kept(kAskTransferComponents))
    m_bAskTransferComponents = theKestranaApp.GetTransferComponentsMode() == kTransferAsking ? 1 : 0;
  // A client that went away during the reads leaves them owed as well.
  m_bPdmValuesOwed = !theKestranaApp.HasCallback();
}

BOOL CSettings::GetTransferComponentsMode() {
  m_bAskTransferComponents = theKestranaApp.GetTransferComponentsMode() == kTransferAsking ? 1 : 0;
  return m_bAskTransferComponents;
}

void CSettings::SetTransferComponentsMode(BOOL on) {
  const UINT flag = on ? 1 : 0;
  // An unchanged flag writes nothing and sets no stored bit. A PDM mode of 0, read as not asking,
  // therefore stays 0 after a call with FALSE instead of becoming 1.
  if (flag == m_bAskTransferComponents) return;
  m_bAskTransferComponents = flag;
  m_storedBySetter |= kAskTransferComponents;
  theKestranaApp.SetTransferComponentsMode(on ? kTransferAsking : kTransferWithoutAsking);
}

BOOL CSettings::GetTransferCopiedComponentsMode() {
  m_bAskTransferCopiedComponents = theKestranaApp.GetTransferCopiedComponentsMode() == kTransferAsking ? 1 : 0;
  return m_bAskTransferCopiedComponents;
}

void CSettings::SetTransferCopiedComponentsMode(BOOL on) {
  const UINT flag = on ? 1 : 0;
  // No stored bit is needed here, since ReadPdmValues leaves this option alone.
  if (flag == m_bAskTransferCopiedComponents) return;
  m_bAskTransferCopiedComponents = flag;
  theKestranaApp.SetTransferCopiedComponentsMode(on ? kTransferAsking : kTransferWithoutAsking);
}

void CSettings::SetShowLODDialog(int on) {
  m_bShowLODDialog = on != 0 ? 1 : 0;
  m_storedBySetter |= kShowLODDialog;
  theKestranaApp.SetShowLODDialog(on);
}

void CSettings::SetMsgForReservation(const int& value) {
  m_nMsgForReservation = static_cast<UINT>(value);
  m_storedBySetter |= kMsgForReservation;
  theKestranaApp.SetMsgForReservation(value);
}

void CSettings::SetRespondMsgForReservation(int value) {
  // Kept as passed, not reduced to 0 or 1: without a job server, ReserveForWrite goes on to
  // reserve only when this is exactly 1.
  m_bRespondMsgForReservation = static_cast<UINT>(value);
  m_storedBySetter |= kRespondMsgForReservation;
  theKestranaApp.SetRespondMsgForReservation(value);
}

void CSettings::SetPromptPropUpdateMode(const int& value) {
  m_nPromptPropUpdateMode = static_cast<UINT>(value);
  m_storedBySetter |= kPromptPropUpdateMode;
  theKestranaApp.SetPromptPropUpdateMode(value);
}

void CSettings::SetRespondPromptPropUpdate(int value) {
  m_bRespondPromptPropUpdate = static_cast<UINT>(value);
  m_storedBySetter |= kRespondPromptPropUpdate;
  theKestranaApp.SetRespondPromptPropUpdate(value);
}

// Sets both questions together, reserved by another user and any other missing right, although
// each remembers its own answer afterwards.
void CSettings::SetBatchAnswerMode(int mode) {
  m_nToAllAnswer1 = static_cast<UINT>(mode);
  m_nToAllAnswer2 = static_cast<UINT>(mode);
}

void CSettings::SetExcelOptions(const int& linkMode, const CString& startCell) {
  m_nExcelLinkMode = static_cast<UINT>(linkMode);
  m_strExcelStartCell = startCell;
}

void CSettings::GetExcelOptions(int& linkMode, CString& startCell) const {
  linkMode = static_cast<int>(m_nExcelLinkMode);
  startCell = m_strExcelStartCell;
}
