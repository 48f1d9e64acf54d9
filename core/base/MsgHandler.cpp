/*
 * Filters and writes the add-in's log lines and shows its message boxes, or takes the default
 * answer when the job server runs. Init must come first: it sets the mode, the log path and the
 * level mask that the other methods read, and until then LogMessage drops everything. A message
 * that passes the mask goes to WriteLine, which takes the line's head from LineHead and appends
 * the whole to the file. The box methods test the mode before showing anything; two of them turn
 * an unattended box into a log line, the other two just return the default answer.
 */
#include "core/base/MsgHandler.h"

#include <io.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/base/LogFile.h"
#include "core/base/MsgHandlerSite.h"
#include "core/base/ProductInfo.h"
#include "ui/base/MsgBox.h"
#include "ui/base/MsgDlg.h"
#include "zel/format.h"

CMsgHandler* CMsgHandler::m_TheMsgHandler = nullptr;

namespace {

IMsgHandlerSite* g_pSite = nullptr;

constexpr wchar_t kLogFileName[] = L"crvlog.err";
constexpr wchar_t kLinePrefix[] = L" ZELDAddIn ";

// Attended, nobody needs the MSG lines (they stand for boxes that were
// shown); unattended they are the only trace of those boxes.
constexpr DWORD kAttendedMask = 13;
constexpr DWORD kUnattendedBits = CMsgHandler::kMsg;
constexpr unsigned kHighestLevel = 15;

class SystemClock final : public CMsgHandler::Clock {
 public:
  SYSTEMTIME LocalTime() const override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
  }
  // The tick count, not clock(): that is processor time on Linux.
  DWORD Milliseconds() const override { return static_cast<DWORD>(GetTickCount64()); }
};

const CMsgHandler::Clock* g_clockForTesting = nullptr;

const CMsgHandler::Clock& CurrentClock() {
  static const SystemClock systemClock;
  return g_clockForTesting ? *g_clockForTesting : systemClock;
}

}  // namespace

CMsgHandler* CMsgHandler::TheMsgHandler() {
  if (!m_TheMsgHandler) {
    m_TheMsgHandler = new CMsgHandler;
    m_Destroyer.SetObject(m_TheMsgHandler);
  }
  return m_TheMsgHandler;
}

CMsgHandler::CMsgHandler() = default;
CMsgHandler::~CMsgHandler() = default;

void CMsgHandler::SetSite(IMsgHandlerSite* site) { g_pSite = site; }

IMsgHandlerSite* CMsgHandler::GetSite() { return g_pSite; }

void CMsgHandler::SetClockForTesting(const Clock* clock) { g_clockForTesting = clock; }

void CMsgHandler::DeleteInstanceForTesting() {
  // The destroyer must let go first, or it would be left holding a pointer to the deleted object.
  m_Destroyer.SetObject(nullptr);
  delete m_TheMsgHandler;
  m_TheMsgHandler = nullptr;
}

void CMsgHandler::Init(HWND owner) {
  if (m_bInitialized) return;
  m_hOwnerWnd = owner;

  CLogSetup setup;
  // Without a site the defaults of CLogSetup stand: attended, level 0, so that only errors pass,
  // and a log path that is the bare file name.
  if (g_pSite != nullptr) g_pSite->ReadLogSetup(setup);
  CString productWord;
  CProductInfo::GetInstance()->GetProductWord(productWord);
  m_strCaption = productWord + L" " + setup.m_strCaptionText;

  // Has to be set before ApplyMode below, which reads it.
  m_bUnattended = setup.m_bJobServerRunning ? 1 : 0;
  m_strLogPath = setup.m_strWorkspacePath + kLogFileName;
  m_nLevelMask = ApplyMode(static_cast<DWORD>(setup.m_nLogLevel));
  m_bInitialized = 1;
}

int CMsgHandler::SetLevel(unsigned level) {
  if (level > kHighestLevel) return -1;
  m_nLevelMask = ApplyMode(level);
  return static_cast<int>(m_nLevelMask);
}

DWORD CMsgHandler::ApplyMode(DWORD level) const {
  // Level 15 becomes 13 when attended, dropping the MSG bit; level 0 becomes 2 when unattended,
  // adding it.
  return m_bUnattended ? level | kUnattendedBits : level & kAttendedMask;
}

void CMsgHandler::LogMessage(int type, const wchar_t* format, ...) {
  // kPerfEnd is 9, which also contains the INFO bit: unmapped, an END line would pass at level 1
  // although its START line had been filtered out.
  const int filterType = type == kPerfEnd ? kPerfStart : type;
  if (!m_bInitialized) return;
  // kError is 0 and matches no mask bit, hence the exemption.
  if (filterType != kError && (static_cast<DWORD>(filterType) & m_nLevelMask) == 0) return;

  va_list args;
  va_start(args, format);
  const std::wstring message = zel::FormatV(format, args);
  va_end(args);
  WriteLine(type, message);
}

void CMsgHandler::WriteLine(int type, const std::wstring& message) {
  const Clock& clock = CurrentClock();
  const std::wstring stamp = logfile::AsctimeText(clock.LocalTime());
  std::wstring text;
  // The flag belongs to the object, not the file, so a new object adds its own header to a log
  // that already has lines.
  if (m_bFirstWrite) {
    CString version;
    CString moduleName;
    // The core object answers for the module, so asking creates it.
    if (g_pSite != nullptr) g_pSite->GetModuleVersion(version, moduleName);
    text += zel::Format(L"%24.24s:-------------------------------------------------\r\n", stamp.c_str());
    text += zel::Format(L"%24.24s: ZELDAddIn (%s) %s\r\n", stamp.c_str(), version, moduleName);
  }
  text += LineHead(type, stamp, clock);
  text += message;
  text += L"\r\n";
  // A line that cannot be written is lost; the header waits for the next one.
  if (logfile::AppendText(m_strLogPath, text)) m_bFirstWrite = 0;
}

std::wstring CMsgHandler::LineHead(int type, const std::wstring& stamp, const Clock& clock) {
  switch (type) {
    case kInfo:
      return zel::Format(L"%24.24s:%sINFO: ", stamp.c_str(), kLinePrefix);
    case kMsg:
      return zel::Format(L"%24.24s:%sMSG: ", stamp.c_str(), kLinePrefix);
    case kCallback:
      return zel::Format(L"%24.24s:%sCB: ", stamp.c_str(), kLinePrefix);
    case kPerfStart:
      // A second START before the END replaces the first reading.
      m_nPerfStart = static_cast<INT>(clock.Milliseconds());
      return zel::Format(L"%24.24s:%sPERFORMANCE START: ", stamp.c_str(), kLinePrefix);
    case kPerfEnd: {
      // Taking the reading also clears it, so a second END in a row reports the missing START.
      const INT start = m_nPerfStart;
      m_nPerfStart = kNoPerfStart;
      if (start == kNoPerfStart)
        return zel::Format(L"%24.24s:%sPERFORMANCE ERR (no kPerfStart): ", stamp.c_str(), kLinePrefix);
      // The difference of the 32-bit readings stays right across their wrap.
      const auto elapsed = static_cast<INT>(clock.Milliseconds() - static_cast<DWORD>(start));
      // For example, a start of 0xFFFFFF00 and an end of 0x00000100 differ by 512 and print as
      // 0.51 seconds.
      return zel::Format(L"%24.24s:%sPERFORMANCE END (%3.2f seconds):", stamp.c_str(), kLinePrefix, elapsed / 1000.0);
    }
    default:
      return zel::Format(L"%24.24s:%sERROR: ", stamp.c_str(), kLinePrefix);
  }
}

void CMsgHandler::ShowMessage(const CString& text, UINT type, HWND owner) {
  if (text.IsEmpty()) return;
  if (m_bUnattended) {
    // Passed as an argument, not as the format, so that percent signs in the text print as they
    // are.
    LogMessage(kMsg, L"%s", static_cast<const wchar_t*>(text));
    return;
  }
  ShowBox(text, type, owner);
}

int CMsgHandler::ShowMessageBox(const CString& text, int defaultAnswer, UINT type, HWND owner) {
  if (text.IsEmpty()) return defaultAnswer;
  if (m_bUnattended) {
    LogMessage(kMsg, L"%s: %d", static_cast<const wchar_t*>(text), defaultAnswer);
    return defaultAnswer;
  }
  return ShowBox(text, type, owner);
}

int CMsgHandler::ShowBox(const CString& text, UINT type, HWND owner) const {
  if (!owner) owner = m_hOwnerWnd;
  UINT style = type | MB_SETFOREGROUND | MB_TOPMOST;
  // Without any owner the box still keeps the host's windows from input.
  if (!owner) style |= MB_TASKMODAL;
  return MessageBoxW(owner, text, m_strCaption, style);
}

int CMsgHandler::AskYesNoToAll(const CString& text, int defaultAnswer, int yesLabel, int yesToAllLabel, int noLabel,
                               int noToAllLabel, int* toAllState) {
  if (text.IsEmpty() || m_bUnattended) return defaultAnswer;
  // A null pointer counts as not offered, so the writes through toAllState below happen only when
  // it is set.
  const int state = toAllState ? *toAllState : kToAllNotOffered;
  if (state == kYesToAllGiven) return IDYES;
  if (state == kNoToAllGiven) return IDNO;

  // Choices: 0 yes, 1 yes to all, 2 no, 3 no to all. Without the to-all
  // buttons the yes and no buttons are choices 1 and 2.
  const bool offerToAll = state == kToAllOffered;
  CMsgBox box(nullptr);
  if (offerToAll) {
    box.SetFourButtonMessage(text, yesLabel, yesToAllLabel, noLabel, noToAllLabel);
    box.m_nDefaultButton = defaultAnswer == IDYES ? 0 : 2;
  } else {
    box.SetTwoButtonMessage(text, yesLabel, noLabel);
    box.m_nDefaultButton = defaultAnswer == IDYES ? 1 : 2;
  }
  box.m_nCancelChoice = 2;  // closing the box says no
  // A box that cannot be shown has not been answered: its initial choice
  // would say yes (to all).
  if (box.DoModal() == -1) return defaultAnswer;

  const int choice = box.m_nChoice;
  // The next call with the same state returns at the top without a box.
  if (offerToAll && choice == 1) *toAllState = kYesToAllGiven;
  if (offerToAll && choice == 3) *toAllState = kNoToAllGiven;
  // Yes is 0 or 1 with four buttons and 1 with two, and no is 2 or above in both, so one
  // comparison serves both layouts.
  return choice <= 1 ? IDYES : IDNO;
}

int CMsgHandler::ShowPromptDialog(int kind, const CString& text, int defaultAnswer, int label1, int label2) {
  if (text.IsEmpty() || m_bUnattended) return defaultAnswer;
  const UINT promptKind = static_cast<UINT>(kind);
  UINT showAgain = 0;
  if (g_pSite == nullptr || !g_pSite->GetPromptMode(promptKind, showAgain)) return defaultAnswer;
  if (showAgain > 0) {
    // The dialog stores the answer and the show-again choice in the settings.
    CMsgDlg prompt(nullptr);
    prompt.SetPrompt(kind, text, label1, label2);
    prompt.DoModal();
  }
  int answer = defaultAnswer;
  BOOL jobServerRunning = FALSE;
  // Read after the dialog has closed, since its return value is not used; with the prompt switched
  // off this is the answer stored earlier.
  if (!g_pSite->GetPromptAnswer(promptKind, answer, jobServerRunning)) return defaultAnswer;
  // A running job server gives 1, whatever is stored and whatever the default.
  return jobServerRunning ? 1 : answer;
}
