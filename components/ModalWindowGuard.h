// Keeps the designer out of Corvael while a PDM dialog or a long PDM request
// runs: the host main window, and the window that was active besides it,
// are disabled for the guard's life and given back on every way out.
#pragma once

#include <oaidl.h>
#include <windows.h>

struct CModalWindowGuard {
  // Without an application, the core object's is taken; without one, or
  // when the host names no main window, nothing is disabled.
  explicit CModalWindowGuard(IDispatch* application = nullptr);
  ~CModalWindowGuard() { End(); }
  CModalWindowGuard(const CModalWindowGuard&) = delete;
  CModalWindowGuard& operator=(const CModalWindowGuard&) = delete;

  // Gives the windows back as soon as the PDM answered; a second end (the
  // destructor's) does nothing. The main window is enabled but not made
  // active again: the other window, enabled after it, takes the focus back.
  void End();

  HWND m_hMainWindow = nullptr;
  HWND m_hOtherWindow = nullptr;
};
