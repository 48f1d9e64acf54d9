// The module side of resources. This file is part of the static platform
// library, which each module links, so its code and its address belong to
// the module that links it.

#include "zel/module_resources.h"

#include "zel/config.h"

#if ZEL_WINDOWS

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace zel {

HMODULE ThisModule() { return reinterpret_cast<HMODULE>(&__ImageBase); }

}  // namespace zel

#else

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "zel/utf16.h"
#include "zelwin/resources.h"

namespace zel {

namespace {

constexpr WORD kVersionType = 16;       // RT_VERSION
constexpr WORD kVersionId = 1;          // VS_VERSION_INFO
constexpr DWORD kFileFlagsMask = 0x3F;  // VS_FFI_FILEFLAGSMASK
constexpr WORD kEnglishUs = 0x0409;
constexpr WORD kUnicodeCodePage = 1200;  // 0x04B0, as in the block name "040904b0"

// Writes the version tree of the Windows resource format: each node is
// wLength, wValueLength, wType, a UTF-16 key, a value and its children, each
// starting on a 4-byte boundary; wLength counts the node and its children
// without the padding after the last one.
class VersionBlockWriter {
 public:
  // Opens a node; its children follow until Close.
  void Open(const wchar_t* key, const void* value, WORD valueLength, std::size_t valueBytes, bool text) {
    Pad();
    starts_.push_back(bytes_.size());
    PutWord(0);  // wLength, set at Close
    PutWord(valueLength);
    PutWord(text ? 1 : 0);
    PutText(key);
    Pad();
    const auto* data = static_cast<const BYTE*>(value);
    bytes_.insert(bytes_.end(), data, data + valueBytes);
  }

  void OpenText(const wchar_t* key, const std::wstring& value) {
    std::u16string units = zel::ToUtf16(value);
    units += u'\0';
    Open(key, units.data(), static_cast<WORD>(units.size()), units.size() * sizeof(char16_t), true);
  }

  void Close() {
    const std::size_t start = starts_.back();
    starts_.pop_back();
    const auto length = static_cast<WORD>(bytes_.size() - start);
    std::memcpy(bytes_.data() + start, &length, sizeof length);
  }

  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  void PutWord(WORD value) {
    bytes_.push_back(static_cast<BYTE>(value & 0xFF));
    bytes_.push_back(static_cast<BYTE>(value >> 8));
  }

  void PutText(const wchar_t* text) {
    for (char16_t unit : zel::ToUtf16(text)) PutWord(unit);
    PutWord(0);
  }

  void Pad() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }

  std::vector<BYTE> bytes_;
  std::vector<std::size_t> starts_;
};

std::wstring OrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

std::vector<BYTE> BuildVersionBlock(const ModuleVersion& version) {
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = VS_FFI_SIGNATURE;
  fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  fixed.dwFileVersionMS = static_cast<DWORD>(version.major) << 16 | version.minor;
  fixed.dwFileVersionLS = static_cast<DWORD>(version.build) << 16 | version.revision;
  fixed.dwProductVersionMS = fixed.dwFileVersionMS;
  fixed.dwProductVersionLS = fixed.dwFileVersionLS;
  fixed.dwFileFlagsMask = kFileFlagsMask;
  fixed.dwFileOS = VOS_NT_WINDOWS32;
  fixed.dwFileType = VFT_DLL;
  const std::wstring number = std::to_wstring(version.major) + L"." + std::to_wstring(version.minor) + L"." +
                              std::to_wstring(version.build) + L"." + std::to_wstring(version.revision);

  VersionBlockWriter writer;
  writer.Open(L"VS_VERSION_INFO", &fixed, sizeof fixed, sizeof fixed, false);
  writer.Open(L"StringFileInfo", nullptr, 0, 0, true);
  writer.Open(L"040904b0", nullptr, 0, 0, true);
  const std::pair<const wchar_t*, std::wstring> strings[] = {
      {L"CompanyName", OrEmpty(version.companyName)},
      {L"FileDescription", OrEmpty(version.fileDescription)},
      {L"FileVersion", number},
      {L"ProductName", OrEmpty(version.productName)},
      {L"ProductVersion", number},
      {L"OriginalFilename", OrEmpty(version.originalFilename)},
  };
  for (const auto& [key, value] : strings) {
    writer.OpenText(key, value);
    writer.Close();
  }
  writer.Close();  // 040904b0
  writer.Close();  // StringFileInfo
  writer.Open(L"VarFileInfo", nullptr, 0, 0, true);
  const WORD translation[2] = {kEnglishUs, kUnicodeCodePage};
  writer.Open(L"Translation", translation, sizeof translation, sizeof translation, false);
  writer.Close();
  writer.Close();  // VarFileInfo
  writer.Close();  // VS_VERSION_INFO
  return writer.Bytes();
}

}  // namespace

HMODULE ThisModule() {
  Dl_info info;
  return dladdr(reinterpret_cast<const void*>(&ThisModule), &info) ? static_cast<HMODULE>(info.dli_fbase) : nullptr;
}

ModuleResourceRegistration::ModuleResourceRegistration(const ModuleResource* table, std::size_t count,
                                                       const ModuleVersion* version) {
  std::vector<ModuleResource> entries(table, table + count);
  std::vector<BYTE> versionBlock;
  if (version) {
    versionBlock = BuildVersionBlock(*version);
    entries.push_back(ModuleResource{nullptr, kVersionType, kVersionId, versionBlock.data(),
                                     static_cast<DWORD>(versionBlock.size())});
  }
  zelwin::RegisterModuleResources(ThisModule(), entries.data(), entries.size());
}

ModuleResourceRegistration::~ModuleResourceRegistration() { zelwin::WithdrawModuleResources(ThisModule()); }

}  // namespace zel

#endif
