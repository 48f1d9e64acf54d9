// The registry of the process, in memory: a tree of keys below the
// predefined roots. Key and value names compare without regard to case and
// keep the case they were created with. Subkeys enumerate in the order
// Windows gives them (sorted by their upper-case names), values in the order
// they were first set. NOTE: HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes; the
// per-user classes that Windows merges into it are not modelled.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "guard.h"
#include "text.h"
#include "zelwin/desktop.h"

namespace {

using zelwin::detail::CompareIgnoringCase;
using zelwin::detail::EqualsIgnoringCase;
using zelwin::detail::NoThrow;

// Error codes and access rights of the SDK that the subset does not declare.
constexpr LSTATUS kErrorBadPathname = 161;
constexpr LSTATUS kErrorNoAccess = 998;  // ERROR_NOACCESS: data pointer missing for a non-empty size
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kMaximumAllowed = 0x02000000;

struct Value {
  std::wstring name;
  DWORD type;
  std::vector<BYTE> data;
};

struct Key {
  std::wstring name;
  Key* parent;
  std::vector<std::shared_ptr<Key>> subkeys;  // sorted by CompareIgnoringCase
  std::vector<Value> values;                  // in the order they were first set
  bool deleted = false;
};

struct OpenKey {
  std::shared_ptr<Key> key;
  REGSAM access;
};

struct Registry {
  std::mutex guard;
  std::shared_ptr<Key> machine = std::make_shared<Key>(Key{L"HKEY_LOCAL_MACHINE", nullptr});
  std::shared_ptr<Key> currentUser = std::make_shared<Key>(Key{L"HKEY_CURRENT_USER", nullptr});
  std::shared_ptr<Key> users = std::make_shared<Key>(Key{L"HKEY_USERS", nullptr});
  std::unordered_map<ULONG_PTR, OpenKey> handles;
  ULONG_PTR nextHandle = 0x100;  // small multiples of 4, as kernel handles
};

Registry& TheRegistry() {
  static Registry& registry = *new Registry;  // outlives every module's static destructors
  return registry;
}

// An open key, or the error that any operation on the handle answers.
struct Resolved {
  std::shared_ptr<Key> key;
  REGSAM access = 0;
  LSTATUS error = ERROR_SUCCESS;
};

REGSAM GrantedAccess(REGSAM desired) {
  REGSAM granted = desired & KEY_ALL_ACCESS;
  if (desired & (kGenericAll | kMaximumAllowed)) granted |= KEY_ALL_ACCESS;
  if (desired & kGenericRead) granted |= KEY_READ;
  if (desired & kGenericWrite) granted |= KEY_WRITE;
  return granted;
}

std::shared_ptr<Key> FindSubkeyLocked(const Key& key, std::wstring_view name) {
  const auto it = std::lower_bound(
      key.subkeys.begin(), key.subkeys.end(), name,
      [](const auto& subkey, std::wstring_view n) { return CompareIgnoringCase(subkey->name, n) < 0; });
  return it != key.subkeys.end() && EqualsIgnoringCase((*it)->name, name) ? *it : nullptr;
}

std::shared_ptr<Key> AddSubkeyLocked(Key& key, std::wstring_view name) {
  auto subkey = std::make_shared<Key>(Key{std::wstring(name), &key});
  const auto it = std::lower_bound(
      key.subkeys.begin(), key.subkeys.end(), name,
      [](const auto& existing, std::wstring_view n) { return CompareIgnoringCase(existing->name, n) < 0; });
  key.subkeys.insert(it, subkey);
  return subkey;
}

std::shared_ptr<Key> ClassesRootLocked(Registry& registry) {
  std::shared_ptr<Key> software = FindSubkeyLocked(*registry.machine, L"SOFTWARE");
  if (!software) software = AddSubkeyLocked(*registry.machine, L"SOFTWARE");
  std::shared_ptr<Key> classes = FindSubkeyLocked(*software, L"Classes");
  return classes ? classes : AddSubkeyLocked(*software, L"Classes");
}

Resolved ResolveLocked(Registry& registry, HKEY hkey) {
  if (hkey == HKEY_CLASSES_ROOT) return {ClassesRootLocked(registry), KEY_ALL_ACCESS};
  if (hkey == HKEY_LOCAL_MACHINE) return {registry.machine, KEY_ALL_ACCESS};
  if (hkey == HKEY_CURRENT_USER) return {registry.currentUser, KEY_ALL_ACCESS};
  if (hkey == HKEY_USERS) return {registry.users, KEY_ALL_ACCESS};
  const auto it = registry.handles.find(reinterpret_cast<ULONG_PTR>(hkey));
  if (it == registry.handles.end()) return {nullptr, 0, ERROR_INVALID_HANDLE};
  if (it->second.key->deleted) return {nullptr, 0, ERROR_KEY_DELETED};
  return {it->second.key, it->second.access};
}

bool IsPredefined(HKEY hkey) {
  return hkey == HKEY_CLASSES_ROOT || hkey == HKEY_LOCAL_MACHINE || hkey == HKEY_CURRENT_USER || hkey == HKEY_USERS;
}

// "A\B\C" into its names; a trailing "\" is allowed, a leading or doubled
// one is not.
bool SplitPath(std::wstring_view path, std::vector<std::wstring_view>& names) {
  while (!path.empty()) {
    const std::size_t separator = path.find(L'\\');
    const std::wstring_view name = path.substr(0, separator);
    if (name.empty()) return false;
    names.push_back(name);
    if (separator == std::wstring_view::npos) break;
    path.remove_prefix(separator + 1);
  }
  return true;
}

HKEY NewHandleLocked(Registry& registry, std::shared_ptr<Key> key, REGSAM access) {
  const ULONG_PTR value = registry.nextHandle;
  registry.nextHandle += 4;
  registry.handles.emplace(value, OpenKey{std::move(key), GrantedAccess(access)});
  return reinterpret_cast<HKEY>(value);
}

Value* FindValueLocked(Key& key, std::wstring_view name) {
  const auto it = std::find_if(key.values.begin(), key.values.end(),
                               [&](const Value& value) { return EqualsIgnoringCase(value.name, name); });
  return it == key.values.end() ? nullptr : &*it;
}

void MarkDeletedLocked(Key& key) {
  key.deleted = true;
  for (const auto& subkey : key.subkeys) MarkDeletedLocked(*subkey);
  key.subkeys.clear();
  key.values.clear();
}

// Takes the key by value: it must outlive its removal from the parent.
void RemoveFromParentLocked(std::shared_ptr<Key> key) {
  std::erase_if(key->parent->subkeys, [&](const auto& subkey) { return subkey == key; });
  MarkDeletedLocked(*key);
}

std::shared_ptr<Key> FindPathLocked(std::shared_ptr<Key> key, const std::vector<std::wstring_view>& names) {
  for (std::wstring_view name : names) {
    key = FindSubkeyLocked(*key, name);
    if (!key) break;
  }
  return key;
}

// Copies bytes into a caller's buffer with the SDK's size protocol: a null
// buffer asks for the size, a short one answers ERROR_MORE_DATA with it.
LSTATUS CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
  if (!size) return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(data.size());
  if (!buffer) {
    *size = needed;
    return ERROR_SUCCESS;
  }
  const DWORD capacity = *size;
  *size = needed;
  if (capacity < needed) return ERROR_MORE_DATA;
  if (needed) std::memcpy(buffer, data.data(), needed);
  return ERROR_SUCCESS;
}

// Copies a name with the count protocol of the enumerations: the count comes
// in with the buffer's size in characters and goes out without the null.
LSTATUS CopyName(std::wstring_view name, LPWSTR buffer, LPDWORD count) {
  if (!buffer || !count) return ERROR_INVALID_PARAMETER;
  if (*count <= name.size()) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = L'\0';
  *count = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS OpenOrCreate(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, PHKEY phkResult, LPDWORD lpdwDisposition,
                     bool create) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  std::vector<std::wstring_view> names;
  if (!SplitPath(zelwin::detail::ViewOrEmpty(lpSubKey), names)) return kErrorBadPathname;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.guard);
  Resolved start = ResolveLocked(registry, hKey);
  if (start.error != ERROR_SUCCESS) return start.error;
  std::shared_ptr<Key> key = start.key;
  bool created = false;
  for (std::wstring_view name : names) {
    std::shared_ptr<Key> next = FindSubkeyLocked(*key, name);
    if (!next) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      if (!created && !(start.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      next = AddSubkeyLocked(*key, name);
      created = true;
    }
    key = std::move(next);
  }
  *phkResult = NewHandleLocked(registry, std::move(key), samDesired);
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Runs body(key) on the open key when the handle grants the access.
template <typename Body>
LSTATUS WithKey(HKEY hKey, REGSAM required, Body&& body) {
  return NoThrow<LSTATUS>(ERROR_OUTOFMEMORY, [&]() -> LSTATUS {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.guard);
    const Resolved resolved = ResolveLocked(registry, hKey);
    if (resolved.error != ERROR_SUCCESS) return resolved.error;
    if ((resolved.access & required) != required) return ERROR_ACCESS_DENIED;
    return body(resolved.key);
  });
}

}  // namespace

namespace zelwin {

void ResetRegistryForTesting() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.guard);
  for (Key* root : {registry.machine.get(), registry.currentUser.get(), registry.users.get()}) {
    for (const auto& subkey : root->subkeys) MarkDeletedLocked(*subkey);
    root->subkeys.clear();
    root->values.clear();
  }
}

}  // namespace zelwin

extern "C" {

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                               REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
  UNREFERENCED_PARAMETER(Reserved);
  UNREFERENCED_PARAMETER(lpClass);
  UNREFERENCED_PARAMETER(dwOptions);
  UNREFERENCED_PARAMETER(lpSecurityAttributes);
  return NoThrow<LSTATUS>(ERROR_OUTOFMEMORY,
                          [&] { return OpenOrCreate(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition, true); });
}

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  UNREFERENCED_PARAMETER(ulOptions);
  return NoThrow<LSTATUS>(ERROR_OUTOFMEMORY,
                          [&] { return OpenOrCreate(hKey, lpSubKey, samDesired, phkResult, nullptr, false); });
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.guard);
  return registry.handles.erase(reinterpret_cast<ULONG_PTR>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
  UNREFERENCED_PARAMETER(Reserved);
  if (!lpData && cbData) return kErrorNoAccess;
  return WithKey(hKey, KEY_SET_VALUE, [&](const std::shared_ptr<Key>& key) -> LSTATUS {
    const std::wstring_view name = zelwin::detail::ViewOrEmpty(lpValueName);
    std::vector<BYTE> data(lpData, lpData + cbData);
    if (Value* value = FindValueLocked(*key, name)) {
      value->type = dwType;
      value->data = std::move(data);
    } else {
      key->values.push_back(Value{std::wstring(name), dwType, std::move(data)});
    }
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  return WithKey(hKey, KEY_QUERY_VALUE, [&](const std::shared_ptr<Key>& key) -> LSTATUS {
    const Value* value = FindValueLocked(*key, zelwin::detail::ViewOrEmpty(lpValueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = value->type;
    return CopyData(value->data, lpData, lpcbData);
  });
}

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return WithKey(hKey, KEY_SET_VALUE, [&](const std::shared_ptr<Key>& key) -> LSTATUS {
    const std::wstring_view name = zelwin::detail::ViewOrEmpty(lpValueName);
    const auto removed =
        std::erase_if(key->values, [&](const Value& value) { return EqualsIgnoringCase(value.name, name); });
    return removed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  std::vector<std::wstring_view> names;
  if (!SplitPath(lpSubKey, names)) return kErrorBadPathname;
  return WithKey(hKey, 0, [&](const std::shared_ptr<Key>& start) -> LSTATUS {
    const std::shared_ptr<Key> key = FindPathLocked(start, names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    // A root cannot go, nor a key that still has subkeys (RegDeleteTreeW
    // removes those).
    if (!key->parent || !key->subkeys.empty()) return ERROR_ACCESS_DENIED;
    RemoveFromParentLocked(key);
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  std::vector<std::wstring_view> names;
  if (!SplitPath(zelwin::detail::ViewOrEmpty(lpSubKey), names)) return kErrorBadPathname;
  return WithKey(hKey, 0, [&](const std::shared_ptr<Key>& start) -> LSTATUS {
    const std::shared_ptr<Key> key = FindPathLocked(start, names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    if (!lpSubKey) {
      // Without a subkey the key itself stays, emptied.
      for (const auto& subkey : key->subkeys) MarkDeletedLocked(*subkey);
      key->subkeys.clear();
      key->values.clear();
      return ERROR_SUCCESS;
    }
    if (!key->parent) return ERROR_ACCESS_DENIED;
    RemoveFromParentLocked(key);
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPWSTR lpClass, LPDWORD lpcchClass, void* lpftLastWriteTime) {
  UNREFERENCED_PARAMETER(lpftLastWriteTime);  // NOTE: last-write times are not kept
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  return WithKey(hKey, KEY_ENUMERATE_SUB_KEYS, [&](const std::shared_ptr<Key>& key) -> LSTATUS {
    if (dwIndex >= key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const LSTATUS status = CopyName(key->subkeys[dwIndex]->name, lpName, lpcchName);
    if (status == ERROR_SUCCESS && lpClass && lpcchClass && *lpcchClass > 0) {
      lpClass[0] = L'\0';
      *lpcchClass = 0;
    }
    return status;
  });
}

LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  return WithKey(hKey, KEY_QUERY_VALUE, [&](const std::shared_ptr<Key>& key) -> LSTATUS {
    if (dwIndex >= key->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& value = key->values[dwIndex];
    const LSTATUS status = CopyName(value.name, lpValueName, lpcchValueName);
    if (status != ERROR_SUCCESS) return status;
    if (lpType) *lpType = value.type;
    return CopyData(value.data, lpData, lpcbData);
  });
}

}  // extern "C"
