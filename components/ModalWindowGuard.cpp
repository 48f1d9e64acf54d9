#include "components/ModalWindowGuard.h"

#include "components/ComponentSite.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"

CModalWindowGuard::CModalWindowGuard(IDispatch* application) {
  if (application == nullptr) application = ComponentSite().GetApplication();
  if (application == nullptr) return;
  // A handle the host cannot give is no window to disable: an arbitrary
  // window must never be left disabled.
  LONG handle = 0;
  if (FAILED(hostcall::GetLong(application, hostid::kApplicationMainWindow, handle)) || handle == 0) return;
  // The handle travels as a 32-bit value and is widened with its sign.
  m_hMainWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
  EnableWindow(m_hMainWindow, FALSE);
  HWND active = GetActiveWindow();
  if (active != nullptr && active != m_hMainWindow) {
    m_hOtherWindow = active;
    EnableWindow(m_hOtherWindow, FALSE);
  }
}

void CModalWindowGuard::End() {
  if (m_hMainWindow != nullptr) {
    EnableWindow(m_hMainWindow, TRUE);
    m_hMainWindow = nullptr;
  }
  if (m_hOtherWindow != nullptr) {
    EnableWindow(m_hOtherWindow, TRUE);
    SetActiveWindow(m_hOtherWindow);
    m_hOtherWindow = nullptr;
  }
}
