// A tiny in-process server for the platform tests: it records its life in
// the registry, serves one COM class and carries resources. Built a second
// time as a module whose DllMain refuses to start (FIXTURE_REFUSE_ATTACH).

#include "fixture_module.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "zel/config.h"

namespace {

#ifdef FIXTURE_REFUSE_ATTACH
constexpr const wchar_t* kLifeValue = REFUSING_LIFE_VALUE;
#else
constexpr const wchar_t* kLifeValue = FIXTURE_LIFE_VALUE;
#endif

void RecordLife(wchar_t step) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, FIXTURE_LIFE_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  wchar_t buffer[64] = {};
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (RegQueryValueExW(key, kLifeValue, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
    buffer[0] = L'\0';
  }
  std::wstring life = buffer;
  life += step;
  RegSetValueExW(key, kLifeValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(life.c_str()),
                 static_cast<DWORD>((life.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

struct LifeRecorder {
  LifeRecorder() { RecordLife(L'c'); }
  ~LifeRecorder() { RecordLife(L'x'); }
};
const LifeRecorder lifeRecorder;

std::atomic<LONG> attachCount{0};
std::atomic<LONG> liveObjects{0};
std::atomic<LONG> serverLocks{0};

class FixtureObject : public IFixtureValue {
 public:
  FixtureObject() { ++liveObjects; }
  virtual ~FixtureObject() { --liveObjects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IFixtureValue)) {
      *ppv = static_cast<IFixtureValue*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetValue(LONG* value) override {
    if (!value) return E_POINTER;
    *value = kFixtureValue;
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

// Static and never deleted: its references do not keep the server loaded,
// its locks do.
class FixtureFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IClassFactory)) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    FixtureObject* object = new (std::nothrow) FixtureObject;
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    serverLocks += lock ? 1 : -1;
    return S_OK;
  }
};
FixtureFactory factory;

}  // namespace

extern "C" ZEL_DLL_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ++attachCount;
    RecordLife(L'a');
#ifdef FIXTURE_REFUSE_ATTACH
    return FALSE;
#endif
  } else if (reason == DLL_PROCESS_DETACH) {
    RecordLife(L'd');
  }
  return TRUE;
}

extern "C" ZEL_DLL_EXPORT LONG WINAPI FixtureAttachCount() { return attachCount; }

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (clsid != kFixtureClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, ppv);
}

extern "C" ZEL_DLL_EXPORT HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return liveObjects == 0 && serverLocks == 0 ? S_OK : S_FALSE;
}
