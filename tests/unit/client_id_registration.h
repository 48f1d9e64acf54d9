// The server's ProgID registered for the time of a test, so that the
// client id that marks bars, tabs and panels can be read, as it can once
// the add-in is registered.
#pragma once

#include <windows.h>

namespace addintest {

class ClientIdRegistration {
 public:
  static constexpr wchar_t kProgIdKey[] = L"ZELDAddIn15.ZELDAddInServer.1";
  static constexpr wchar_t kClientId[] = L"{02CCE528-B046-49BA-96F9-F6CDCF5F9B07}";

  ClientIdRegistration() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ZELDAddIn15.ZELDAddInServer.1\\CLSID", 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kClientId), sizeof kClientId);
    RegCloseKey(key);
  }
  ~ClientIdRegistration() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, kProgIdKey);
  }
  ClientIdRegistration(const ClientIdRegistration&) = delete;
  ClientIdRegistration& operator=(const ClientIdRegistration&) = delete;
};

}  // namespace addintest
