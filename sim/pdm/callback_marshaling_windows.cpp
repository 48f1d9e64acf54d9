// The Windows hookup: the simulator's type library describes IQRTCallback
// (KestranaCallback.idl.pp, compiled by widl), and once it is registered the
// standard marshaler builds the proxies from it, as it does for the real
// Kestrana client's interface.
#include <windows.h>

#include <oleauto.h>

#include "pdm/QRTCallback.h"
#include "sim/pdm/callback_marshaling.h"
#include "zel/result.h"

namespace sim::pdm {
namespace {

HRESULT RegisterTypeLibrary() {
  // RegisterTypeLib wants a full path; the build gives the library's path as
  // the build tree knows it.
  wchar_t path[MAX_PATH];
  const DWORD length = GetFullPathNameW(SIM_PDM_TYPELIB_PATH, MAX_PATH, path, nullptr);
  RETURN_HR_IF(HRESULT_FROM_WIN32(GetLastError()), length == 0 || length >= MAX_PATH);
  ITypeLib* library = nullptr;
  RETURN_IF_FAILED(LoadTypeLibEx(path, REGKIND_NONE, &library));
  // The library must describe the interface that the add-in declares.
  ITypeInfo* info = nullptr;
  HRESULT hr = library->GetTypeInfoOfGuid(__uuidof(IQRTCallback), &info);
  if (SUCCEEDED(hr)) {
    info->Release();
    hr = RegisterTypeLib(library, path, nullptr);
  }
  library->Release();
  return hr;
}

}  // namespace

HRESULT RegisterCallbackMarshaling() {
  static const HRESULT registered = RegisterTypeLibrary();
  return registered;
}

bool ProxiesTellTheCallerThread() { return false; }

}  // namespace sim::pdm
