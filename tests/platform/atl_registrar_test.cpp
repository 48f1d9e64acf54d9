// The ATL subset's registrar: registry scripts of ATL's grammar write what
// they say, their flags hold at registration and unregistration, unregistering
// leaves the registry exactly as it was before the registration, and a
// malformed script writes nothing.
#include <atlbase.h>
#include <atlreg.h>
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "atl_test_support.h"

namespace {

constexpr wchar_t kTestKey[] = L"Software\\ZelAtlRegistrarTest";
constexpr wchar_t kForeignClass[] = L"CLSID\\{5E2B8A10-0000-4000-8000-00000000FFFF}";
constexpr wchar_t kModulePath[] = L"C:\\Program Files\\O'Brien\\addin.dll";

// What a registration must have written: a value (a key's default value
// when name is null), or only the key when type is REG_NONE.
struct Expected {
  HKEY root;
  const wchar_t* path;
  const wchar_t* name;
  DWORD type;
  const wchar_t* text;
  DWORD number;
};

::testing::AssertionResult HasValue(const Expected& e) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(e.root, e.path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return ::testing::AssertionFailure() << "no key " << std::string(e.path, e.path + wcslen(e.path));
  }
  BYTE data[1024] = {};
  DWORD size = sizeof data;
  DWORD type = REG_NONE;
  const LSTATUS status = RegQueryValueExW(key, e.name, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (e.type == REG_NONE) return ::testing::AssertionSuccess();
  if (status != ERROR_SUCCESS) return ::testing::AssertionFailure() << "no value, status " << status;
  if (type != e.type) return ::testing::AssertionFailure() << "type " << type;
  if (type == REG_DWORD) {
    DWORD number = 0;
    std::memcpy(&number, data, sizeof number);
    if (size != sizeof number || number != e.number) return ::testing::AssertionFailure() << "number " << number;
    return ::testing::AssertionSuccess();
  }
  const std::wstring text(reinterpret_cast<const wchar_t*>(data));
  if (text != e.text || size != (text.size() + 1) * sizeof(wchar_t)) {
    return ::testing::AssertionFailure() << "text " << std::string(text.begin(), text.end()) << ", size " << size;
  }
  return ::testing::AssertionSuccess();
}

class RegistrarTest : public ::testing::Test {
 protected:
  // The keys that scripts share with others: a NoRemove parent with a
  // foreign subkey and value, and a foreign class beside the script's.
  void SetUp() override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kTestKey) + L"\\Foreign").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t theirs[] = L"theirs";
    RegSetValueExW(key, L"Theirs", 0, REG_SZ, reinterpret_cast<const BYTE*>(theirs), sizeof theirs);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kForeignClass, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(registrar_.AddReplacement(L"MODULE", kModulePath), S_OK);
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kForeignClass);
  }

  std::map<std::wstring, std::wstring> Snapshot() {
    std::map<std::wstring, std::wstring> lines;
    const std::vector<std::wstring> ownPrefixes = {L"ZelAtl", L"{5E2B8A10-"};
    DumpRegistryOutline(HKEY_CURRENT_USER, L"HKCU", ownPrefixes, lines);
    DumpRegistryOutline(HKEY_CLASSES_ROOT, L"HKCR", ownPrefixes, lines);
    return lines;
  }

  void CreateKey(const std::wstring& path, const wchar_t* valueName = nullptr) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kTestKey) + L"\\" + path).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (valueName != nullptr) {
      const DWORD one = 1;
      RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    }
    RegCloseKey(key);
  }
  bool Exists(const std::wstring& path) { return RegistryKeyExists(HKEY_CURRENT_USER, std::wstring(kTestKey) + path); }
  bool HasValueNamed(const std::wstring& path, const wchar_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(kTestKey) + path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    const bool found = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
  }

  CRegObject registrar_;
};

// depth keys, each in the block of the one before.
std::wstring Nested(int depth) {
  std::wstring keys;
  for (int i = 0; i < depth; ++i) keys += L"K { ";
  for (int i = 0; i < depth; ++i) keys += L"} ";
  return keys;
}

// Scripts under the test key: the prefix and suffix that every one shares.
std::wstring UnderTestKey(const std::wstring& body) {
  return L"HKCU\n{\n NoRemove Software\n {\n  NoRemove ZelAtlRegistrarTest\n  {\n" + body + L"\n  }\n }\n}\n";
}

constexpr wchar_t kServerScript[] =
    LR"(HKCR
{
	ZelAtlTest.Server.1 = s 'Server Class'
	{
		CLSID = s '{5E2B8A10-0000-4000-8000-00000000AB01}'
	}
	NoRemove CLSID
	{
		ForceRemove {5E2B8A10-0000-4000-8000-00000000AB01} = s 'Test Server'
		{
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'Implemented Categories'
			{
				{39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}
			}
			Settings
			{
				val Hidden = s '1'
				val Version = s '10'
			}
		}
	}
})";

constexpr wchar_t kServerClass[] = L"CLSID\\{5E2B8A10-0000-4000-8000-00000000AB01}";
constexpr wchar_t kQuotedKey[] = L"Software\\ZelAtlRegistrarTest\\It's here";
constexpr wchar_t kNumbersKey[] = L"Software\\ZelAtlRegistrarTest\\Numbers";

TEST_F(RegistrarTest, ScriptsWriteWhatTheySayAndUnregisteringRestoresTheRegistry) {
  ASSERT_EQ(registrar_.AddReplacement(L"Root", L"Software"), S_OK);
  ASSERT_EQ(registrar_.AddReplacement(L"what", L"done"), S_OK);
  const struct {
    const char* name;
    std::wstring script;
    std::vector<Expected> expected;
  } cases[] = {
      {"a server's registration",
       kServerScript,
       {{HKEY_CLASSES_ROOT, L"ZelAtlTest.Server.1", nullptr, REG_SZ, L"Server Class", 0},
        {HKEY_CLASSES_ROOT, L"ZelAtlTest.Server.1\\CLSID", nullptr, REG_SZ, L"{5E2B8A10-0000-4000-8000-00000000AB01}",
         0},
        {HKEY_CLASSES_ROOT, kServerClass, nullptr, REG_SZ, L"Test Server", 0},
        {HKEY_CLASSES_ROOT, L"CLSID\\{5E2B8A10-0000-4000-8000-00000000AB01}\\InprocServer32", nullptr, REG_SZ,
         kModulePath, 0},
        {HKEY_CLASSES_ROOT, L"CLSID\\{5E2B8A10-0000-4000-8000-00000000AB01}\\InprocServer32", L"ThreadingModel", REG_SZ,
         L"Apartment", 0},
        {HKEY_CLASSES_ROOT,
         L"CLSID\\{5E2B8A10-0000-4000-8000-00000000AB01}\\Implemented Categories\\"
         L"{39AD2B5C-7A29-11D6-8E0A-0010B541CAA8}",
         nullptr, REG_NONE, nullptr, 0},
        {HKEY_CLASSES_ROOT, L"CLSID\\{5E2B8A10-0000-4000-8000-00000000AB01}\\Settings", L"Version", REG_SZ, L"10", 0}}},
      {"quoted names and doubled quotes",
       UnderTestKey(L"'It''s here' = s 'a ''quoted'' value' { val 'Named Value' = s '' }"),
       {{HKEY_CURRENT_USER, kQuotedKey, nullptr, REG_SZ, L"a 'quoted' value", 0},
        {HKEY_CURRENT_USER, kQuotedKey, L"Named Value", REG_SZ, L"", 0}}},
      {"numbers",
       UnderTestKey(L"Numbers = d '7' { val Decimal = d '55' val Hex = d '0x1F' val Largest = d '4294967295' }"),
       {{HKEY_CURRENT_USER, kNumbersKey, nullptr, REG_DWORD, nullptr, 7},
        {HKEY_CURRENT_USER, kNumbersKey, L"Decimal", REG_DWORD, nullptr, 55},
        {HKEY_CURRENT_USER, kNumbersKey, L"Hex", REG_DWORD, nullptr, 0x1F},
        {HKEY_CURRENT_USER, kNumbersKey, L"Largest", REG_DWORD, nullptr, 0xFFFFFFFF}}},
      {"full root names and keywords in any case",
       L"HKEY_CURRENT_USER { noremove Software { NOREMOVE ZelAtlRegistrarTest { Case { VAL Mixed = S 'x' } } } }",
       {{HKEY_CURRENT_USER, L"Software\\ZelAtlRegistrarTest\\Case", L"Mixed", REG_SZ, L"x", 0}}},
      {"replacements, any case, and a percent sign",
       L"HKCU { NoRemove %ROOT% { NoRemove ZelAtlRegistrarTest { Replaced = s '100%% %What%' } } }",
       {{HKEY_CURRENT_USER, L"Software\\ZelAtlRegistrarTest\\Replaced", nullptr, REG_SZ, L"100% done", 0}}},
      {"nested keys with default values",
       UnderTestKey(L"A = s 'a' { B = s 'b' { C = s 'c' } }"),
       {{HKEY_CURRENT_USER, L"Software\\ZelAtlRegistrarTest\\A\\B\\C", nullptr, REG_SZ, L"c", 0},
        {HKEY_CURRENT_USER, L"Software\\ZelAtlRegistrarTest\\A", nullptr, REG_SZ, L"a", 0}}},
      {"a value of a root key",
       L"HKCU { val ZelAtlRegistrarTestValue = s 'root' }",
       {{HKEY_CURRENT_USER, L"", L"ZelAtlRegistrarTestValue", REG_SZ, L"root", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot();
    ASSERT_EQ(registrar_.StringRegister(c.script.c_str()), S_OK);
    for (const Expected& e : c.expected) EXPECT_TRUE(HasValue(e));
    ASSERT_EQ(registrar_.StringUnregister(c.script.c_str()), S_OK);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(RegistrarTest, ForceRemoveReplacesAKeyWithItsWholeSubtree) {
  CreateKey(L"Forced\\Old\\Deeper", L"Stale");
  const std::wstring script = UnderTestKey(L"ForceRemove Forced { val Fresh = s '1' }");
  ASSERT_EQ(registrar_.StringRegister(script.c_str()), S_OK);
  EXPECT_FALSE(Exists(L"\\Forced\\Old"));
  EXPECT_TRUE(HasValueNamed(L"\\Forced", L"Fresh"));
  ASSERT_EQ(registrar_.StringUnregister(script.c_str()), S_OK);
  EXPECT_FALSE(Exists(L"\\Forced"));
}

TEST_F(RegistrarTest, DeleteRemovesAKeyAtRegistrationAndWritesNothingOfItsBlock) {
  CreateKey(L"Obsolete\\Child");
  const std::wstring script = UnderTestKey(L"Delete Obsolete { Ignored = s 'x' } Kept = s 'y'");
  ASSERT_EQ(registrar_.StringRegister(script.c_str()), S_OK);
  EXPECT_FALSE(Exists(L"\\Obsolete"));
  EXPECT_TRUE(Exists(L"\\Kept"));
  ASSERT_EQ(registrar_.StringUnregister(script.c_str()), S_OK);
  EXPECT_FALSE(Exists(L"\\Kept"));
  EXPECT_FALSE(Exists(L"\\Obsolete"));
}

TEST_F(RegistrarTest, UnregisteringKeepsNoRemoveKeysAndKeysThatOthersShare) {
  const std::wstring script =
      UnderTestKey(L"val Ours = s '1'\nMine = s '2'\nPlain = s 'p' { Sub = s 's' }\nNoRemove Foreign { Child }");
  ASSERT_EQ(registrar_.StringRegister(script.c_str()), S_OK);
  CreateKey(L"Plain\\TheirChild");
  ASSERT_EQ(registrar_.StringUnregister(script.c_str()), S_OK);

  // The NoRemove keys stay, with what others keep in them; their vals and
  // the script's keys inside them go.
  EXPECT_TRUE(HasValueNamed(L"", L"Theirs"));
  EXPECT_FALSE(HasValueNamed(L"", L"Ours"));
  EXPECT_FALSE(Exists(L"\\Mine"));
  EXPECT_TRUE(Exists(L"\\Foreign"));
  EXPECT_FALSE(Exists(L"\\Foreign\\Child"));
  // A plain key that still has a subkey the script does not name stays.
  EXPECT_TRUE(Exists(L"\\Plain\\TheirChild"));
  EXPECT_FALSE(Exists(L"\\Plain\\Sub"));

  // Unregistering again finds nothing to remove.
  const auto before = Snapshot();
  EXPECT_EQ(registrar_.StringUnregister(script.c_str()), S_OK);
  EXPECT_EQ(Snapshot(), before);
}

// The comparisons above read only an outline of the registry: it must still
// show a key or value left in any place the scripts write to.
TEST_F(RegistrarTest, TheSnapshotShowsWhatAScriptCouldLeaveBehind) {
  const struct {
    const char* name;
    HKEY root;
    const wchar_t* key;
    const wchar_t* value;      // null: the key alone is left behind
    const wchar_t* removeKey;  // what the case removes again, when not only its value
  } places[] = {
      {"a key deep in the test's own key", HKEY_CURRENT_USER, L"Software\\ZelAtlRegistrarTest\\Deep\\Deeper", nullptr,
       L"Software\\ZelAtlRegistrarTest\\Deep"},
      {"a value of the test's own key", HKEY_CURRENT_USER, L"Software\\ZelAtlRegistrarTest", L"Left", nullptr},
      {"a value of the root", HKEY_CURRENT_USER, L"", L"ZelAtlRegistrarTestLeft", nullptr},
      {"a key of the root", HKEY_CURRENT_USER, L"ZelAtlRegistrarTestLeft", nullptr, L"ZelAtlRegistrarTestLeft"},
      {"a program id", HKEY_CLASSES_ROOT, L"ZelAtlTest.Left\\CLSID", nullptr, L"ZelAtlTest.Left"},
      {"a value deep in a class", HKEY_CLASSES_ROOT, L"CLSID\\{5E2B8A10-0000-4000-8000-00000000AB01}\\InprocServer32",
       L"ThreadingModel", L"CLSID\\{5E2B8A10-0000-4000-8000-00000000AB01}"},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    const auto before = Snapshot();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(place.root, place.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (place.value != nullptr) {
      const wchar_t text[] = L"left";
      RegSetValueExW(key, place.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    }
    EXPECT_NE(Snapshot(), before);
    if (place.value != nullptr) RegDeleteValueW(key, place.value);
    RegCloseKey(key);
    if (place.removeKey != nullptr) RegDeleteTreeW(place.root, place.removeKey);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(RegistrarTest, MalformedScriptsAreRefusedAndWriteNothing) {
  const struct {
    const char* name;
    std::wstring script;
  } cases[] = {
      {"unterminated quoted string", UnderTestKey(L"Key = s 'open")},
      {"block not closed", L"HKCU { NoRemove Software { Key = s 'x' }"},
      {"a '}' too many", UnderTestKey(L"Key }")},
      {"unknown root key", L"HKEY_NOWHERE { Key }"},
      {"root key without a block", L"HKCU"},
      {"a value without type", UnderTestKey(L"Key = 'x'")},
      {"an unknown value type", UnderTestKey(L"Key = x 'y'")},
      {"an unquoted value", UnderTestKey(L"Key = s value")},
      {"a number that is no number", UnderTestKey(L"Key = d 'abc'")},
      {"a number beyond 32 bits", UnderTestKey(L"Key = d '4294967296'")},
      {"an empty hexadecimal number", UnderTestKey(L"Key = d '0x'")},
      {"val without '='", UnderTestKey(L"val Name s 'x'")},
      {"val without name", UnderTestKey(L"val = s 'x'")},
      {"an empty key name", UnderTestKey(L"'' = s 'x'")},
      {"a flag without key", UnderTestKey(L"ForceRemove")},
      {"unterminated braced name", UnderTestKey(L"{39AD2B5C-7A29 }")},
      {"unknown replacement", UnderTestKey(L"Key = s '%NOPE%'")},
      {"unterminated replacement", UnderTestKey(L"Key = s '100%'")},
      {"blocks nested too deeply", UnderTestKey(Nested(100))},
      {"a valid root before a malformed one", UnderTestKey(L"Written = s 'no'") + L"HKCU { Key = s 'x' "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot();
    EXPECT_EQ(registrar_.StringRegister(c.script.c_str()), DISP_E_EXCEPTION);
    EXPECT_EQ(registrar_.StringUnregister(c.script.c_str()), DISP_E_EXCEPTION);
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_EQ(registrar_.StringRegister(nullptr), E_INVALIDARG);
}

TEST_F(RegistrarTest, ResourceScriptsAreReadAsUtf8) {
  const std::string script =
      "\xEF\xBB\xBFHKCU { NoRemove Software { NoRemove ZelAtlRegistrarTest { 'Gr\xC3\xB6\xC3\x9F"
      "e' = s '\xE2\x82\xAC' } } }";
  ASSERT_EQ(registrar_.ScriptUpdate(script.data(), script.size(), TRUE), S_OK);
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, std::wstring(kTestKey) + L"\\Gr\u00F6\u00DFe"), L"\u20AC");

  // A resource may end in null bytes; what follows them is not script.
  const std::string padded = script + std::string("\0\0garbage", 9);
  ASSERT_EQ(registrar_.ScriptUpdate(padded.data(), padded.size(), FALSE), S_OK);
  EXPECT_FALSE(Exists(L"\\Gr\u00F6\u00DFe"));

  const struct {
    const char* name;
    std::string bytes;
  } malformed[] = {
      {"a broken sequence", "HKCU { 'K\xC3\x28' }"},
      {"an overlong encoding", "HKCU { 'K\xC0\xAF' }"},
      {"a cut sequence", "HKCU { 'K' } \xE2\x82"},
      {"a surrogate", "HKCU { 'K\xED\xA0\x80' }"},
  };
  for (const auto& c : malformed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registrar_.ScriptUpdate(c.bytes.data(), c.bytes.size(), TRUE), DISP_E_EXCEPTION);
  }
}

}  // namespace
