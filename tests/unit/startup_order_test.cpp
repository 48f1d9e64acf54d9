// The module's globals are built in one fixed order and destroyed in
// reverse, and only the product information exists right after load.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/base/MsgHandler.h"
#include "core/base/ProductInfo.h"
#include "core/base/ProductTexts.h"
#include "core/kernel/Settings.h"
#include "core/base/StartupOrder.h"

namespace {

std::vector<std::string> BuiltGlobals() {
  std::size_t count = 0;
  const startup::OrderEvent* events = startup::RecordedEvents(count);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    if (events[i].built) names.emplace_back(events[i].name);
  }
  return names;
}

// The module's globals in their order of construction; the rows that later
// parts of the add-in bring join here in their places.
constexpr const char* kGlobalsInOrder[] = {"theApp",
                                           "CProductInfo::m_Destroyer",
                                           "g_strProductTitle, g_strNoticeLine",
                                           "theComponentManager",
                                           "theDocumentInfoMap",
                                           "g_bOpenDocFromQRT, g_bSwitchedToPDMWithQuestion",
                                           "theIComponentManager",
                                           "CSettings::m_Destroyer",
                                           "theAttributeHelper",
                                           "theCABComponentManager",
                                           "theKestranaApp",
                                           "theCustomComponentManager",
                                           "theSecondaryDocumentHelper",
                                           "theFRMComponentManager",
                                           "theFUNComponentManager",
                                           "theVarigroupManager",
                                           "theHostAppHelper",
                                           "theVaripieceManager",
                                           "CMsgHandler::m_Destroyer",
                                           "thePIPComponentManager",
                                           "thePropertyManager",
                                           "theStdPartManager",
                                           "theKestranaObject",
                                           "theAutomationObject",
                                           "file-dialog names"};
constexpr std::size_t kGlobals = std::size(kGlobalsInOrder);

TEST(StartupOrder, GlobalsAreBuiltInTheModulesOrder) {
  EXPECT_EQ(BuiltGlobals(), std::vector<std::string>(std::begin(kGlobalsInOrder), std::end(kGlobalsInOrder)));
}

// Runs after main has returned, when the globals are gone: it reads only the
// recorded events and the constant table, and ends the program with a
// failure when the order is wrong.
void CheckUnloadOrder(const startup::OrderEvent* events, std::size_t count) {
  std::size_t destroyed = 0;
  bool inOrder = count == 2 * kGlobals;
  for (std::size_t i = 0; i < count && inOrder; ++i) {
    if (events[i].built) continue;
    inOrder = std::strcmp(events[i].name, kGlobalsInOrder[kGlobals - 1 - destroyed]) == 0;
    ++destroyed;
  }
  if (inOrder && destroyed == kGlobals) return;
  std::fputs("startup_order_test: the globals were not destroyed in reverse order of construction:\n", stderr);
  for (std::size_t i = 0; i < count; ++i) std::fprintf(stderr, "  %c%s\n", events[i].built ? '+' : '-', events[i].name);
  std::fflush(stderr);
  std::_Exit(1);
}

TEST(StartupOrder, GlobalsAreDestroyedInReverseOrderAtUnload) {
  std::size_t count = 0;
  const startup::OrderEvent* events = startup::RecordedEvents(count);
  for (std::size_t i = 0; i < count; ++i) EXPECT_TRUE(events[i].built) << events[i].name << " is gone already";
  // The destructions happen when the program ends; the check runs after the
  // last of them.
  startup::SetUnloadCheck(&CheckUnloadOrder);
}

// The singletons as they stand after load, before any test has used one.
struct StateAfterLoad : ::testing::Environment {
  void SetUp() override {
    productInfo = CProductInfo::m_pInstance != nullptr;
    core = CAddInCore::m_pInstance != nullptr;
    msgHandler = CMsgHandler::m_TheMsgHandler != nullptr;
    settings = CSettings::m_pInstance != nullptr;
  }
  static inline bool productInfo = false;
  static inline bool core = true;
  static inline bool msgHandler = true;
  static inline bool settings = true;
};
const auto* const g_stateAfterLoad = ::testing::AddGlobalTestEnvironment(new StateAfterLoad);

TEST(StartupOrder, OnlyTheProductInformationExistsAfterLoad) {
  EXPECT_TRUE(StateAfterLoad::productInfo);
  EXPECT_FALSE(StateAfterLoad::core);
  EXPECT_FALSE(StateAfterLoad::msgHandler);
  EXPECT_FALSE(StateAfterLoad::settings);
}

TEST(ProductInfo, TitlesAreBuiltFromTheFullProductName) {
  EXPECT_STREQ(static_cast<const wchar_t*>(g_strProductTitle),
               L"Corvael Integration (in Brovane Velstrom Professional 2005)");
  EXPECT_NE(g_strNoticeLine.Find(L"Brovane Velstrom Professional"), -1);
}

TEST(ProductInfo, IsOneObjectWhoseTextsAreCopies) {
  CProductInfo* info = CProductInfo::GetInstance();
  EXPECT_EQ(info, CProductInfo::GetInstance());
  CString word;
  info->GetProductWord(word);
  word += L" changed";
  CString again;
  info->GetProductWord(again);
  EXPECT_STREQ(static_cast<const wchar_t*>(again), L"Velstrom");
  CString name;
  info->GetProductName(name);
  EXPECT_STREQ(static_cast<const wchar_t*>(name), L"Velstrom Professional");
}

}  // namespace
