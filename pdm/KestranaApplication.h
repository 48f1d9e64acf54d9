// The Kestrana gateway: every PDM request of the add-in is a method of this
// one object (theKestranaApp).
#pragma once

#include <afxstr.h>
#include <windows.h>

class CKestranaApplication {
 public:
  CKestranaApplication() = default;
  virtual ~CKestranaApplication() = default;
  CKestranaApplication(const CKestranaApplication&) = delete;
  CKestranaApplication& operator=(const CKestranaApplication&) = delete;

  // Probes the PDM client; when none answers, drops the callback and, with
  // bSwitch, offers to switch to the client. Negative when not connected.
  HRESULT CheckConnection(int bSwitch, int bAsk, int bAsync);
  void ReleaseCallback();

  // The PDM message text of textId; with evaluate == 1 the text is
  // evaluated as a PDM expression, for the document key when given.
  CString GetText(const CString& textId, int evaluate, const CString& key);
  void UnlockDocument(const CString& key);
  CString GetClientProgramPath();

  // The PDM's workspace folder, ending with its separator.
  CString GetWorkspacePath();
  BOOL IsJobServerRunning();
  // The configured log level; 0 when the PDM has none.
  int GetLogLevel();
};

extern CKestranaApplication theKestranaApp;
