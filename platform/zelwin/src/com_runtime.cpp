// The COM runtime for in-process servers: apartments counted per thread,
// classes found through HKEY_CLASSES_ROOT, and the server libraries that the
// runtime loaded, kept until CoFreeUnusedLibraries finds them unused.
// Marshalling between apartments and the calls into them are apartment*.cpp's.

#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "apartment_internal.h"
#include "guard.h"

namespace {

using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

constexpr HRESULT kRpcChangedMode = static_cast<HRESULT>(0x80010106);  // RPC_E_CHANGED_MODE

struct ServerLibrary {
  HMODULE module;
  LPFNCANUNLOADNOW canUnloadNow;  // null: the server never unloads
};

struct ComRuntime {
  std::mutex guard;
  std::vector<ServerLibrary> libraries;  // each holds one LoadLibraryW reference
  int multithreadedThreads = 0;          // the process's MTA exists while this is not 0
};

ComRuntime& TheRuntime() {
  static ComRuntime& runtime = *new ComRuntime;  // outlives every module's static destructors
  return runtime;
}

// Plain values: a thread_local with a destructor would pin the library.
thread_local int apartmentEntries = 0;
thread_local bool apartmentIsMultithreaded = false;

bool ComInitialized() {
  if (apartmentEntries > 0) return true;
  // A thread that never entered an apartment belongs to the process's MTA
  // when there is one, as on Windows.
  ComRuntime& runtime = TheRuntime();
  std::lock_guard<std::mutex> lock(runtime.guard);
  return runtime.multithreadedThreads > 0;
}

// The default value of HKCR\<subkey> as text; false when the key or the value
// is missing or is not a string.
bool ReadClassesString(const std::wstring& subkey, std::wstring& text) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  DWORD type = REG_NONE;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size);
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size);
  } else {
    status = ERROR_FILE_NOT_FOUND;
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  buffer.resize(std::char_traits<wchar_t>::length(buffer.c_str()));
  text = std::move(buffer);
  return true;
}

std::wstring ClassKey(REFCLSID clsid, const wchar_t* subkey) {
  wchar_t text[CHARS_IN_GUID];
  StringFromGUID2(clsid, text, CHARS_IN_GUID);
  return std::wstring(L"CLSID\\") + text + L"\\" + subkey;
}

// A FARPROC as the function type it really has (through the generic
// function type, which the compiler accepts as the bridge).
template <typename Function>
Function ProcAs(FARPROC proc) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

// Loads the server (once for the runtime) and finds its DllGetClassObject.
HRESULT LoadServer(const std::wstring& path, LPFNGETCLASSOBJECT& getClassObject) {
  const HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return CO_E_DLLNOTFOUND;
  getClassObject = ProcAs<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
  if (!getClassObject) {
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  const auto canUnloadNow = ProcAs<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
  bool kept;
  {
    ComRuntime& runtime = TheRuntime();
    std::lock_guard<std::mutex> lock(runtime.guard);
    kept = std::any_of(runtime.libraries.begin(), runtime.libraries.end(),
                       [&](const ServerLibrary& library) { return library.module == module; });
    if (!kept) runtime.libraries.push_back(ServerLibrary{module, canUnloadNow});
  }
  if (kept) FreeLibrary(module);  // the runtime holds its reference already
  return S_OK;
}

}  // namespace

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved) return E_INVALIDARG;
  const bool multithreaded = (dwCoInit & COINIT_APARTMENTTHREADED) == 0;
  if (apartmentEntries > 0) {
    if (multithreaded != apartmentIsMultithreaded) return kRpcChangedMode;
    ++apartmentEntries;
    return S_FALSE;
  }
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&] {
    zelwin::detail::EnterApartment(multithreaded);
    if (multithreaded) {
      ComRuntime& runtime = TheRuntime();
      std::lock_guard<std::mutex> lock(runtime.guard);
      ++runtime.multithreadedThreads;
    }
    apartmentIsMultithreaded = multithreaded;
    apartmentEntries = 1;
    return S_OK;
  });
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize(void) {
  if (apartmentEntries == 0 || --apartmentEntries > 0) return;
  NoThrowVoid(zelwin::detail::LeaveApartment);
  if (!apartmentIsMultithreaded) return;
  NoThrowVoid([] {
    ComRuntime& runtime = TheRuntime();
    std::lock_guard<std::mutex> lock(runtime.guard);
    --runtime.multithreadedThreads;
  });
}

HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv) {
  UNREFERENCED_PARAMETER(pvReserved);
  if (!ppv) return E_INVALIDARG;
  *ppv = nullptr;
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    if (!ComInitialized()) return CO_E_NOTINITIALIZED;
    // Only in-process servers exist here; a class asked for in another
    // context is not registered for it.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    std::wstring path;
    if (!ReadClassesString(ClassKey(rclsid, L"InprocServer32"), path) || path.empty()) return REGDB_E_CLASSNOTREG;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    const HRESULT loaded = LoadServer(path, getClassObject);
    if (FAILED(loaded)) return loaded;
    return getClassObject(rclsid, riid, ppv);
  });
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  const HRESULT found =
      CoGetClassObject(rclsid, dwClsContext, nullptr, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory));
  if (FAILED(found)) return found;
  const HRESULT created = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  return created;
}

void WINAPI CoFreeUnusedLibraries(void) {
  NoThrowVoid([] {
    ComRuntime& runtime = TheRuntime();
    std::vector<ServerLibrary> libraries;
    {
      std::lock_guard<std::mutex> lock(runtime.guard);
      libraries = runtime.libraries;
    }
    // Asked without the lock: DllCanUnloadNow may call back into COM.
    for (const ServerLibrary& library : libraries) {
      if (!library.canUnloadNow || library.canUnloadNow() != S_OK) continue;
      bool held;
      {
        std::lock_guard<std::mutex> lock(runtime.guard);
        held = std::erase_if(runtime.libraries,
                             [&](const ServerLibrary& kept) { return kept.module == library.module; }) > 0;
      }
      if (held) FreeLibrary(library.module);
    }
  });
}

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    std::wstring text;
    if (!ReadClassesString(std::wstring(lpszProgID) + L"\\CLSID", text)) return CO_E_CLASSSTRING;
    return SUCCEEDED(CLSIDFromString(text.c_str(), lpclsid)) ? S_OK : CO_E_CLASSSTRING;
  });
}

HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (!lplpszProgID) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    std::wstring progId;
    if (!ReadClassesString(ClassKey(clsid, L"ProgID"), progId)) return REGDB_E_CLASSNOTREG;
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((progId.size() + 1) * sizeof(OLECHAR)));
    if (!copy) return E_OUTOFMEMORY;
    std::char_traits<wchar_t>::copy(copy, progId.c_str(), progId.size() + 1);
    *lplpszProgID = copy;
    return S_OK;
  });
}

}  // extern "C"
