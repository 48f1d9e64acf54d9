#include "core/HostAppHelper.h"

#include "core/HostDispatch.h"
#include "core/HostIds.h"

void CHostAppHelper::Init(IDispatch* application) {
  if (application == nullptr) return;

  // The host hands its window handle over as a 32-bit VT_I4; it is widened
  // with its sign, as the host's own handles are.
  LONG handle = 0;
  if (FAILED(hostcall::GetLong(application, hostid::kApplicationMainWindow, handle))) handle = 0;
  m_hMainWnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));

  CComPtr<IDispatch> version;
  if (SUCCEEDED(hostcall::GetObject(application, hostid::kApplicationVersion, version)) && version) {
    LONG major = m_nMajorVersion;
    LONG minor = m_nMinorVersion;
    if (SUCCEEDED(hostcall::GetLong(version, hostid::kVersionMajor, major))) m_nMajorVersion = major;
    if (SUCCEEDED(hostcall::GetLong(version, hostid::kVersionMinor, minor))) m_nMinorVersion = minor;
  }
  m_pApplication = application;
}
