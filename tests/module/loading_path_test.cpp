// Corvael's whole loading path through the real add-in library: register,
// create the server by its class, activate, run a command, deactivate,
// unload and load again.
#include <gtest/gtest.h>

#include "registry_snapshot.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/addin_loader.h"
#include "sim/host/corvael.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"

namespace {

using sim::host::AddInLoader;
using sim::host::Corvael;

constexpr CLSID kServerClass = {0x02CCE528, 0xB046, 0x49BA, {0x96, 0xF9, 0xF6, 0xCD, 0xCF, 0x5F, 0x9B, 0x07}};

class LoadingPathTest : public ::testing::Test {
 protected:
  LoadingPathTest() {
    sim::host::InstallMessageBoxScript(boxes_);
    // Every Windows machine has these keys; registration adds below them.
    for (const wchar_t* key : {L"CLSID", L"Interface", L"TypeLib"}) {
      HKEY created = nullptr;
      RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr);
      RegCloseKey(created);
    }
  }
  ~LoadingPathTest() override {
    sim::host::RemoveMessageBoxScript();
    EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty()) << "an exception escaped the add-in";
    sim::host::ResetEscapedExceptionsForTesting();
  }

  // Load, register, find the class, create and activate the server.
  void StartAddIn(AddInLoader& loader) {
    ASSERT_EQ(loader.Load(ZELD_ADDIN_PATH), S_OK);
    ASSERT_EQ(loader.Register(), S_OK);
    ASSERT_EQ(loader.FindClass(), S_OK);
    ASSERT_TRUE(IsEqualCLSID(loader.AddInClass(), kServerClass));
    ASSERT_EQ(loader.CreateServer(), S_OK);
    ASSERT_EQ(loader.Activate(true), S_OK);
  }

  // Deactivate, release, and unload once the library allows it.
  void StopAddIn(AddInLoader& loader) {
    EXPECT_EQ(loader.Deactivate(), S_OK);
    EXPECT_EQ(loader.ReleaseServer(), S_OK);
    EXPECT_EQ(loader.CanUnloadNow(), S_OK);
    EXPECT_EQ(loader.Unload(), S_OK);
  }

  Corvael host_;
  sim::host::MessageBoxScript boxes_;
};

TEST_F(LoadingPathTest, RunsTwiceAndLeavesHostAndRegistryAsTheyWere) {
  const std::wstring registryBefore = RegistrySnapshot(HKEY_CLASSES_ROOT);
  const ULONG applicationRefs = host_.App().RefCountForTesting();
  const ULONG siteRefs = host_.SiteObject().RefCountForTesting();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first load" : "load after unload");
    AddInLoader loader(host_);
    StartAddIn(loader);
    EXPECT_GT(host_.SiteObject().RefCountForTesting(), siteRefs) << "the server holds the site while active";
    // The About command that activation made runs without a PDM connection
    // check: it shows its hint that the PDM has not started the add-in.
    const std::size_t boxes = boxes_.Shown().size();
    static_cast<void>(loader.ExecuteCommand(1));
    EXPECT_EQ(boxes_.Shown().size(), boxes + 1);
    StopAddIn(loader);
    EXPECT_EQ(host_.App().RefCountForTesting(), applicationRefs);
    EXPECT_EQ(host_.SiteObject().RefCountForTesting(), siteRefs);
    if (round == 1) {
      EXPECT_EQ(loader.Unregister(), S_OK);
    }
  }
  EXPECT_EQ(RegistrySnapshot(HKEY_CLASSES_ROOT), registryBefore);
}

TEST_F(LoadingPathTest, ServerIsRegisteredAsAHiddenCorvaelFifteenAddIn) {
  AddInLoader loader(host_);
  ASSERT_EQ(loader.Load(ZELD_ADDIN_PATH), S_OK);
  ASSERT_EQ(loader.Register(), S_OK);

  HKEY settings = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{02CCE528-B046-49BA-96F9-F6CDCF5F9B07}\\Settings", 0, KEY_READ,
                          &settings),
            ERROR_SUCCESS);
  struct Value {
    const wchar_t* name;
    const wchar_t* expected;
  };
  const Value values[] = {{L"Hidden", L"1"},
                          {L"LoadOnStartUp", L"0"},
                          {L"UserUnloadable", L"0"},
                          {L"Type", L"Standard"},
                          {L"SupportedSoftwareVersionEqualTo", L"15.."},
                          {L"Version", L"10"}};
  for (const Value& value : values) {
    wchar_t data[64] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(settings, value.name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS)
        << value.name;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(data, value.expected) << value.name;
  }
  RegCloseKey(settings);

  // The type library is registered under its locale, 0x409.
  HKEY library = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"TypeLib\\{B84DDCCA-9567-4811-897F-7A567ECBCE96}\\1.0\\409\\win64", 0,
                          KEY_READ, &library),
            ERROR_SUCCESS);
  RegCloseKey(library);
  EXPECT_EQ(loader.Unregister(), S_OK);
  EXPECT_EQ(loader.Unload(), S_OK);
}

TEST_F(LoadingPathTest, ActivateWithoutSiteIsRefused) {
  AddInLoader loader(host_);
  ASSERT_EQ(loader.Load(ZELD_ADDIN_PATH), S_OK);
  ASSERT_EQ(loader.Register(), S_OK);
  ASSERT_EQ(loader.FindClass(), S_OK);
  ASSERT_EQ(loader.CreateServer(), S_OK);
  const sim::host::Variant arguments[] = {sim::host::Variant::Object(nullptr), sim::host::Variant::Bool(true)};
  EXPECT_EQ(loader.Call(L"Activate(null site)", loader.Server(), 0x3001201, DISPATCH_METHOD, arguments, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(loader.ReleaseServer(), S_OK);
  EXPECT_EQ(loader.CanUnloadNow(), S_OK);
  EXPECT_EQ(loader.Unregister(), S_OK);
  EXPECT_EQ(loader.Unload(), S_OK);
}

}  // namespace
