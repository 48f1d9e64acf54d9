// The DLL's COM exports.
#include "core/base/ComEntry.h"
#include "core/module/ClassTable.h"
#include "zel/config.h"

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // MFC must agree and the ATL lock count be zero; a client still holding the automation object
  // yields S_FALSE.
  return comentry::Run("DllCanUnloadNow",
                       [] { return (AfxDllCanUnloadNow() == S_OK && _Module.GetLockCount() == 0) ? S_OK : S_FALSE; });
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  // Searches the class table InitInstance gave _Module, so that must have run.
  return comentry::Run("DllGetClassObject", [&] { return _Module.GetClassObject(rclsid, riid, ppv); });
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() {
  return comentry::Run("DllRegisterServer", [] { return _Module.RegisterServer(TRUE); });
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() {
  // As in DllRegisterServer, TRUE covers the type library too, not just the classes.
  return comentry::Run("DllUnregisterServer", [] { return _Module.UnregisterServer(TRUE); });
}
