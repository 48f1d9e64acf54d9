#include "registry_snapshot.h"

#include <vector>

namespace {

void AppendKey(HKEY key, const std::wstring& path, std::wstring& out) {
  out += path + L"\n";
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    DWORD type = 0;
    BYTE data[2048];
    DWORD dataLength = sizeof data;
    if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS) break;
    out += L"  " + std::wstring(name, nameLength) + L" (" + std::to_wstring(type) + L") = ";
    if (type == REG_SZ) {
      out += std::wstring(reinterpret_cast<const wchar_t*>(data), dataLength / sizeof(wchar_t));
    } else {
      out += std::to_wstring(dataLength) + L" bytes";
    }
    out += L"\n";
  }
  std::vector<std::wstring> subkeys;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, nameLength);
  }
  for (const std::wstring& subkey : subkeys) {
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, subkey.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    AppendKey(child, path + L"\\" + subkey, out);
    RegCloseKey(child);
  }
}

}  // namespace

std::wstring RegistrySnapshot(HKEY root) {
  std::wstring out;
  AppendKey(root, L"", out);
  return out;
}
