// The module state of the MFC subset: AFX_MANAGE_STATE switches it per
// thread and restores it, the application object registers itself, and the
// unload answer follows the lock count.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <thread>

#include "zel/module_resources.h"

namespace {

TEST(ModuleStateTest, ManageStateSwitchesForTheThreadAndRestores) {
  AFX_MODULE_STATE* own = AfxGetStaticModuleState();
  AFX_MODULE_STATE other{};
  ASSERT_EQ(AfxGetModuleState(), own);
  {
    AFX_MANAGE_STATE(&other);
    EXPECT_EQ(AfxGetModuleState(), &other);
    {
      AFX_MANAGE_STATE(own);
      EXPECT_EQ(AfxGetModuleState(), own);
    }
    EXPECT_EQ(AfxGetModuleState(), &other);
    std::thread([own] { EXPECT_EQ(AfxGetModuleState(), own) << "another thread keeps its own"; }).join();
  }
  EXPECT_EQ(AfxGetModuleState(), own);
}

TEST(ModuleStateTest, ApplicationRegistersItselfUntilDestroyed) {
  ASSERT_EQ(AfxGetApp(), nullptr);
  {
    CWinApp app(L"Name");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(app.m_pszAppName, L"Name");
    EXPECT_EQ(app.m_hInstance, nullptr) << "DllMain sets it";
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxGetInstanceHandle(), zel::ThisModule()) << "before DllMain: the module's own handle";
  EXPECT_EQ(AfxGetResourceHandle(), zel::ThisModule());
}

TEST(ModuleStateTest, CanUnloadOnlyWithoutLocks) {
  EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
  AfxOleLockApp();
  AfxOleLockApp();
  AfxOleUnlockApp();
  EXPECT_EQ(AfxDllCanUnloadNow(), S_FALSE);
  AfxOleUnlockApp();
  EXPECT_EQ(AfxDllCanUnloadNow(), S_OK);
}

}  // namespace
