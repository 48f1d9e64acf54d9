// Keeps the designer out of the host while the core object runs a long PDM
// operation or a PDM dialog: the host main window (as the Application names
// it) and another active window are disabled for the scope's life, then
// enabled again and the other window made active again. Without an
// Application, or when it names no main window, nothing is disabled.
#pragma once

#include <oaidl.h>
#include <windows.h>

class CHostWindowsDisabled {
 public:
  explicit CHostWindowsDisabled(IDispatch* application);
  ~CHostWindowsDisabled();
  CHostWindowsDisabled(const CHostWindowsDisabled&) = delete;
  CHostWindowsDisabled& operator=(const CHostWindowsDisabled&) = delete;

 private:
  HWND m_hMainWnd = nullptr;
  HWND m_hActiveWnd = nullptr;
};
