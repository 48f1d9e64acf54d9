// The Windows hookup: the host registers its compiled type library
// (corvael.idl.pp, compiled by widl), from which the system answers
// LoadRegTypeLib, as Corvael's setup registers the real one.
#include <windows.h>

#include <oleauto.h>

#include "sim/host/host_type_library.h"
#include "zel/result.h"

namespace sim::host {

HRESULT RegisterHostTypeLibrary() {
  // RegisterTypeLib wants a full path; the build gives the library's path as
  // the build tree knows it.
  wchar_t path[MAX_PATH];
  const DWORD length = GetFullPathNameW(SIM_HOST_TYPELIB_PATH, MAX_PATH, path, nullptr);
  RETURN_HR_IF(HRESULT_FROM_WIN32(GetLastError()), length == 0 || length >= MAX_PATH);
  ITypeLib* library = nullptr;
  RETURN_IF_FAILED(LoadTypeLibEx(path, REGKIND_NONE, &library));
  const HRESULT hr = RegisterTypeLib(library, path, nullptr);
  library->Release();
  return hr;
}

HRESULT UnregisterHostTypeLibrary() {
  return UnRegisterTypeLib(kHostTypeLibrary, kHostTypeLibraryMajor, kHostTypeLibraryMinor, 0, SYS_WIN64);
}

}  // namespace sim::host
