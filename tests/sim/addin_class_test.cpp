// How the host finds an add-in's class in the registry after the add-in
// registered itself: the category, the supported host version and the file.
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

#include "sim/host/addin_loader.h"

namespace sim::host {
namespace {

constexpr wchar_t kClass[] = L"{02CCE528-B046-49BA-96F9-F6CDCF5F9B07}";
constexpr wchar_t kClassKey[] = L"CLSID\\{02CCE528-B046-49BA-96F9-F6CDCF5F9B07}";
constexpr wchar_t kCategory[] = L"{39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}";
constexpr wchar_t kModule[] = L"C:\\Program Files\\Velstrom\\ZELDAddIn_Crv15_x64.DLL";

void WriteKey(const std::wstring& path, const wchar_t* valueName, const wchar_t* value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_WRITE, nullptr, &key, nullptr));
  if (value != nullptr) {
    const DWORD bytes = static_cast<DWORD>((std::wstring(value).size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes));
  }
  RegCloseKey(key);
}

struct RegistrationCase {
  const char* name;
  const wchar_t* supported;  // null: no Settings value
  bool category;
  const wchar_t* server;
  LONG major;
  LONG minor;
  bool found;
};

class AddInClassTest : public testing::TestWithParam<RegistrationCase> {
 protected:
  void SetUp() override { RemoveClass(); }
  void TearDown() override { RemoveClass(); }
  static void RemoveClass() { RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey); }
};

TEST_P(AddInClassTest, FindsOnlyAClassThatThisHostLoadsFromThisFile) {
  const RegistrationCase& c = GetParam();
  const std::wstring key = kClassKey;
  WriteKey(key, nullptr, L"Velstrom Professional");
  WriteKey(key + L"\\InprocServer32", nullptr, c.server);
  if (c.supported != nullptr) WriteKey(key + L"\\Settings", L"SupportedSoftwareVersionEqualTo", c.supported);
  WriteKey(key + (c.category ? L"\\Implemented Categories\\" : L"\\Required Categories\\") + kCategory, nullptr,
           nullptr);

  CLSID clsid{};
  const HRESULT hr = FindAddInClass(c.major, c.minor, kModule, &clsid);
  if (!c.found) {
    EXPECT_EQ(REGDB_E_CLASSNOTREG, hr);
    return;
  }
  ASSERT_EQ(S_OK, hr);
  CLSID expected{};
  ASSERT_EQ(S_OK, CLSIDFromString(kClass, &expected));
  EXPECT_EQ(expected, clsid);
}

INSTANTIATE_TEST_SUITE_P(
    Registrations, AddInClassTest,
    testing::Values(RegistrationCase{"AnyMinorOfTheMajor", L"15..", true, kModule, 15, 3, true},
                    RegistrationCase{"OtherMajor", L"15..", true, kModule, 14, 0, false},
                    RegistrationCase{"NamedMinorMatches", L"15.1.", true, kModule, 15, 1, true},
                    RegistrationCase{"NamedMinorDiffers", L"15.1.", true, kModule, 15, 0, false},
                    RegistrationCase{"NoSupportedVersion", nullptr, true, kModule, 15, 0, false},
                    RegistrationCase{"NotInTheAddInCategory", L"15..", false, kModule, 15, 0, false},
                    RegistrationCase{"ServerPathInOtherCase", L"15..", true,
                                     L"c:\\program files\\velstrom\\zeldaddin_crv15_x64.dll", 15, 0, true},
                    RegistrationCase{"AnotherFile", L"15..", true, L"C:\\Other\\ZELDAddIn_Crv15_x64.DLL", 15, 0,
                                     false}),
    [](const testing::TestParamInfo<RegistrationCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sim::host
