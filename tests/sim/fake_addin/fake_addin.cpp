// A tiny in-process server that registers itself as a Corvael add-in, so
// that the simulated host's loading path runs against a real library. Its
// server is built from the simulator's own dispatch object; command 99
// lets a C++ exception out of Invoke, as a faulty add-in would.
#include <objbase.h>
#include <olectl.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "sim/host/dispatch_object.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/ref.h"
#include "zel/config.h"

namespace {

using sim::host::Arguments;
using sim::host::DispatchObject;
using sim::host::Param;
using sim::host::Ref;
using sim::host::Variant;
namespace ids = sim::host::ids;

constexpr wchar_t kClassKey[] = L"CLSID\\{6B1C3F0E-9A51-4C2E-8D7A-3E5F1B2C4D60}";
constexpr CLSID kClass = zel::GuidFromString("6B1C3F0E-9A51-4C2E-8D7A-3E5F1B2C4D60");
constexpr LONG kThrowingCommand = 99;

std::atomic<int> g_liveObjects{0};

class FakeServer : public DispatchObject {
 public:
  FakeServer() {
    ++g_liveObjects;
    DefineMethod(ids::kActivate, {Param{VT_DISPATCH}, Param{VT_BOOL}}, [this](const Arguments& a, Variant&) {
      if (a.Object(0) == nullptr) return E_INVALIDARG;
      Variant application;
      const HRESULT hr = sim::host::GetProperty(a.Object(0), ids::kSiteApplication, &application);
      if (SUCCEEDED(hr)) application_ = application.pdispVal;
      return hr;
    });
    DefineMethod(ids::kDeactivate, {}, [this](const Arguments&, Variant&) {
      application_.reset();
      return S_OK;
    });
    DefineMethod(ids::kExecuteCommand, {Param{VT_I4}}, [](const Arguments&, Variant&) { return S_OK; });
    DefineGetter(ids::kAutomation, [this](const Arguments&, Variant& result) {
      result = Variant::Object(this);
      return S_OK;
    });
  }

  STDMETHOD(Invoke)
  (DISPID id, REFIID iid, LCID lcid, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
   UINT* argumentError) override {
    if (id == ids::kExecuteCommand && params != nullptr && params->cArgs == 1 && params->rgvarg[0].vt == VT_I4 &&
        params->rgvarg[0].lVal == kThrowingCommand) {
      throw std::runtime_error("command 99 failed");
    }
    return DispatchObject::Invoke(id, iid, lcid, kind, params, result, exception, argumentError);
  }

 protected:
  ~FakeServer() override { --g_liveObjects; }

 private:
  Ref<IDispatch> application_;
};

class Factory final : public IClassFactory {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // The factory is a static object; its references keep the library loaded.
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++g_liveObjects); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--g_liveObjects); }
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Ref<FakeServer> server = sim::host::Make<FakeServer>();
    return server->QueryInterface(iid, object);
  }
  STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

Factory g_factory;

LSTATUS WriteValue(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  if (name != nullptr || !value.empty()) {
    status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
  return status;
}

}  // namespace

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t file[MAX_PATH] = {};
  GetModuleFileNameW(GetModuleHandleW(L"SimFakeAddIn.DLL"), file, MAX_PATH);
  const std::wstring key = kClassKey;
  const LSTATUS statuses[] = {
      WriteValue(key + L"\\InprocServer32", nullptr, file),
      WriteValue(key + L"\\Settings", L"SupportedSoftwareVersionEqualTo", L"15.."),
      WriteValue(key + L"\\Implemented Categories\\{39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}", nullptr, L""),
  };
  for (LSTATUS status : statuses) {
    if (status != ERROR_SUCCESS) return SELFREG_E_CLASS;
  }
  return S_OK;
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey) == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != kClass) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, object);
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_liveObjects == 0 ? S_OK : S_FALSE; }
