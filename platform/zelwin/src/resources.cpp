// Module resources: the tables that modules register (zelwin/resources.h),
// read as Windows reads a module's resource section, and the version
// functions on top of them.
//
// The version block that GetFileVersionInfoW hands out is the VS_VERSIONINFO
// resource as it is (UTF-16 text, Windows layout), then a trailer with the
// caller's block size, then room where VerQueryValueW writes the wchar_t form
// of a string: the string whose UTF-16 units lie at offset o of the resource
// goes to offset 2*o of that room, so that strings never overlap and a query
// needs no other storage, as Windows keeps its ANSI conversions in the block.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "guard.h"
#include "modules.h"
#include "text.h"
#include "zelwin/files.h"
#include "zelwin/resources.h"

namespace {

using zelwin::detail::EqualsIgnoringCase;
using zelwin::detail::NoThrow;

constexpr WORD kVersionType = 16;  // RT_VERSION

struct StoredResource {
  std::wstring type;  // empty for a numeric type
  WORD typeId;
  WORD id;
  std::vector<BYTE> data;
};

struct Resources {
  std::mutex guard;
  // unique_ptr: an HRSRC points at its entry and must stay put.
  std::map<HMODULE, std::vector<std::unique_ptr<StoredResource>>> modules;
};

Resources& TheResources() {
  static Resources& resources = *new Resources;  // outlives every module's static destructors
  return resources;
}

// "#16" names the number 16, as in the SDK.
bool NumberOf(LPCWSTR name, WORD& number) {
  if (IS_INTRESOURCE(name)) {
    number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    return true;
  }
  if (name[0] != L'#' || name[1] == L'\0') return false;
  unsigned value = 0;
  for (const wchar_t* c = name + 1; *c; ++c) {
    if (*c < L'0' || *c > L'9' || value > 0xFFFF) return false;
    value = value * 10 + static_cast<unsigned>(*c - L'0');
  }
  if (value > 0xFFFF) return false;
  number = static_cast<WORD>(value);
  return true;
}

bool TypeMatches(const StoredResource& resource, LPCWSTR type) {
  WORD number;
  if (NumberOf(type, number)) return resource.type.empty() && resource.typeId == number;
  return !resource.type.empty() && EqualsIgnoringCase(resource.type, type);
}

// Resource names in the tables are numbers only.
bool NameMatches(const StoredResource& resource, LPCWSTR name) {
  WORD number;
  return NumberOf(name, number) && resource.id == number;
}

const StoredResource* FindLocked(Resources& resources, HMODULE module, LPCWSTR name, LPCWSTR type, DWORD& error) {
  const auto it = resources.modules.find(module);
  if (it == resources.modules.end()) {
    error = ERROR_RESOURCE_DATA_NOT_FOUND;  // the module has no resource section
    return nullptr;
  }
  bool typeFound = false;
  for (const auto& resource : it->second) {
    if (!TypeMatches(*resource, type)) continue;
    typeFound = true;
    if (NameMatches(*resource, name)) return resource.get();
  }
  error = typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
  return nullptr;
}

// The version resource of the loaded module that filename names, copied.
bool VersionResourceOf(LPCWSTR filename, std::vector<BYTE>& data) {
  if (!filename || !*filename) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const HMODULE module = zelwin::detail::FindLoadedModule(filename);
  if (!module) {
    // NOTE: the version is read from the resource table of a loaded module;
    // a file that exists but is not loaded has none to show.
    std::error_code error;
    const bool exists = std::filesystem::exists(zelwin::MapPath(filename), error);
    SetLastError(exists ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
    return false;
  }
  Resources& resources = TheResources();
  std::lock_guard<std::mutex> lock(resources.guard);
  const auto it = resources.modules.find(module);
  if (it != resources.modules.end()) {
    for (const auto& resource : it->second) {
      if (resource->type.empty() && resource->typeId == kVersionType && resource->data.size() >= 6) {
        data = resource->data;
        return true;
      }
    }
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return false;
}

constexpr DWORD kTrailerMark = 0x5A575631;  // "ZWV1": the block carries a size

std::size_t Align4(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

std::size_t TrailerOffset(std::size_t resourceSize) { return Align4(resourceSize); }

std::size_t RoomOffset(std::size_t resourceSize) { return TrailerOffset(resourceSize) + 2 * sizeof(DWORD); }

WORD ReadWord(const BYTE* block, std::size_t offset) {
  WORD value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// One node of the version tree: wLength, wValueLength, wType, the UTF-16
// key, the value and the children, each aligned to 4 bytes.
struct VersionNode {
  std::size_t offset;
  std::size_t end;
  WORD valueLength;  // bytes for binary values, UTF-16 units for text
  bool text;
  std::u16string key;
  std::size_t valueOffset;
  std::size_t childrenOffset;
};

bool ReadNode(const BYTE* block, std::size_t offset, std::size_t limit, VersionNode& node) {
  if (offset + 6 > limit) return false;
  const WORD length = ReadWord(block, offset);
  if (length < 6 || offset + length > limit) return false;
  node.offset = offset;
  node.end = offset + length;
  node.valueLength = ReadWord(block, offset + 2);
  node.text = ReadWord(block, offset + 4) == 1;
  node.key.clear();
  std::size_t cursor = offset + 6;
  for (;; cursor += 2) {
    if (cursor + 2 > node.end) return false;
    const WORD unit = ReadWord(block, cursor);
    if (unit == 0) break;
    node.key += static_cast<char16_t>(unit);
  }
  node.valueOffset = Align4(cursor + 2);
  const std::size_t valueBytes = node.text ? node.valueLength * 2u : node.valueLength;
  if (node.valueOffset + valueBytes > node.end) return false;
  node.childrenOffset = Align4(node.valueOffset + valueBytes);
  return true;
}

bool FindChild(const BYTE* block, const VersionNode& parent, std::wstring_view key, VersionNode& child) {
  for (std::size_t offset = parent.childrenOffset; offset < parent.end; offset = Align4(child.end)) {
    if (!ReadNode(block, offset, parent.end, child)) return false;
    if (EqualsIgnoringCase(zelwin::detail::FromUtf16(child.key), key)) return true;
  }
  return false;
}

}  // namespace

namespace zelwin {

void RegisterModuleResources(HMODULE module, const zel::ModuleResource* table, std::size_t count) {
  std::vector<std::unique_ptr<StoredResource>> copies;
  for (std::size_t i = 0; i < count; ++i) {
    const zel::ModuleResource& entry = table[i];
    copies.push_back(
        std::make_unique<StoredResource>(StoredResource{entry.type ? entry.type : L"", entry.typeId, entry.id,
                                                        std::vector<BYTE>(entry.data, entry.data + entry.size)}));
  }
  Resources& resources = TheResources();
  std::lock_guard<std::mutex> lock(resources.guard);
  auto& stored = resources.modules[module];
  for (auto& copy : copies) stored.push_back(std::move(copy));
}

void WithdrawModuleResources(HMODULE module) {
  Resources& resources = TheResources();
  std::lock_guard<std::mutex> lock(resources.guard);
  resources.modules.erase(module);
}

}  // namespace zelwin

extern "C" {

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  return NoThrow<HRSRC>(nullptr, [&]() -> HRSRC {
    if (!lpName || !lpType) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const HMODULE module = hModule ? hModule : zelwin::detail::ExecutableModule();
    Resources& resources = TheResources();
    std::lock_guard<std::mutex> lock(resources.guard);
    DWORD error = ERROR_SUCCESS;
    const StoredResource* found = FindLocked(resources, module, lpName, lpType, error);
    if (!found) SetLastError(error);
    return reinterpret_cast<HRSRC>(const_cast<StoredResource*>(found));
  });
}

HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  UNREFERENCED_PARAMETER(hModule);
  if (!hResInfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<StoredResource*>(hResInfo)->data.data();
}

LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  UNREFERENCED_PARAMETER(hModule);
  if (!hResInfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<StoredResource*>(hResInfo)->data.size());
}

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  return NoThrow<DWORD>(0, [&]() -> DWORD {
    if (lpdwHandle) *lpdwHandle = 0;
    std::vector<BYTE> resource;
    if (!VersionResourceOf(lptstrFilename, resource)) return 0;
    return static_cast<DWORD>(RoomOffset(resource.size()) + 2 * Align4(resource.size()) + sizeof(wchar_t));
  });
}

BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData) {
  UNREFERENCED_PARAMETER(dwHandle);
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    if (!lpData) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::vector<BYTE> resource;
    if (!VersionResourceOf(lptstrFilename, resource)) return FALSE;
    auto* block = static_cast<BYTE*>(lpData);
    std::memcpy(block, resource.data(), std::min<std::size_t>(dwLen, resource.size()));
    // A block too small for the trailer still answers binary queries.
    if (dwLen >= RoomOffset(resource.size())) {
      const DWORD trailer[2] = {kTrailerMark, dwLen};
      std::memcpy(block + TrailerOffset(resource.size()), trailer, sizeof trailer);
    }
    return TRUE;
  });
}

BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    if (lplpBuffer) *lplpBuffer = nullptr;
    if (puLen) *puLen = 0;
    if (!pBlock || !lpSubBlock || !lplpBuffer) return FALSE;
    auto* block = static_cast<BYTE*>(const_cast<void*>(pBlock));  // the room for wide text is the caller's
    const std::size_t resourceSize = ReadWord(block, 0);
    VersionNode node;
    if (!ReadNode(block, 0, resourceSize, node)) return FALSE;
    std::wstring_view path(lpSubBlock);
    while (!path.empty()) {
      const std::size_t separator = path.find(L'\\');
      const std::wstring_view key = path.substr(0, separator);
      path = separator == std::wstring_view::npos ? std::wstring_view() : path.substr(separator + 1);
      if (key.empty()) continue;
      VersionNode child;
      if (!FindChild(block, node, key, child)) return FALSE;
      node = child;
    }
    if (node.valueLength == 0 && !node.text) return FALSE;
    if (!node.text) {
      *lplpBuffer = block + node.valueOffset;
      if (puLen) *puLen = node.valueLength;
      return TRUE;
    }
    DWORD trailer[2];
    std::memcpy(trailer, block + TrailerOffset(resourceSize), sizeof trailer);
    const std::size_t target = RoomOffset(resourceSize) + 2 * node.valueOffset;
    if (trailer[0] != kTrailerMark || target + 4u * (node.valueLength + 1u) > trailer[1]) return FALSE;
    std::u16string units(node.valueLength, u'\0');
    std::memcpy(units.data(), block + node.valueOffset, units.size() * 2);
    units.resize(std::char_traits<char16_t>::length(units.c_str()));
    const std::wstring text = zelwin::detail::FromUtf16(units);
    auto* room = reinterpret_cast<wchar_t*>(block + target);
    std::memcpy(room, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    *lplpBuffer = room;
    if (puLen) *puLen = static_cast<UINT>(text.size() + 1);
    return TRUE;
  });
}

}  // extern "C"
