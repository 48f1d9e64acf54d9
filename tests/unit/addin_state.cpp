#include "addin_state.h"

#include <gtest/gtest.h>

#include <new>

#include "components/ComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "core/base/SharedFlags.h"
#include "lifecycle/ComponentSiteLink.h"
#include "lifecycle/DialogHooks.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/IComponentManager.h"
#include "lifecycle/PlaceFromPDMState.h"
#include "lifecycle/base/PressButtonHook.h"
#include "pdm/KestranaApplication.h"
#include "pdm/ModalPrepWorker.h"
#include "pdm/wkstdde.h"
#include "transfer/PropertyManager.h"

namespace addintest {
namespace {

// Builds the global afresh where it stands, as the module built it at load:
// its destructor lets go of what it holds, its constructor gives the load
// state, and every pointer to it stays valid.
template <typename Global>
void Rebuild(Global& global) {
  global.~Global();
  new (&global) Global();
}

}  // namespace

void ResetAddInToLoadState() {
  CAddInCore::DeleteInstance();
  CSettings::DeleteInstanceForTesting();
  CMsgHandler::DeleteInstanceForTesting();
  CMsgHandler::SetClockForTesting(nullptr);
  theKestranaApp.ReleaseCallback();
  Rebuild(theKestranaApp);
  Rebuild(theDocumentInfoMap);
  Rebuild(theHostAppHelper);
  Rebuild(theComponentManager);
  Rebuild(theIComponentManager);
  GetPlaceFromPDMState()->Reset();
  Rebuild(thePropertyManager);
  Rebuild(theVaripieceManager);
  Rebuild(theVarigroupManager);
  if (g_hPressButtonHook != nullptr) UnhookWindowsHookEx(g_hPressButtonHook);
  g_hPressButtonHook = nullptr;
  g_bButtonPressed = 0;
  // Tests that hand in links of their own take the site link's away.
  Rebuild(theComponentSiteLink);
  g_bOpenDocFromQRT = 0;
  g_bResolveThroughPDM = 0;
  g_bSwitchedToPDMWithQuestion = 0;
  CFileDialogState::DeleteInstance();
  RemoveNewComponentDialogHook();
  RemoveSaveAsDialogHook();
  g_strForcedNewComponentName.Empty();
  g_strForcedNewComponentFolder.Empty();
  g_bNewComponentIsPart = 0;
  g_strForcedSaveFileName.Empty();
  g_strSaveDialogTitle.Empty();
  g_strVaripieceMemberFileName.Empty();
  ModalPrepWorker::SetThreadCreatorForTesting(nullptr);
  SetDdeThreadCreatorForTesting(nullptr);
}

}  // namespace addintest

namespace {

// Resets around each test, outside its fixture: before the fixture is built
// and after it is gone, so that neither a fixture that forgets a global nor
// a plain TEST can hand state to the next test.
class LoadStateListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { addintest::ResetAddInToLoadState(); }
  void OnTestEnd(const ::testing::TestInfo&) override { addintest::ResetAddInToLoadState(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new LoadStateListener);
  return RUN_ALL_TESTS();
}
