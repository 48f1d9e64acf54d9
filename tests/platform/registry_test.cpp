// Registry semantics that the add-in's registration and settings rely on.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kScratch = L"Software\\ZelwinPlatformTests\\Registry";

std::vector<BYTE> Bytes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(bytes, bytes + size);
}

std::vector<BYTE> WideBytes(const std::wstring& text) {
  return Bytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// Each test works below a scratch key of HKEY_CURRENT_USER, removed after it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &scratch_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(scratch_);
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
  }

  HKEY Create(HKEY parent, const wchar_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition), ERROR_SUCCESS);
    return key;
  }

  std::vector<std::wstring> SubkeyNames(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      DWORD count = 256;
      const LSTATUS status = RegEnumKeyExW(key, index, name, &count, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(status, ERROR_SUCCESS);
      if (status != ERROR_SUCCESS) break;
      names.emplace_back(name, count);
    }
    return names;
  }

  HKEY scratch_ = nullptr;
};

TEST_F(RegistryTest, CreatesPathsAndReopensThemWithoutRegardToCase) {
  DWORD disposition = 0;
  HKEY created = Create(scratch_, L"Vendor\\Product\\Settings", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  HKEY again = Create(scratch_, L"VENDOR\\product\\SETTINGS", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExW(scratch_, L"vendor\\PRODUCT", 0, KEY_READ, &opened), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(opened), std::vector<std::wstring>{L"Settings"});  // the case it was created with
  EXPECT_EQ(SubkeyNames(scratch_), std::vector<std::wstring>{L"Vendor"});

  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExW(scratch_, L"Vendor\\Other", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  for (HKEY key : {created, again, opened}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

struct TypedValue {
  const char* label;
  DWORD type;
  std::vector<BYTE> data;
};

class RegistryValueTest : public RegistryTest, public ::testing::WithParamInterface<TypedValue> {};

TEST_P(RegistryValueTest, ReadsBackTheTypeAndTheBytes) {
  const TypedValue& value = GetParam();
  ASSERT_EQ(RegSetValueExW(scratch_, L"Value", 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())),
            ERROR_SUCCESS);

  DWORD type = REG_NONE;
  DWORD size = 0;
  ASSERT_EQ(RegQueryValueExW(scratch_, L"Value", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, value.type);
  ASSERT_EQ(size, value.data.size());
  std::vector<BYTE> read(size);
  ASSERT_EQ(RegQueryValueExW(scratch_, L"value", nullptr, &type, read.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(read, value.data);
}

const DWORD kDword = 0x12345678;
const ULONGLONG kQword = 0x0102030405060708ull;
const BYTE kBinary[] = {0, 1, 2, 0xFE, 0xFF};
const wchar_t kMulti[] = L"one\0two\0";

INSTANTIATE_TEST_SUITE_P(Types, RegistryValueTest,
                         ::testing::Values(TypedValue{"sz", REG_SZ, WideBytes(L"Velstrom \u00c4")},
                                           TypedValue{"expand_sz", REG_EXPAND_SZ, WideBytes(L"%TEMP%\\x")},
                                           TypedValue{"dword", REG_DWORD, Bytes(&kDword, sizeof kDword)},
                                           TypedValue{"qword", REG_QWORD, Bytes(&kQword, sizeof kQword)},
                                           TypedValue{"binary", REG_BINARY, Bytes(kBinary, sizeof kBinary)},
                                           TypedValue{"multi_sz", REG_MULTI_SZ, Bytes(kMulti, sizeof kMulti)},
                                           TypedValue{"empty_binary", REG_BINARY, {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryTest, ShortBufferAnswersMoreDataWithTheSizeNeeded) {
  const std::vector<BYTE> data = WideBytes(L"a longer text");
  ASSERT_EQ(RegSetValueExW(scratch_, L"Text", 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  std::vector<BYTE> buffer(data.size() - 1);
  DWORD size = static_cast<DWORD>(buffer.size());
  EXPECT_EQ(RegQueryValueExW(scratch_, L"Text", nullptr, nullptr, buffer.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, data.size());
  buffer.resize(size);
  EXPECT_EQ(RegQueryValueExW(scratch_, L"Text", nullptr, nullptr, buffer.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(buffer, data);
}

TEST_F(RegistryTest, EmptyAndNullNamesAddressTheDefaultValue) {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(scratch_, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  const std::vector<BYTE> data = WideBytes(L"default");
  ASSERT_EQ(RegSetValueExW(scratch_, L"", 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
  std::vector<BYTE> read(64);
  size = static_cast<DWORD>(read.size());
  ASSERT_EQ(RegQueryValueExW(scratch_, nullptr, nullptr, nullptr, read.data(), &size), ERROR_SUCCESS);
  read.resize(size);
  EXPECT_EQ(read, data);
  EXPECT_EQ(RegDeleteValueW(scratch_, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(scratch_, L"", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SettingAValueAgainReplacesItInPlace) {
  const DWORD one = 1;
  const DWORD two = 2;
  const std::vector<BYTE> text = WideBytes(L"text");
  ASSERT_EQ(RegSetValueExW(scratch_, L"First", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(scratch_, L"Second", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(scratch_, L"FIRST", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())), ERROR_SUCCESS);

  std::vector<std::pair<std::wstring, DWORD>> values;
  for (DWORD index = 0;; ++index) {
    wchar_t name[64];
    DWORD count = 64;
    DWORD type = REG_NONE;
    const LSTATUS status = RegEnumValueW(scratch_, index, name, &count, nullptr, &type, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    values.emplace_back(std::wstring(name, count), type);
  }
  const std::vector<std::pair<std::wstring, DWORD>> expected = {{L"First", REG_SZ}, {L"Second", REG_DWORD}};
  EXPECT_EQ(values, expected);
}

TEST_F(RegistryTest, EnumeratesSubkeysSortedWithoutRegardToCase) {
  for (const wchar_t* name : {L"beta", L"Alpha", L"gamma", L"Delta"}) RegCloseKey(Create(scratch_, name));
  const std::vector<std::wstring> expected = {L"Alpha", L"beta", L"Delta", L"gamma"};
  EXPECT_EQ(SubkeyNames(scratch_), expected);
}

TEST_F(RegistryTest, EnumerationChecksTheCallersBuffers) {
  RegCloseKey(Create(scratch_, L"Longname"));
  const DWORD value = 7;
  ASSERT_EQ(RegSetValueExW(scratch_, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);

  wchar_t name[8];
  DWORD count = 8;  // "Longname" needs 9 with its null
  EXPECT_EQ(RegEnumKeyExW(scratch_, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  count = 8;
  EXPECT_EQ(RegEnumKeyExW(scratch_, 1, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  count = 8;
  BYTE data[2];
  DWORD size = sizeof data;
  EXPECT_EQ(RegEnumValueW(scratch_, 0, name, &count, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  count = 8;
  EXPECT_EQ(RegEnumValueW(scratch_, 1, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysNeedsTheTree) {
  RegCloseKey(Create(scratch_, L"Parent\\Child"));
  EXPECT_EQ(RegDeleteKeyW(scratch_, L"Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(scratch_, L"Parent\\Child"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(scratch_, L"Parent"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(scratch_, L"Parent"), ERROR_FILE_NOT_FOUND);

  RegCloseKey(Create(scratch_, L"Tree\\A\\B"));
  EXPECT_EQ(RegDeleteTreeW(scratch_, L"tree"), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(scratch_).empty());
  EXPECT_EQ(RegDeleteTreeW(scratch_, L"Tree"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeleteTreeWithoutSubkeyEmptiesTheKeyItself) {
  RegCloseKey(Create(scratch_, L"Child"));
  const DWORD value = 1;
  ASSERT_EQ(RegSetValueExW(scratch_, L"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeW(scratch_, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(scratch_).empty());
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(scratch_, L"V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  const DWORD again = 2;
  EXPECT_EQ(RegSetValueExW(scratch_, L"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&again), 4), ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandlesToADeletedKeyAnswerKeyDeleted) {
  HKEY doomed = Create(scratch_, L"Doomed\\Inner");
  HKEY outer = Create(scratch_, L"Doomed");
  ASSERT_EQ(RegDeleteTreeW(scratch_, L"Doomed"), ERROR_SUCCESS);

  const DWORD value = 1;
  DWORD size = 0;
  HKEY sub = nullptr;
  wchar_t name[16];
  DWORD count = 16;
  for (HKEY key : {doomed, outer}) {
    EXPECT_EQ(RegSetValueExW(key, L"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExW(key, L"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
  // A key made again under the old name is a new key.
  HKEY reborn = Create(scratch_, L"Doomed");
  EXPECT_TRUE(SubkeyNames(reborn).empty());
  RegCloseKey(reborn);
}

TEST_F(RegistryTest, AKeyOpenedForReadingRefusesWrites) {
  RegCloseKey(Create(scratch_, L"ReadOnly"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(scratch_, L"ReadOnly", 0, KEY_READ, &key), ERROR_SUCCESS);
  const DWORD value = 1;
  EXPECT_EQ(RegSetValueExW(key, L"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(key, L"V"), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ClassesRootShowsTheMachineClasses) {
  HKEY classes = Create(HKEY_CLASSES_ROOT, L"Zelwin.PlatformTests.Registry");
  RegCloseKey(classes);
  HKEY machine = nullptr;
  EXPECT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Zelwin.PlatformTests.Registry", 0, KEY_READ, &machine),
      ERROR_SUCCESS);
  RegCloseKey(machine);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Zelwin.PlatformTests.Registry"), ERROR_SUCCESS);
}

}  // namespace
