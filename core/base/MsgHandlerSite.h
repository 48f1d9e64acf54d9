// What the log and the message boxes ask of the tiers above them: the log's
// set-up (the PDM's configuration), the module's version for the log's
// header (the core object answers for the module), the PDM's message texts
// that label the boxes, and the prompts' show-again modes and answers, which
// the settings keep and write through to the PDM. The module hands one site
// in before anything can write the log (CMsgHandler::SetSite), so this tier
// includes none of those classes. Without a site the log is not configured,
// carries no version and the prompts take their defaults.
#pragma once

#include <afxstr.h>
#include <windows.h>

// The PDM's answers that configure the log, read once by CMsgHandler::Init.
struct CLogSetup {
  CString m_strCaptionText;
  BOOL m_bJobServerRunning = FALSE;
  // Ends with the PDM's separator.
  CString m_strWorkspacePath;
  int m_nLogLevel = 0;
};

class IMsgHandlerSite {
 public:
  // In this order: the caption text, the job-server state, the workspace
  // folder, the log level.
  virtual void ReadLogSetup(CLogSetup& setup) = 0;
  virtual void GetModuleVersion(CString& version, CString& moduleName) = 0;
  // A message text by number, not evaluated, without a document key.
  virtual CString GetMessageText(UINT number) = 0;

  // The prompt kinds are those of CMsgDlg (0 the reservation message, 2 the
  // property-update prompt). When the settings cannot be had, the readers
  // answer FALSE and the writers store nothing.
  virtual BOOL GetPromptMode(UINT kind, UINT& mode) = 0;
  virtual void SetPromptMode(UINT kind, int mode) = 0;
  // The stored answer, and whether the job server runs (then nobody answers).
  virtual BOOL GetPromptAnswer(UINT kind, int& answer, BOOL& jobServerRunning) = 0;
  // Stores the answer and the prompt's armed flag.
  virtual void SetPromptAnswer(UINT kind, int answer, UINT armed) = 0;

 protected:
  ~IMsgHandlerSite() = default;
};
