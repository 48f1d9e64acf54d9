/*
 * Disables up to two windows in the constructor and enables them in the destructor; the stored
 * handles record what was disabled, so a null handle means there is nothing to undo.
 */
#include "core/kernel/HostWindowsDisabled.h"

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"

CHostWindowsDisabled::CHostWindowsDisabled(IDispatch* application) {
  if (application == nullptr) return;
  LONG handle = 0;
  if (FAILED(hostcall::GetLong(application, hostid::kApplicationMainWindow, handle)) || handle == 0) return;
  // The host hands its window out as a 32-bit value, widened with its sign.
  m_hMainWnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
  // GetActiveWindow sees only windows of the calling thread, so another thread's dialog stays
  // enabled.
  const HWND active = GetActiveWindow();
  EnableWindow(m_hMainWnd, FALSE);
  if (active != nullptr && active != m_hMainWnd) {
    m_hActiveWnd = active;
    EnableWindow(m_hActiveWnd, FALSE);
  }
}

CHostWindowsDisabled::~CHostWindowsDisabled() {
  if (m_hMainWnd == nullptr) return;
  EnableWindow(m_hMainWnd, TRUE);
  if (m_hActiveWnd != nullptr) {
    EnableWindow(m_hActiveWnd, TRUE);
    SetActiveWindow(m_hActiveWnd);
  }
}
