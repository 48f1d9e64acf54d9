// The add-in's one log ("crvlog.err" in the PDM's workspace folder) and its
// own message boxes. While the PDM's job server runs nobody can answer a
// box, so the boxes then become log lines and the caller's default answer is
// taken. Created on first use; writes nothing until Init has run.
#pragma once

#include <afxstr.h>
#include <windows.h>

#include <string>

#include "core/base/Destroyer.h"

class IMsgHandlerSite;

class CMsgHandler {
 public:
  // The type argument of LogMessage; the value doubles as the mask bit that
  // filters it (an END line is filtered by the START bit, errors never).
  enum LogType { kError = 0, kInfo = 1, kMsg = 2, kCallback = 4, kPerfStart = 8, kPerfEnd = 9 };

  // Where the log takes its time: the local calendar time of its time stamps
  // and a monotonic millisecond reading for its performance lines.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual SYSTEMTIME LocalTime() const = 0;
    virtual DWORD Milliseconds() const = 0;
  };

  static CMsgHandler* TheMsgHandler();
  // The site through which the log and the boxes reach the tiers above
  // them; null detaches it. The site must outlive its use.
  static void SetSite(IMsgHandlerSite* site);
  static IMsgHandlerSite* GetSite();

  CMsgHandler();
  virtual ~CMsgHandler();
  CMsgHandler(const CMsgHandler&) = delete;
  CMsgHandler& operator=(const CMsgHandler&) = delete;

  // Reads the caption, the job-server state, the log folder and the level
  // from the PDM. Only the first call counts.
  void Init(HWND owner);
  // The stored mask, or -1 (and no change) for a level above 15.
  int SetLevel(unsigned level);
  DWORD GetLevelMask() const { return m_nLevelMask; }

  // One log line; the format has MFC semantics (%s is a wide string).
  void LogMessage(int type, const wchar_t* format, ...);

  void ShowMessage(const CString& text, UINT type, HWND owner);
  // The box's answer (IDOK, IDYES, IDNO ...), or defaultAnswer when there is
  // nothing to show or nobody to answer.
  int ShowMessageBox(const CString& text, int defaultAnswer, UINT type, HWND owner);
  // IDYES or IDNO. *toAllState: 1 offers the to-all buttons, 2 and 3 are a
  // yes to all and a no to all given earlier; the caller owns it.
  int AskYesNoToAll(const CString& text, int defaultAnswer, int yesLabel, int yesToAllLabel, int noLabel,
                    int noToAllLabel, int* toAllState);
  // kind 0: the reservation message; kind 2: the prompt before properties
  // are updated from the PDM. The answer comes from the settings.
  int ShowPromptDialog(int kind, const CString& text, int defaultAnswer, int label1, int label2);

  CString GetCaption() const { return m_strCaption; }

  // Null returns to the system's clock. The clock must outlive its use.
  static void SetClockForTesting(const Clock* clock);
  // Deletes the one object as unloading does, so that the next use starts
  // as after a reload.
  static void DeleteInstanceForTesting();

  static CMsgHandler* m_TheMsgHandler;
  static Destroyer<CMsgHandler> m_Destroyer;

 private:
  static constexpr INT kNoPerfStart = -1;
  // The caller's state of AskYesNoToAll.
  static constexpr int kToAllNotOffered = 0;
  static constexpr int kToAllOffered = 1;
  static constexpr int kYesToAllGiven = 2;
  static constexpr int kNoToAllGiven = 3;

  DWORD ApplyMode(DWORD level) const;
  void WriteLine(int type, const std::wstring& message);
  std::wstring LineHead(int type, const std::wstring& stamp, const Clock& clock);
  int ShowBox(const CString& text, UINT type, HWND owner) const;

  HWND m_hOwnerWnd = nullptr;
  CString m_strCaption;
  DWORD m_nLevelMask = 0;
  DWORD m_bUnattended = 0;
  DWORD m_bFirstWrite = 1;
  DWORD m_bInitialized = 0;
  CString m_strLogPath;
  // The millisecond reading at the last START line, while one is pending.
  INT m_nPerfStart = kNoPerfStart;
};
