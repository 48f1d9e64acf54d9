// Test doubles for the ATL subset's cases: a COM object that counts AddRef,
// Release and QueryInterface calls and logs their order, and a dump of a
// registry tree, to compare the registry before and after an operation.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "zel/guid.h"

// A second interface, so that a case can query from one interface to another.
struct ITestThing;
ZEL_DECLARE_UUID(ITestThing, "6A1E0B57-3C2D-4E8F-9A10-2B3C4D5E6F70")
struct ITestThing : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Poke() = 0;
};

// An object on the case's stack, with no reference of the case's own: its
// count starts at 0, and `destroyed` records that a Release brought it back
// to 0 (where a heap object would have deleted itself).
class CountingObject : public IDispatch, public ITestThing {
 public:
  explicit CountingObject(std::string name = "object", std::string* log = nullptr, bool isThing = true)
      : name_(std::move(name)), log_(log), isThing_(isThing) {}

  LONG references() const { return references_; }
  int addRefs() const { return addRefs_; }
  int releases() const { return releases_; }
  int queries() const { return queries_; }
  bool destroyed() const { return destroyed_; }
  IUnknown* identity() { return static_cast<IDispatch*>(this); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    ++queries_;
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IDispatch))) {
      *ppv = static_cast<IDispatch*>(this);
    } else if (isThing_ && IsEqualIID(riid, __uuidof(ITestThing))) {
      *ppv = static_cast<ITestThing*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    ++addRefs_;
    if (log_ != nullptr) *log_ += "+" + name_ + " ";
    return static_cast<ULONG>(++references_);
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ++releases_;
    if (log_ != nullptr) *log_ += "-" + name_ + " ";
    if (--references_ == 0) destroyed_ = true;
    return static_cast<ULONG>(references_);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Poke() override { return S_OK; }

 private:
  std::string name_;
  std::string* log_;
  bool isThing_;
  LONG references_ = 0;
  int addRefs_ = 0;
  int releases_ = 0;
  int queries_ = 0;
  bool destroyed_ = false;
};

// The values of one key (type and bytes), one line each.
inline void DumpRegistryValues(HKEY key, const std::wstring& path, std::map<std::wstring, std::wstring>& lines) {
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD nameLength = 512;
    BYTE data[2048];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    std::wstring line = L"type " + std::to_wstring(type) + L":";
    for (DWORD b = 0; b < dataSize; ++b) line += L" " + std::to_wstring(data[b]);
    lines[path + L" [" + name + L"]"] = line;
  }
}

// Calls visit(name) for each subkey of key, in enumeration order.
template <typename Visit>
void ForEachRegistrySubkey(HKEY key, Visit visit) {
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD nameLength = 512;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    visit(std::wstring(name, nameLength));
  }
}

// Every key under root\path with its values, one line each, sorted: two
// dumps are equal when the trees are.
inline void DumpRegistryKey(HKEY key, const std::wstring& path, std::map<std::wstring, std::wstring>& lines) {
  lines[path] = L"";
  DumpRegistryValues(key, path, lines);
  ForEachRegistrySubkey(key, [&](const std::wstring& name) {
    HKEY subkey = nullptr;
    if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &subkey) != ERROR_SUCCESS) return;
    DumpRegistryKey(subkey, path + L"\\" + name, lines);
    RegCloseKey(subkey);
  });
}

// The part of a root that a test's registration scripts can reach: the
// root's values, the names of the keys of its first two levels, and the
// whole of every key whose name begins with one of the test's own prefixes.
// A stray key or value of a script shows up in it, without copying the
// thousands of classes of a real HKEY_CLASSES_ROOT (slow under Wine).
inline void DumpRegistryOutline(HKEY key, const std::wstring& path, const std::vector<std::wstring>& ownPrefixes,
                                std::map<std::wstring, std::wstring>& lines, int depth = 0) {
  lines[path] = L"";
  if (depth == 0) DumpRegistryValues(key, path, lines);
  ForEachRegistrySubkey(key, [&](const std::wstring& name) {
    bool own = false;
    for (const std::wstring& prefix : ownPrefixes) own = own || name.rfind(prefix, 0) == 0;
    if (!own && depth == 1) {
      lines[path + L"\\" + name] = L"";
      return;
    }
    HKEY subkey = nullptr;
    if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &subkey) != ERROR_SUCCESS) return;
    if (own) {
      DumpRegistryKey(subkey, path + L"\\" + name, lines);
    } else {
      DumpRegistryOutline(subkey, path + L"\\" + name, ownPrefixes, lines, depth + 1);
    }
    RegCloseKey(subkey);
  });
}

inline std::map<std::wstring, std::wstring> DumpRegistry(HKEY root) {
  std::map<std::wstring, std::wstring> lines;
  DumpRegistryKey(root, L"", lines);
  return lines;
}

// A string value of root\path, or "<missing>".
inline std::wstring ReadRegistryString(HKEY root, const std::wstring& path, const wchar_t* valueName = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return L"<missing>";
  wchar_t data[1024] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return L"<missing>";
  return data;
}

inline bool RegistryKeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}
