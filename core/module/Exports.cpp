// The DLL's COM exports.
#include <afxwin.h>

#include "core/module/ClassTable.h"
#include "zel/config.h"
#include "zel/result.h"

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zel::GuardComEntry(
      "DllCanUnloadNow", [] { return (AfxDllCanUnloadNow() == S_OK && _Module.GetLockCount() == 0) ? S_OK : S_FALSE; });
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zel::GuardComEntry("DllGetClassObject", [&] { return _Module.GetClassObject(rclsid, riid, ppv); });
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zel::GuardComEntry("DllRegisterServer", [] { return _Module.RegisterServer(TRUE); });
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zel::GuardComEntry("DllUnregisterServer", [] { return _Module.UnregisterServer(TRUE); });
}
