// The Linux stand-in's own surface: the file root and path mapping, the
// scripted user and debugger, the test resets, and the loader's behaviour
// that only Linux can observe.

#include <dlfcn.h>
#include <ole2.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <io.h>

#include "fixture_module.h"
#include "zelwin/desktop.h"
#include "zelwin/files.h"

namespace {

namespace fs = std::filesystem;

// A fresh file root per test, with a few files below drive c.
class FileRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelwin-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "c" / "Vault" / "Parts");
    std::ofstream(root_ / "c" / "Vault" / "Parts" / "Bracket.ipt") << "part";
    std::ofstream(root_ / "c" / "Vault" / "ReadOnly.txt") << "locked";
    fs::permissions(root_ / "c" / "Vault" / "ReadOnly.txt", fs::perms::owner_read | fs::perms::group_read);
    previousRoot_ = zelwin::GetFileRoot();
    zelwin::SetFileRoot(root_.wstring());
  }
  void TearDown() override {
    zelwin::SetFileRoot(previousRoot_);
    fs::remove_all(root_);
    RegDeleteTreeW(HKEY_CURRENT_USER, FIXTURE_LIFE_KEY);  // a loaded fixture records its life
  }

  fs::path root_;
  std::wstring previousRoot_;
};

TEST_F(FileRootTest, MapsWindowsPathsBelowTheRootResolvingCase) {
  struct Case {
    const wchar_t* windows;
    fs::path expected;
  };
  const Case cases[] = {
      {L"C:\\VAULT\\parts\\BRACKET.IPT", root_ / "c/Vault/Parts/Bracket.ipt"},
      {L"c:/Vault/Parts/Bracket.ipt", root_ / "c/Vault/Parts/Bracket.ipt"},
      {L"C:\\vault\\NewDir\\New.ipt", root_ / "c/Vault/NewDir/New.ipt"},  // what is missing keeps its case
      {L"C:\\vault\\.\\Parts\\..\\readonly.TXT", root_ / "c/Vault/ReadOnly.txt"},
      {L"D:\\Other", root_ / "d/Other"},
      {L"\\\\server\\share\\x.txt", root_ / "unc/server/share/x.txt"},
      {L"\\Vault", root_ / "c/Vault"},
      {L"/usr/Lib", "/usr/Lib"},  // a Linux path stays as it is
  };
  for (const Case& c : cases) EXPECT_EQ(zelwin::MapPath(c.windows), c.expected) << c.windows;
}

TEST_F(FileRootTest, AccessChecksFollowTheRuntimesErrors) {
  struct Case {
    const wchar_t* path;
    int mode;
    int result;
    int error;
  };
  const Case cases[] = {
      {L"C:\\Vault\\Parts\\bracket.ipt", 0, 0, 0},
      {L"C:\\Vault\\Parts\\bracket.ipt", 6, 0, 0},
      {L"C:\\Vault\\readonly.txt", 4, 0, 0},
      {L"C:\\Vault\\readonly.txt", 2, -1, EACCES},  // even for root, as the read-only attribute
      {L"C:\\Vault\\Parts", 2, 0, 0},               // directories are always writable to _waccess
      {L"C:\\Vault\\Missing.ipt", 0, -1, ENOENT},
      {L"C:\\Vault\\Parts\\bracket.ipt", 1, -1, EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(_waccess(c.path, c.mode), c.result) << c.path << " mode " << c.mode;
    if (c.result != 0) {
      EXPECT_EQ(errno, c.error) << c.path << " mode " << c.mode;
    }
  }
}

TEST_F(FileRootTest, LoadsAModuleByItsWindowsPathAndNamesItsLinuxPath) {
  const fs::path copy = root_ / "c" / "Addins" / "FixtureCopy.DLL";
  fs::create_directories(copy.parent_path());
  fs::copy_file(ZELWIN_FIXTURE_PATH, copy);
  HMODULE module = LoadLibraryW(L"C:\\ADDINS\\fixturecopy.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
  EXPECT_EQ(fs::path(path), copy);
  EXPECT_EQ(GetModuleHandleW(L"C:\\Addins\\FIXTURECOPY.DLL"), module);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(LoaderTest, FreeLibraryReallyUnloads) {
  HMODULE module = LoadLibraryW(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(module, nullptr);
  const std::string path = fs::path(ZELWIN_FIXTURE_PATH).string();
  void* probe = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(probe, nullptr);
  dlclose(probe);
  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER, FIXTURE_LIFE_KEY);
}

TEST(LoaderTest, VersionOfAModuleThatIsNotLoadedIsNotFound) {
  DWORD handle = 0;
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(ZELWIN_FIXTURE_PATH, &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(L"/nonexistent/Module.DLL", &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The exact failures of class creation that Windows reports differently
// across versions.
class ServerFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str());
    CoUninitialize();
  }

  static std::wstring ClassKey() {
    wchar_t text[CHARS_IN_GUID];
    StringFromGUID2(kFixtureClsid, text, CHARS_IN_GUID);
    return std::wstring(L"CLSID\\") + text;
  }

  static void RegisterServer(const std::wstring& path) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (ClassKey() + L"\\InprocServer32").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

  static HRESULT Create() {
    IUnknown* object = nullptr;
    const HRESULT hr = CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown),
                                        reinterpret_cast<void**>(&object));
    if (object) object->Release();
    return hr;
  }
};

TEST_F(ServerFailureTest, AMissingServerFileIsDllNotFound) {
  RegisterServer(L"/nonexistent/Server.DLL");
  EXPECT_EQ(Create(), CO_E_DLLNOTFOUND);
}

TEST_F(ServerFailureTest, AServerWithoutClassObjectsIsAnErrorInTheDll) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(GetModuleHandleW(L"libzelwin.so"), path, MAX_PATH), 0u);
  RegisterServer(path);
  EXPECT_EQ(Create(), CO_E_ERRORINDLL);
}

TEST(DesktopTest, MessageBoxAsksTheResponder) {
  struct Asked {
    HWND owner;
    std::wstring text, caption;
    UINT style;
  };
  std::vector<Asked> asked;
  zelwin::SetMessageBoxResponder([&](HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
    asked.push_back({owner, text, caption, style});
    return IDNO;
  });
  EXPECT_EQ(MessageBoxW(nullptr, L"Check in?", L"Velstrom", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, L"Failed", nullptr, MB_OK), IDNO);
  zelwin::ClearMessageBoxResponder();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, L"Check in?");
  EXPECT_EQ(asked[0].caption, L"Velstrom");
  EXPECT_EQ(asked[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(asked[1].caption, L"Error");  // Windows' caption when none is given

  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxW(nullptr, L"Nobody answers", L"Velstrom", MB_OK), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Nobody answers"), std::string::npos);
}

TEST(DesktopTest, DebugOutputReachesTheListener) {
  std::vector<std::wstring> lines;
  zelwin::SetDebugOutputListener([&](const std::wstring& text) { lines.push_back(text); });
  SetLastError(1234);
  OutputDebugStringW(L"first\n");
  OutputDebugStringW(L"second\n");
  EXPECT_EQ(GetLastError(), 1234u);  // output leaves the last error alone
  zelwin::ClearDebugOutputListener();
  OutputDebugStringW(L"unheard\n");
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"first\n", L"second\n"}));
}

// The resets reach the state of every test in the process, so they are
// tried in a child process.
void ResetAndCheck() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = L"ZelwinResetTest";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  HWND hwnd = CreateWindowExW(0, L"ZelwinResetTest", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER, 0, 0));
  PostQuitMessage(0);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ZelwinResetTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);

  zelwin::ResetWindowsForTesting();
  zelwin::ResetRegistryForTesting();

  EXPECT_FALSE(IsWindow(hwnd));
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));  // neither the message nor the quit
  EXPECT_NE(RegisterClassW(&windowClass), 0);                      // the class is gone too
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  HKEY reopened;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\ZelwinResetTest", 0, KEY_READ, &reopened),
            ERROR_FILE_NOT_FOUND);
}

TEST(DesktopDeathTest, ResetsForgetWindowsAndRegistryState) {
  EXPECT_EXIT(
      {
        ResetAndCheck();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
