// The COM runtime with the fixture module registered as an in-process
// server, as the add-in's registration script registers the add-in.

#include <ole2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "fixture_module.h"

namespace {

constexpr HRESULT kChangedMode = static_cast<HRESULT>(0x80010106);  // RPC_E_CHANGED_MODE
constexpr const wchar_t* kProgId = L"Zelwin.PlatformTests.Fixture.1";

// Characters of a GUID's braced text with its NUL; the SDK's CHARS_IN_GUID
// is defined only in strmif.h.
constexpr int kGuidChars = 39;

std::wstring GuidText(REFGUID guid) {
  wchar_t text[kGuidChars];
  EXPECT_EQ(StringFromGUID2(guid, text, kGuidChars), kGuidChars);
  return text;
}

void SetDefault(const std::wstring& path, const std::wstring& value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void SetNamed(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The fixture class registered in HKEY_CLASSES_ROOT for each test, in an
// apartment of the test's thread.
class ComRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    const std::wstring clsid = L"CLSID\\" + GuidText(kFixtureClsid);
    SetDefault(clsid, L"Zelwin fixture class");
    SetDefault(clsid + L"\\InprocServer32", ZELWIN_FIXTURE_PATH);
    SetNamed(clsid + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    SetDefault(clsid + L"\\ProgID", kProgId);
    SetDefault(std::wstring(kProgId) + L"\\CLSID", GuidText(kFixtureClsid));
  }

  void TearDown() override {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(kFixtureClsid)).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
};

TEST_F(ComRuntimeTest, CreatesARegisteredInProcessObject) {
  IFixtureValue* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFixtureValue),
                             reinterpret_cast<void**>(&object)),
            S_OK);
  LONG value = 0;
  EXPECT_EQ(object->GetValue(&value), S_OK);
  EXPECT_EQ(value, kFixtureValue);
  object->Release();
}

TEST_F(ComRuntimeTest, ClassObjectIsTheServersFactory) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(kFixtureClsid, CLSCTX_INPROC_SERVER, nullptr, __uuidof(IClassFactory),
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* object = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IUnknown), reinterpret_cast<void**>(&object)), S_OK);
  object->Release();
  factory->Release();
}

TEST_F(ComRuntimeTest, UnregisteredClassesAndInterfacesAreRefused) {
  const CLSID unknown = zel::GuidFromString("9B7E3A10-0000-4000-8000-00000000F00D");
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(
      CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown), reinterpret_cast<void**>(&object)),
      REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IClassFactory),
                             reinterpret_cast<void**>(&object)),
            E_NOINTERFACE);
}

TEST_F(ComRuntimeTest, ProgIdAndClassIdNameEachOther) {
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, kFixtureClsid);
  EXPECT_EQ(CLSIDFromProgID(L"Zelwin.PlatformTests.NoSuchClass", &clsid), CO_E_CLASSSTRING);

  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kFixtureClsid, &progId), S_OK);
  EXPECT_EQ(std::wstring(progId), kProgId);
  CoTaskMemFree(progId);
  EXPECT_EQ(ProgIDFromCLSID(zel::GuidFromString("9B7E3A10-0000-4000-8000-00000000F00D"), &progId), REGDB_E_CLASSNOTREG);
}

TEST_F(ComRuntimeTest, ServerStaysLoadedWhileItsObjectsLive) {
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown),
                             reinterpret_cast<void**>(&object)),
            S_OK);
  CoFreeUnusedLibraries();
  EXPECT_NE(GetModuleHandleW(ZELWIN_FIXTURE_PATH), nullptr);
  object->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleW(ZELWIN_FIXTURE_PATH), nullptr);
}

TEST_F(ComRuntimeTest, ApartmentsCountTheirEntriesAndKeepTheirModel) {
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), kChangedMode);
  CoUninitialize();  // the S_FALSE entry; SetUp's stays
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown),
                             reinterpret_cast<void**>(&object)),
            S_OK);
  object->Release();
}

TEST_F(ComRuntimeTest, AThreadOutsideEveryApartmentCannotCreateObjects) {
  HRESULT outside = S_OK;
  std::thread([&] {
    IUnknown* object = nullptr;
    outside = CoCreateInstance(kFixtureClsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown),
                               reinterpret_cast<void**>(&object));
  }).join();
  EXPECT_EQ(outside, CO_E_NOTINITIALIZED);
}

}  // namespace
