// The loading path, run against a tiny fake add-in library: each step's
// answer, the trace that the runner prints, the references the server held,
// and an exception that escapes the add-in.
#include "sim/host/addin_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/host/addin_boundary.h"

namespace sim::host {
namespace {

class AddInLoaderTest : public testing::Test {
 protected:
  void SetUp() override { ResetEscapedExceptionsForTesting(); }
  void TearDown() override { ResetEscapedExceptionsForTesting(); }

  // Loads, registers and creates the server, as Corvael does on start-up.
  void Start() {
    ASSERT_EQ(S_OK, loader_.Load(SIM_FAKE_ADDIN_PATH));
    ASSERT_EQ(S_OK, loader_.Register());
    ASSERT_EQ(S_OK, loader_.FindClass());
    ASSERT_EQ(S_OK, loader_.CreateServer());
  }

  Corvael corvael_;
  AddInLoader loader_{corvael_};
};

TEST_F(AddInLoaderTest, RunsTheWholeLifeOfAnAddInAndTracesEachCall) {
  const ULONG applicationHeld = corvael_.App().RefCountForTesting();
  Start();
  EXPECT_EQ(S_OK, loader_.Activate(true));
  EXPECT_EQ(applicationHeld + 1, corvael_.App().RefCountForTesting());
  EXPECT_EQ(S_OK, loader_.ExecuteCommand(1));
  Ref<IDispatch> automation;
  EXPECT_EQ(S_OK, loader_.GetAutomation(&automation));
  EXPECT_TRUE(automation);
  automation.reset();
  EXPECT_EQ(S_OK, loader_.Deactivate());
  EXPECT_EQ(applicationHeld, corvael_.App().RefCountForTesting());
  EXPECT_EQ(S_OK, loader_.ReleaseServer());
  EXPECT_EQ(S_OK, loader_.CanUnloadNow());
  EXPECT_EQ(S_OK, loader_.Unload());
  EXPECT_EQ(S_OK, loader_.Unregister());

  CLSID clsid{};
  EXPECT_EQ(REGDB_E_CLASSNOTREG, FindAddInClass(15, 0, SIM_FAKE_ADDIN_PATH, &clsid));
  const std::vector<std::wstring> expected = {
      L"LoadLibraryW(SimFakeAddIn.DLL) -> S_OK",
      L"DllRegisterServer() -> S_OK",
      L"FindAddInClass(15.0) -> S_OK {6B1C3F0E-9A51-4C2E-8D7A-3E5F1B2C4D60}",
      L"DllGetClassObject({6B1C3F0E-9A51-4C2E-8D7A-3E5F1B2C4D60}, IID_IClassFactory) -> S_OK",
      L"IClassFactory::CreateInstance(null, IID_IDispatch) -> S_OK",
      L"Activate(site, FirstTime=True) -> S_OK",
      L"ExecuteCommand(1) -> S_OK",
      L"get_Automation() -> S_OK",
      L"Deactivate() -> S_OK",
      L"Release(server) -> 0",
      L"DllCanUnloadNow() -> S_OK",
      L"FreeLibrary() -> S_OK",
      L"LoadLibraryW(SimFakeAddIn.DLL) -> S_OK",
      L"DllUnregisterServer() -> S_OK",
      L"FreeLibrary() -> S_OK",
  };
  EXPECT_EQ(expected, loader_.Trace());
  EXPECT_TRUE(EscapedExceptionsForTesting().empty());
}

TEST_F(AddInLoaderTest, ExceptionEscapingTheAddInIsCaughtRecordedAndTraced) {
  Start();
  EXPECT_EQ(RPC_E_SERVERFAULT, loader_.ExecuteCommand(99));
  EXPECT_EQ(std::vector<std::wstring>{L"ExecuteCommand(99): command 99 failed"}, EscapedExceptionsForTesting());
  EXPECT_EQ(L"ExecuteCommand(99) -> 0x80010105 [exception escaped: ExecuteCommand(99): command 99 failed]",
            loader_.Trace().back());
  EXPECT_EQ(S_OK, loader_.ReleaseServer());
  EXPECT_EQ(S_OK, loader_.Unregister());
}

TEST_F(AddInLoaderTest, ClassIsNotFoundBeforeTheLibraryRegistered) {
  ASSERT_EQ(S_OK, loader_.Load(SIM_FAKE_ADDIN_PATH));
  EXPECT_EQ(REGDB_E_CLASSNOTREG, loader_.FindClass());
  EXPECT_EQ(L"FindAddInClass(15.0) -> 0x80040154", loader_.Trace().back());
}

TEST_F(AddInLoaderTest, ClassOfAnotherHostVersionIsNotLoaded) {
  corvael_.App().SetVersion(16, 0);
  ASSERT_EQ(S_OK, loader_.Load(SIM_FAKE_ADDIN_PATH));
  ASSERT_EQ(S_OK, loader_.Register());
  EXPECT_EQ(REGDB_E_CLASSNOTREG, loader_.FindClass());
  EXPECT_EQ(S_OK, loader_.Unregister());
}

TEST_F(AddInLoaderTest, LibraryStaysWhileTheServerIsHeld) {
  Start();
  EXPECT_EQ(S_FALSE, loader_.CanUnloadNow());
  EXPECT_EQ(E_UNEXPECTED, loader_.Unload());
  EXPECT_EQ(S_OK, loader_.ReleaseServer());
  EXPECT_EQ(S_OK, loader_.CanUnloadNow());
  EXPECT_EQ(S_OK, loader_.Unregister());
}

}  // namespace
}  // namespace sim::host
