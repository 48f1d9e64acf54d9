// Loading and freeing modules, their exports, resources and version
// information, with the fixture modules (fixture_module/).

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture_module.h"
#include "running_on_wine.h"
#include "zel/module_resources.h"

namespace {

std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  return text;
}

// The fixture modules record their life in the registry; each test starts
// with an empty record and frees what it loaded.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearLife(); }
  void TearDown() override {
    for (HMODULE module : loaded_) FreeLibrary(module);
    ClearLife();
  }

  static void ClearLife() { RegDeleteTreeW(HKEY_CURRENT_USER, FIXTURE_LIFE_KEY); }

  static std::wstring Life(const wchar_t* value) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, FIXTURE_LIFE_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return L"";
    wchar_t buffer[64] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    const LSTATUS status = RegQueryValueExW(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? buffer : L"";
  }

  // Loaded here, freed at TearDown.
  HMODULE Load(const wchar_t* path) {
    HMODULE module = LoadLibraryW(path);
    if (module) loaded_.push_back(module);
    return module;
  }

  // Frees one reference taken by Load.
  void Free(HMODULE module) {
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
      if (*it == module) {
        loaded_.erase(it);
        break;
      }
    }
    EXPECT_TRUE(FreeLibrary(module));
  }

  static LONG AttachCount(HMODULE module) {
    FARPROC proc = GetProcAddress(module, FIXTURE_ATTACH_COUNT_EXPORT);
    return proc ? reinterpret_cast<FixtureAttachCountProc>(reinterpret_cast<void (*)()>(proc))() : -1;
  }

  std::vector<HMODULE> loaded_;
};

TEST_F(ModuleTest, CountsReferencesAndRunsTheEntryPointAroundStaticObjects) {
  HMODULE first = Load(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(first, nullptr) << GetLastError();
  EXPECT_EQ(Life(FIXTURE_LIFE_VALUE), L"ca");  // constructed, then attached
  HMODULE second = Load(ZELWIN_FIXTURE_PATH);
  EXPECT_EQ(second, first);
  EXPECT_EQ(AttachCount(first), 1);

  Free(second);
  EXPECT_EQ(GetModuleHandleW(ZELWIN_FIXTURE_PATH), first);
  EXPECT_EQ(Life(FIXTURE_LIFE_VALUE), L"ca");
  Free(first);
  EXPECT_EQ(Life(FIXTURE_LIFE_VALUE), L"cadx");  // detached, then destroyed
  EXPECT_EQ(GetModuleHandleW(ZELWIN_FIXTURE_PATH), nullptr);

  // A module that was really unloaded starts afresh.
  HMODULE again = Load(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(AttachCount(again), 1);
}

TEST_F(ModuleTest, AModuleThatRefusesToStartIsNotLoaded) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(ZELWIN_REFUSING_PATH), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleW(ZELWIN_REFUSING_PATH), nullptr);
  EXPECT_EQ(Life(REFUSING_LIFE_VALUE), L"cadx");  // told to detach before it went
}

TEST_F(ModuleTest, AMissingFileIsNotFound) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"ZelwinNoSuchModule.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, FindsLoadedModulesByPathOrFileNameWithoutRegardToCase) {
  HMODULE module = Load(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(ZELWIN_FIXTURE_PATH), module);
  EXPECT_EQ(GetModuleHandleW(Upper(FileName(ZELWIN_FIXTURE_PATH)).c_str()), module);
  EXPECT_EQ(GetModuleHandleW(nullptr), zel::ThisModule());
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(L"ZelwinNoSuchModule.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, ModuleFileNameLoadsTheSameModuleAgain) {
  HMODULE module = Load(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(module, nullptr);
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::wcslen(path), length);
  EXPECT_TRUE(FileName(path) == FileName(ZELWIN_FIXTURE_PATH));
  EXPECT_EQ(Load(path), module);

  EXPECT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
}

TEST_F(ModuleTest, ModuleFileNameInAShortBufferIsTruncatedAndTerminated) {
  if (RunningOnWine()) {
    GTEST_SKIP() << "Wine 8 fills a short buffer without the terminating NUL, as Windows XP did; Windows "
                    "since Vista truncates to nSize - 1 characters and terminates";
  }
  HMODULE module = Load(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(module, nullptr);
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 3u);
  wchar_t shortBuffer[4];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(module, shortBuffer, 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(shortBuffer), std::wstring(path, 3));
}

TEST_F(ModuleTest, GetProcAddressFindsOnlyTheModulesOwnExports) {
  HMODULE module = Load(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "DllGetClassObject"), nullptr);
  EXPECT_NE(GetProcAddress(module, "DllCanUnloadNow"), nullptr);
  // The fixture imports RegCreateKeyExW; importing is not exporting.
  for (const char* name : {"NoSuchExport", "RegCreateKeyExW"}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << name;
  }
}

const char kPayload[] = "zelwin fixture payload";

struct ResourceCase {
  const char* label;
  LPCWSTR name;
  LPCWSTR type;
  DWORD error;  // ERROR_SUCCESS: found
};

class ResourceTest : public ModuleTest, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(ResourceTest, FindsResourcesByNumberOrText) {
  HMODULE module = Load(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(module, nullptr);
  SetLastError(0);
  HRSRC found = FindResourceW(module, GetParam().name, GetParam().type);
  if (GetParam().error != ERROR_SUCCESS) {
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(GetLastError(), GetParam().error);
    return;
  }
  ASSERT_NE(found, nullptr);
  HGLOBAL data = LoadResource(module, found);
  ASSERT_NE(data, nullptr);
  const void* bytes = LockResource(data);
  const DWORD size = SizeofResource(module, found);
  if (GetParam().type == std::wstring_view(L"PAYLOAD")) {
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), kPayload);
  } else {
    EXPECT_NE(std::string(static_cast<const char*>(bytes), size).find("Zelwin.Fixture.1"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, ResourceTest,
    ::testing::Values(ResourceCase{"by_number", MAKEINTRESOURCEW(7), L"PAYLOAD", ERROR_SUCCESS},
                      ResourceCase{"type_in_other_case", MAKEINTRESOURCEW(101), L"registry", ERROR_SUCCESS},
                      ResourceCase{"name_as_text", L"#7", L"PAYLOAD", ERROR_SUCCESS},
                      ResourceCase{"missing_name", MAKEINTRESOURCEW(8), L"PAYLOAD", ERROR_RESOURCE_NAME_NOT_FOUND},
                      ResourceCase{"missing_type", MAKEINTRESOURCEW(7), L"NOSUCHTYPE", ERROR_RESOURCE_TYPE_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.label); });

// The version block of the fixture, read as an installer or the host reads it.
class VersionTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_NE(Load(ZELWIN_FIXTURE_PATH), nullptr);
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(ZELWIN_FIXTURE_PATH, &handle);
    ASSERT_GT(size, 0u) << GetLastError();
    EXPECT_EQ(handle, 0u);
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(ZELWIN_FIXTURE_PATH, 0, size, block_.data()));
  }

  std::wstring Text(const wchar_t* path) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block_.data(), path, &value, &length)) return L"<missing>";
    return static_cast<const wchar_t*>(value);
  }

  std::vector<BYTE> block_;
};

TEST_F(VersionTest, FixedInfoCarriesTheFileVersion) {
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  EXPECT_EQ(fixed.dwFileVersionMS, (3u << 16) | 1u);
  EXPECT_EQ(fixed.dwFileVersionLS, (4u << 16) | 15u);
  EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS);
  EXPECT_EQ(fixed.dwProductVersionLS, fixed.dwFileVersionLS);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionTest, StringTableAnswersEachNameWithoutRegardToCase) {
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904b0\\CompanyName"), L"Zelwin Tests");
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904b0\\FileDescription"), L"Platform test fixture");
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904b0\\FileVersion"), L"3.1.4.15");
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904b0\\ProductName"), L"Zelwin Fixture");
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904B0\\productversion"), L"3.1.4.15");
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904b0\\OriginalFilename"), L"FixtureModule.DLL");
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904b0\\NoSuchName"), L"<missing>");
  // Asking twice does not disturb the first answer.
  EXPECT_EQ(Text(L"\\StringFileInfo\\040904b0\\ProductName"), L"Zelwin Fixture");
}

TEST_F(VersionTest, TranslationNamesUsEnglishInUnicode) {
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04b0);
}

}  // namespace
