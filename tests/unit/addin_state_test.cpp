// The reset that every test of this program runs before and after itself:
// whatever a test leaves in the add-in's globals, the next one starts from
// the module's load state.
#include <gtest/gtest.h>

#include "addin_state.h"
#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "core/base/SharedFlags.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"

namespace {

// Puts the globals into a used state, calls the reset once and then checks each result from
// outside: instance pointers, flags, and the reference counts of the objects that the globals
// held.
TEST(AddInStateTest, ResetReturnsEveryGlobalToItsLoadState) {
  sim::host::Corvael host;
  // The lambda returns the count from before the map's record took its reference. With a count of
  // n, the record makes it n + 1, and the reset must bring it back to n.
  const ULONG documentReferences = [&] {
    sim::host::Document* part = host.User().NewDocument(sim::host::DocumentType::kPart);
    const ULONG before = part->RefCountForTesting();
    theDocumentInfoMap[static_cast<IDispatch*>(part)].SetFileName(L"C:\\work\\part.qpt");
    EXPECT_EQ(part->RefCountForTesting(), before + 1);
    return before;
  }();
  pdmtest::FakeCallback callback;
  ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&callback)), S_OK);
  CAddInCore::GetInstance();
  CSettings::GetInstance();
  CMsgHandler::TheMsgHandler();
  theHostAppHelper.m_nMajorVersion = 16;
  g_bOpenDocFromQRT = 1;
  g_bResolveThroughPDM = 1;
  g_bSwitchedToPDMWithQuestion = 1;

  addintest::ResetAddInToLoadState();

  // The pointers are read directly, since GetInstance would make a new object and hide whether the
  // old one went.
  EXPECT_EQ(CAddInCore::m_pInstance, nullptr);
  EXPECT_EQ(CSettings::m_pInstance, nullptr);
  EXPECT_FALSE(theKestranaApp.HasCallback());
  EXPECT_EQ(callback.References(), 0u) << "the gateway let go of the callback";
  EXPECT_TRUE(theDocumentInfoMap.empty());
  // The document still belongs to the host, so it can be fetched again and its count compared
  // after the record is gone.
  EXPECT_EQ(static_cast<sim::host::Document*>(host.App().Documents().At(0))->RefCountForTesting(), documentReferences)
      << "the record's reference went";
  // Compared with a freshly built helper, so the test does not fix what the initial version number
  // is.
  EXPECT_EQ(theHostAppHelper.m_nMajorVersion, CHostAppHelper().m_nMajorVersion);
  EXPECT_EQ(g_bOpenDocFromQRT, 0);
  EXPECT_EQ(g_bResolveThroughPDM, 0);
  EXPECT_EQ(g_bSwitchedToPDMWithQuestion, 0);
}

}  // namespace
