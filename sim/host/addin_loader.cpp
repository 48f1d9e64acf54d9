#include "sim/host/addin_loader.h"

#include <objbase.h>

#include <algorithm>
#include <cwctype>
#include <utility>

#include "sim/host/addin_boundary.h"
#include "sim/host/host_ids.h"
#include "sim/host/hresult_text.h"
#include "sim/host/invoke.h"
#include "zel/result.h"

namespace sim::host {
namespace {

using RegistrationExport = HRESULT(STDAPICALLTYPE*)();

// Characters of a GUID's braced text with its NUL; the SDK's CHARS_IN_GUID
// is defined only in strmif.h.
constexpr int kGuidChars = 39;

class RegistryKey {
 public:
  RegistryKey(HKEY parent, const std::wstring& path) {
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  HKEY get() const { return key_; }

  // A REG_SZ value; false when it is missing or of another type.
  bool ReadString(const wchar_t* name, std::wstring* value) const {
    DWORD type = 0;
    DWORD bytes = 0;
    if (key_ == nullptr || RegQueryValueExW(key_, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ) {
      return false;
    }
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS) {
      return false;
    }
    text.resize(std::min(text.size(), static_cast<std::size_t>(bytes / sizeof(wchar_t))));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    *value = std::move(text);
    return true;
  }

 private:
  HKEY key_ = nullptr;
};

std::wstring GuidText(REFGUID guid) {
  wchar_t text[kGuidChars] = {};
  StringFromGUID2(guid, text, kGuidChars);
  return text;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// "major.minor.build" with empty parts matching anything.
bool VersionMatches(std::wstring_view pattern, LONG major, LONG minor) {
  const LONG wanted[] = {major, minor};
  for (LONG number : wanted) {
    const std::size_t dot = pattern.find(L'.');
    const std::wstring_view part = pattern.substr(0, dot);
    if (!part.empty() && part != std::to_wstring(number)) return false;
    if (dot == std::wstring_view::npos) return !part.empty() || number == major;
    pattern.remove_prefix(dot + 1);
  }
  return true;
}

bool IsAddInFor(HKEY classes, const std::wstring& clsid, LONG major, LONG minor, std::wstring_view moduleFile) {
  if (!RegistryKey(classes, clsid + L"\\Implemented Categories\\" + GuidText(ids::kAddInCategory)).IsOpen()) {
    return false;
  }
  std::wstring supported;
  if (!RegistryKey(classes, clsid + L"\\Settings").ReadString(L"SupportedSoftwareVersionEqualTo", &supported) ||
      !VersionMatches(supported, major, minor)) {
    return false;
  }
  std::wstring server;
  return RegistryKey(classes, clsid + L"\\InprocServer32").ReadString(nullptr, &server) && SameText(server, moduleFile);
}

std::wstring FileNameOf(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

HRESULT FindAddInClass(LONG major, LONG minor, std::wstring_view moduleFile, CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_NULL;
  const RegistryKey classes(HKEY_CLASSES_ROOT, L"CLSID");
  if (!classes.IsOpen()) return REGDB_E_CLASSNOTREG;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kGuidChars + 1] = {};
    DWORD length = kGuidChars + 1;
    const LSTATUS status = RegEnumKeyExW(classes.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) continue;  // too long to be a class id
    if (status != ERROR_SUCCESS) return REGDB_E_CLASSNOTREG;
    if (IsAddInFor(classes.get(), name, major, minor, moduleFile) && SUCCEEDED(CLSIDFromString(name, clsid))) {
      return S_OK;
    }
  }
}

AddInLoader::~AddInLoader() {
  if (server_) {
    IGNORE_RESULT(CallIntoAddIn(L"Release(server)", [&] {
      server_.reset();
      return S_OK;
    }));
  }
  if (module_ != nullptr) {
    IGNORE_RESULT(CallIntoAddIn(L"FreeLibrary", [&] { return FreeLibrary(module_) ? S_OK : E_FAIL; }));
  }
}

template <typename Export>
Export AddInLoader::Find(const char* name) const {
  if (module_ == nullptr) return nullptr;
  // Through void(*)(), which converts to every function type without warning.
  return reinterpret_cast<Export>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
}

void AddInLoader::Record(std::wstring_view call, std::wstring_view answer, std::size_t escapesBefore) {
  std::wstring line(call);
  line += L" -> ";
  line += answer;
  const std::vector<std::wstring> escapes = EscapedExceptionsForTesting();
  for (std::size_t i = escapesBefore; i < escapes.size(); ++i) line += L" [exception escaped: " + escapes[i] + L"]";
  trace_.push_back(std::move(line));
}

HRESULT AddInLoader::LoadLibraryTraced() {
  const std::size_t escapes = EscapedExceptionsForTesting().size();
  const HRESULT hr = CallIntoAddIn(L"LoadLibraryW", [&] {
    module_ = LoadLibraryW(path_.c_str());
    return module_ != nullptr ? S_OK : HRESULT_FROM_WIN32(GetLastError());
  });
  Record(L"LoadLibraryW(" + FileNameOf(path_) + L")", HResultText(hr), escapes);
  return hr;
}

HRESULT AddInLoader::FreeLibraryTraced() {
  const std::size_t escapes = EscapedExceptionsForTesting().size();
  const HRESULT hr = CallIntoAddIn(L"FreeLibrary", [&] {
    const BOOL freed = FreeLibrary(module_);
    module_ = nullptr;
    return freed ? S_OK : HRESULT_FROM_WIN32(GetLastError());
  });
  Record(L"FreeLibrary()", HResultText(hr), escapes);
  return hr;
}

HRESULT AddInLoader::CallExport(const char* name) {
  const std::wstring call = std::wstring(name, name + std::char_traits<char>::length(name)) + L"()";
  const std::size_t escapes = EscapedExceptionsForTesting().size();
  const auto function = Find<RegistrationExport>(name);
  const HRESULT hr =
      function == nullptr ? HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) : CallIntoAddIn(call, [&] { return function(); });
  Record(call, HResultText(hr), escapes);
  return hr;
}

HRESULT AddInLoader::Load(std::wstring_view path) {
  if (module_ != nullptr) return E_UNEXPECTED;
  path_ = path;
  return LoadLibraryTraced();
}

HRESULT AddInLoader::Register() { return CallExport("DllRegisterServer"); }

HRESULT AddInLoader::FindClass() {
  if (module_ == nullptr) return E_UNEXPECTED;
  wchar_t file[MAX_PATH] = {};
  GetModuleFileNameW(module_, file, MAX_PATH);
  const LONG major = host_.App().MajorVersion();
  const LONG minor = host_.App().MinorVersion();
  const HRESULT hr = FindAddInClass(major, minor, file, &class_);
  std::wstring answer = HResultText(hr);
  if (SUCCEEDED(hr)) {
    answer += L" " + GuidText(class_);
    // Corvael lists every add-in it found under the name of its class.
    std::wstring name;
    RegistryKey(HKEY_CLASSES_ROOT, L"CLSID\\" + GuidText(class_)).ReadString(nullptr, &name);
    listing_ = host_.App().AddAddIn(name, false);
  }
  Record(L"FindAddInClass(" + std::to_wstring(major) + L"." + std::to_wstring(minor) + L")", answer,
         EscapedExceptionsForTesting().size());
  return hr;
}

HRESULT AddInLoader::CreateServer() {
  const auto getClassObject = Find<LPFNGETCLASSOBJECT>("DllGetClassObject");
  std::size_t escapes = EscapedExceptionsForTesting().size();
  Ref<IClassFactory> factory;
  HRESULT hr =
      getClassObject == nullptr ? HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) : CallIntoAddIn(L"DllGetClassObject", [&] {
        return getClassObject(class_, __uuidof(IClassFactory), factory.put_void());
      });
  Record(L"DllGetClassObject(" + GuidText(class_) + L", IID_IClassFactory)", HResultText(hr), escapes);
  if (FAILED(hr)) return hr;
  if (!factory) return E_POINTER;

  escapes = EscapedExceptionsForTesting().size();
  hr = CallIntoAddIn(L"IClassFactory::CreateInstance",
                     [&] { return factory->CreateInstance(nullptr, __uuidof(IDispatch), server_.put_void()); });
  Record(L"IClassFactory::CreateInstance(null, IID_IDispatch)", HResultText(hr), escapes);
  IGNORE_RESULT(CallIntoAddIn(L"IClassFactory::Release", [&] {
    factory.reset();
    return S_OK;
  }));
  if (SUCCEEDED(hr) && !server_) return E_POINTER;
  return hr;
}

HRESULT AddInLoader::Call(std::wstring_view description, IDispatch* target, DISPID id, WORD kind,
                          std::span<const Variant> arguments, Variant* result) {
  const std::size_t escapes = EscapedExceptionsForTesting().size();
  const HRESULT hr = target == nullptr
                         ? E_UNEXPECTED
                         : CallIntoAddIn(description, [&] { return Invoke(target, id, kind, arguments, result); });
  Record(description, HResultText(hr), escapes);
  return hr;
}

HRESULT AddInLoader::Activate(bool firstTime) {
  const Variant arguments[] = {Variant::Object(host_.Site()), Variant::Bool(firstTime)};
  const HRESULT hr = Call(firstTime ? L"Activate(site, FirstTime=True)" : L"Activate(site, FirstTime=False)",
                          server_.get(), ids::kActivate, DISPATCH_METHOD, arguments, nullptr);
  if (SUCCEEDED(hr) && listing_ != nullptr) listing_->SetActivated(true);
  return hr;
}

HRESULT AddInLoader::ExecuteCommand(LONG commandId) {
  const Variant arguments[] = {Variant::Int(commandId)};
  return Call(L"ExecuteCommand(" + std::to_wstring(commandId) + L")", server_.get(), ids::kExecuteCommand,
              DISPATCH_METHOD, arguments, nullptr);
}

HRESULT AddInLoader::GetAutomation(Ref<IDispatch>* automation) {
  if (automation != nullptr) automation->reset();
  Variant result;
  const HRESULT hr = Call(L"get_Automation()", server_.get(), ids::kAutomation, DISPATCH_PROPERTYGET, {}, &result);
  if (SUCCEEDED(hr) && automation != nullptr && result.vt == VT_DISPATCH) *automation = result.pdispVal;
  return hr;
}

HRESULT AddInLoader::Deactivate() {
  const HRESULT hr = Call(L"Deactivate()", server_.get(), ids::kDeactivate, DISPATCH_METHOD, {}, nullptr);
  if (listing_ != nullptr) listing_->SetActivated(false);
  wchar_t clientId[39] = {};
  StringFromGUID2(class_, clientId, 39);
  host_.App().RemoveRibbonPanelsOf(clientId);
  return hr;
}

HRESULT AddInLoader::ReleaseServer() {
  if (!server_) return E_UNEXPECTED;
  const std::size_t escapes = EscapedExceptionsForTesting().size();
  ULONG remaining = 0;
  const HRESULT hr = CallIntoAddIn(L"Release(server)", [&] {
    remaining = server_.detach()->Release();
    return S_OK;
  });
  Record(L"Release(server)", SUCCEEDED(hr) ? std::to_wstring(remaining) : HResultText(hr), escapes);
  return hr;
}

HRESULT AddInLoader::CanUnloadNow() { return CallExport("DllCanUnloadNow"); }

HRESULT AddInLoader::Unload() {
  if (module_ == nullptr || server_) return E_UNEXPECTED;
  return FreeLibraryTraced();
}

HRESULT AddInLoader::Unregister() {
  if (module_ != nullptr) return CallExport("DllUnregisterServer");
  RETURN_IF_FAILED(LoadLibraryTraced());
  const HRESULT hr = CallExport("DllUnregisterServer");
  RETURN_IF_FAILED(FreeLibraryTraced());
  return hr;
}

}  // namespace sim::host
