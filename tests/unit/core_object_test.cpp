// The core object's own state: text slots, update mode and lifetime.
#include <gtest/gtest.h>

#include <string>

#include "core/kernel/AddInCore.h"
#include "core/base/ProductTexts.h"

namespace {

// CAddInCore is one instance for the whole process, so TearDown deletes it after every test.
// Settings left by one test, such as an update mode of 15, would otherwise be what the next one
// starts with.
class CoreObjectTest : public ::testing::Test {
 protected:
  void TearDown() override { CAddInCore::DeleteInstance(); }
};

TEST_F(CoreObjectTest, IsCreatedOnFirstUseAndAgainAfterDeletion) {
  CAddInCore* first = CAddInCore::GetInstance();
  EXPECT_EQ(first, CAddInCore::GetInstance());
  CAddInCore::DeleteInstance();
  // Deletion has to null the static pointer as well, because GetInstance would otherwise hand out
  // the freed object instead of building a new one.
  EXPECT_EQ(CAddInCore::m_pInstance, nullptr);
  // The new object is recognised by its starting state and not by comparing addresses, since the
  // allocator may reuse the memory of the one just deleted.
  CAddInCore* fresh = CAddInCore::GetInstance();
  EXPECT_EQ(fresh->GetServer(), nullptr);
  EXPECT_EQ(fresh->IsInitialized(), 0);
  EXPECT_EQ(fresh->GetUpdateMode(), 3);
}

TEST_F(CoreObjectTest, TextSlotsStartAtTheirDefaults) {
  struct Case {
    int slot;
    const wchar_t* expected;
  };
  // The two CString copies must live as long as the table below, which holds only pointers into
  // their text.
  const CString title = g_strProductTitle;
  const CString notice = g_strNoticeLine;
  // Slots 0 to 2 carry text, while 3 and 9 are empty. 10 and -1 must also answer with an empty
  // text.
  const Case cases[] = {{0, title}, {1, L"Version"}, {2, notice}, {3, L""}, {9, L""}, {10, L""}, {-1, L""}};
  for (const Case& c : cases) {
    // The output starts as "stale" so that a GetString which returns early without writing to it
    // fails, even for the slots whose answer is empty.
    CString text = L"stale";
    CAddInCore::GetInstance()->GetString(text, c.slot);
    EXPECT_STREQ(static_cast<const wchar_t*>(text), c.expected) << "slot " << c.slot;
  }
}

TEST_F(CoreObjectTest, UpdateAllFlagSetsOrClearsBitFour) {
  struct Case {
    int mask;
    int on;
    int expected;
  };
  // Only the value 1 sets the bit, as in 3 | 4 = 7, while 0, 2 and -1 all clear it, as in 15 - 4 =
  // 11. Setting it twice changes nothing (7 stays 7). With 31 the bit worth 16 goes too: clearing
  // 4 alone would leave 27, but 11 is expected.
  const Case cases[] = {{3, 1, 7}, {15, 0, 11}, {15, 2, 11}, {15, -1, 11}, {31, 0, 11}, {7, 1, 7}, {0, 1, 4}};
  for (const Case& c : cases) {
    CAddInCore* core = CAddInCore::GetInstance();
    core->SetUpdateMode(c.mask);
    core->SetUpdateAllFlag(c.on);
    EXPECT_EQ(core->GetUpdateMode(), c.expected) << "mask " << c.mask << " on " << c.on;
  }
}

TEST_F(CoreObjectTest, ResetUpdateModeGoesBackToThree) {
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetUpdateMode(15);
  core->ResetUpdateMode();
  EXPECT_EQ(core->GetUpdateMode(), 3);
}

TEST_F(CoreObjectTest, WithoutServerTheHostAccessorsAnswerEmpty) {
  CAddInCore* core = CAddInCore::GetInstance();
  // The value 1 is no real object. It only makes the pointer non-null on entry, so nothing here
  // may call through it or release it.
  IDispatch* doc = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(core->GetApplication(), nullptr);
  EXPECT_EQ(core->GetActiveDocument(&doc), E_FAIL);
  EXPECT_EQ(core->GetActiveDocument(nullptr), E_FAIL);
  CComPtr<IDispatch> edit;
  EXPECT_EQ(core->GetActiveEditDocument(edit), E_FAIL);
  // An empty path counts as the active document even without a server, but a real path does not,
  // so callers can't read true as proof that a document is open.
  EXPECT_TRUE(core->IsActiveDocument(L""));
  EXPECT_FALSE(core->IsActiveDocument(L"C:\\Work\\Part.ipt"));
}

}  // namespace

namespace {

// The name goes in as a bare file name and comes back as the full path of the loaded module, so
// one argument is both input and output.
TEST(ModuleVersion, ReadsTheLoadedModulesFileVersionAndPath) {
  const HMODULE fixture = LoadLibraryW(ZELWIN_FIXTURE_PATH);
  ASSERT_NE(fixture, nullptr);
  const std::wstring fullPath = ZELWIN_FIXTURE_PATH;
  // Both separators are searched because the fixture path may use either. With none in it,
  // find_last_of gives npos, npos + 1 wraps to 0, and the whole string is the name.
  CString name = fullPath.substr(fullPath.find_last_of(L"/\\") + 1).c_str();
  CString version;
  CAddInCore::GetModuleVersion(version, name);
  EXPECT_STREQ(static_cast<const wchar_t*>(version), L"3.1.4.15");
  // The full path as the system names the loaded module (on Windows with
  // its drive and backslashes).
  wchar_t loadedPath[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(fixture, loadedPath, MAX_PATH), 0u);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(name)), loadedPath);
  // The module stays loaded until here because both lookups above need it in the process.
  FreeLibrary(fixture);
}

TEST(ModuleVersion, AModuleThatIsNotLoadedKeepsTheDefaultAndTheName) {
  CString name = L"NotLoaded.dll";
  CString version = L"stale";
  CAddInCore::GetModuleVersion(version, name);
  EXPECT_STREQ(static_cast<const wchar_t*>(version), L"1.0.0.0");
  EXPECT_STREQ(static_cast<const wchar_t*>(name), L"NotLoaded.dll");
}

}  // namespace
