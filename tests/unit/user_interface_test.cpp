// The add-in's place in the simulated Corvael: the environment popups and
// their submenus, the classic toolbar, the ribbon tabs and panels, the
// assembly context menu, the command states of each environment, About at
// activation, and what a second start finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "client_id_registration.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/ZELDRepresentationEvents.h"
#include "lifecycle/ZELDUserInterfaceEvents.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/dialog_script.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/message_box_script.h"
#include "ui/CommandTable.h"
#include "ui/EnvironmentTable.h"
#include "ui/CmdHandler.h"
#include "ui/base/CmdBase.h"

namespace {

namespace ids = sim::host::ids;
using sim::host::CommandBar;
using sim::host::CommandBarControl;
using sim::host::CommandBarControls;

// Also the prefix of the toolbar's submenu names, as in the toolbar's .VLX_Properties bar.
constexpr wchar_t kToolbarName[] = L"Velstrom2000ToolBarInternalName";
// The label used when the PDM has no text for crvt530.
constexpr wchar_t kTransferLabel[] = L"Transfer to Velstrom Professional";

// A control as the designer reads it: the command id (or a popup's label
// with its entries in brackets), "G " before one that begins a group.
std::wstring Describe(CommandBarControls& controls) {
  // Ids are joined with commas, so a group of command 7 after a submenu reads "G
  // Properties[4,5,6], G 7". Order, grouping and nesting can then be checked in one comparison.
  std::wstring text;
  for (std::size_t i = 0; i < controls.Count(); ++i) {
    auto* control = static_cast<CommandBarControl*>(controls.At(i));
    if (!text.empty()) text += L", ";
    if (control->BeginsGroup()) text += L"G ";
    if (CommandBar* popup = control->Popup()) {
      std::wstring inner;
      // The entries of a submenu are written without group marks and without spaces, so grouping
      // inside a submenu does not show in the text.
      for (const std::wstring& name : popup->Controls().Names()) {
        if (!inner.empty()) inner += L",";
        bool known = false;
        for (const ui::CommandEntry& entry : ui::CommandTable()) {
          // Some table entries have no internal name. They are passed over first, since comparing
          // a string with a null pointer is undefined.
          if (entry.internalName != nullptr && name == entry.internalName) {
            inner += std::to_wstring(entry.id);
            known = true;
          }
        }
        if (!known) inner += name;
      }
      text += popup->DisplayName() + L"[" + inner + L"]";
      continue;
    }
    bool known = false;
    for (const ui::CommandEntry& entry : ui::CommandTable()) {
      if (entry.internalName != nullptr && control->InternalName() == entry.internalName) {
        text += std::to_wstring(entry.id);
        known = true;
      }
    }
    // A control that is not in the command table appears under its internal name, which makes a
    // foreign entry visible in a failed comparison.
    if (!known) text += control->InternalName();
  }
  return text;
}

// Runs the server inside the simulated host. The helpers read buttons, menus and tabs from the
// host by name, but reach panels through the server's own slots, so most of them need an installed
// server.
class UserInterfaceTest : public addintest::HostedServerTest {
 protected:
  // Activated, connected to the PDM client and installed.
  void Install(bool ribbon = true, LONG majorVersion = 15) {
    // The order is fixed: activation gives the server its host and makes the popups and tabs, the
    // PDM client supplies the labels, and the installation then fills in the commands and panels.
    ASSERT_NO_FATAL_FAILURE(Activate(ribbon, majorVersion));
    ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
    ASSERT_EQ(m_server->InstallCommands(), S_OK);
  }

  CommandBar* EnvironmentPopup(const wchar_t* environment) {
    CommandBar& menuBar = m_host.App().EnvironmentList().FindEnvironment(environment)->MenuBar();
    // The control is named after its menu bar, for example
    // AMxAssemblyEnvironment.MenuBar.Velstrom. The result is null when the popup is missing, while
    // the environment itself has to exist.
    CommandBarControl* control = menuBar.Controls().FindControl(menuBar.InternalName() + L".Velstrom");
    return control != nullptr ? control->Popup() : nullptr;
  }
  sim::host::RibbonTab* Tab(const wchar_t* ribbon) {
    sim::host::Ribbon* found = m_host.App().FindRibbon(ribbon);
    // The tab's name begins with that of its ribbon, as in Part.VelstromRibbonTab. The ribbon has
    // to exist.
    return found->Tab(found->InternalName() + L".VelstromRibbonTab");
  }
  sim::host::ButtonDefinition* Button(int id) {
    return m_host.App().Definitions().FindButton(ui::CommandOf(id).internalName);
  }
  std::set<int> EnabledCommands() {
    std::set<int> enabled;
    for (const ui::CommandEntry& entry : ui::CommandTable()) {
      if (entry.internalName == nullptr) continue;
      sim::host::ButtonDefinition* button = Button(entry.id);
      // A command whose button the host does not have counts as not enabled.
      if (button != nullptr && button->Enabled()) enabled.insert(entry.id);
    }
    return enabled;
  }
  // Every add-in panel, tab and the host's own tabs to a known state.
  void SetAllPanels(bool visible) {
    for (int slot = 0; slot < ui::kRibbonPanelCount; ++slot) {
      IDispatch* panel = m_server->RibbonPanel(slot);
      // Slots without a panel are skipped here, unlike in VisiblePanels, which needs every slot
      // filled.
      if (panel != nullptr)
        static_cast<sim::host::DispatchObject*>(panel)->SetProperty(ids::kPanelVisible,
                                                                    sim::host::Variant::Bool(visible));
    }
  }
  void HideAllTabs() {
    // All tab slots have to be filled. Starting from hidden tabs, whatever is visible later was
    // shown by the update.
    for (int slot = 0; slot < ui::kRibbonTabCount; ++slot) {
      static_cast<sim::host::DispatchObject*>(m_server->RibbonTab(slot).p)
          ->SetProperty(ids::kRibbonTabVisible, sim::host::Variant::Bool(false));
    }
  }
  std::set<int> VisiblePanels() {
    std::set<int> visible;
    for (int slot = 0; slot < ui::kRibbonPanelCount; ++slot) {
      if (static_cast<sim::host::RibbonPanel*>(m_server->RibbonPanel(slot).p)->IsVisible()) visible.insert(slot);
    }
    return visible;
  }
  std::set<int> VisibleTabs() {
    std::set<int> visible;
    for (int slot = 0; slot < ui::kRibbonTabCount; ++slot) {
      if (static_cast<sim::host::RibbonTab*>(m_server->RibbonTab(slot).p)->IsVisible()) visible.insert(slot);
    }
    return visible;
  }
  // Enters an environment whose name the host reports as given (also in
  // another case than the host's own).
  void Enter(const wchar_t* reported) {
    // The test environment is made active first and then given the reported name, so the server
    // reads any spelling a case wants, including names the host has no environment for.
    m_host.App().SetActiveEnvironment(L"ZELDTestEnvironment");
    m_host.App().ActiveEnvironment()->SetProperty(ids::kEnvironmentInternalName, sim::host::Variant::String(reported));
  }
};

// --- Command states and ribbon by environment -------------------------------

const std::set<int> kPartStates = {4, 5, 6, 7, 8, 13, 16, 19, 22, 25, 26};
// Every command from 4 to 26 except 14, 15 and 17.
const std::set<int> kAssemblyStates = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26};
// The one set with command 14; it lacks 22 and 25, which the part, assembly and presentation sets
// have.
const std::set<int> kDrawingStates = {4, 5, 6, 7, 8, 12, 13, 14, 16, 19, 26};
// The same commands as in a part, but no panel set goes with them: a presentation switches its tab
// alone.
const std::set<int> kPresentationStates = {4, 5, 6, 7, 8, 13, 16, 19, 22, 25, 26};
// Commands 0 to 3 keep the state their buttons were made with.
const std::set<int> kUntouched = {0, 1, 2, 3};

// Takes the first set by value, so the constants stay as they are. An id in both sets appears
// once.
std::set<int> With(std::set<int> states, const std::set<int>& more) {
  states.insert(more.begin(), more.end());
  return states;
}

// Panels that come and go with the environment. The Others panels are in none of these sets,
// because a change of environment leaves their visibility as it was.
const std::set<int> kPartPanels = {ui::kFilePart, ui::kSynchronizePart, ui::kTransferPart};
const std::set<int> kAssemblyPanels = {ui::kFileAssembly, ui::kSynchronizeAssembly, ui::kTransferAssembly,
                                       ui::kReplaceAssembly, ui::kBomAssembly};
const std::set<int> kDrawingPanels = {ui::kFileDrawing, ui::kSynchronizeDrawing, ui::kTransferDrawing, ui::kBomDrawing};

// One environment name and what the update has to do with it. Two empty panel sets mean that no
// panel changes, whichever state the panels start in.
struct EnvironmentCase {
  const wchar_t* name;
  std::set<int> enabled;  // besides 0 to 3
  std::set<int> tabsShown;
  std::set<int> panelsShown;   // made visible from hidden
  std::set<int> panelsHidden;  // hidden from visible
};

// Names are matched without regard to letter case. A sketch environment keeps the tab of its
// document but hides that tab's panels, and an unlisted name falls back to the ZeroDoc tab with no
// command enabled. The commands and the tab are chosen separately: the stress analysis name has
// the part's commands under the ZeroDoc tab.
TEST_F(UserInterfaceTest, EachEnvironmentEnablesItsCommandsAndShowsItsTabAndPanels) {
  Install();
  const EnvironmentCase cases[] = {
      {L"PMxPartEnvironment", kPartStates, {ui::kTabPart}, kPartPanels, {}},
      {L"pmxpartsketchenvironment", kPartStates, {ui::kTabPart}, {}, kPartPanels},
      {L"PMxPartSketch3dEnvironment", {}, {ui::kTabPart}, {}, kPartPanels},
      {L"Stress Analysis Env's Internal Name", kPartStates, {ui::kTabZeroDoc}, {}, {}},
      {L"amxassemblyenvironment", kAssemblyStates, {ui::kTabAssembly}, kAssemblyPanels, {}},
      {L"AMxWeldmentEnvironment", kAssemblyStates, {ui::kTabAssembly}, kAssemblyPanels, {}},
      {L"Piping Run Environment", {}, {ui::kTabAssembly}, {}, kAssemblyPanels},
      {L"DLxDrawingEnvironment", kDrawingStates, {ui::kTabDrawing}, kDrawingPanels, {}},
      {L"DLxDrawingSketchEnvironment", {}, {ui::kTabDrawing}, {}, kDrawingPanels},
      {L"FEA Environment Internal Name", {}, {ui::kTabPart, ui::kTabAssembly}, {}, With(kPartPanels, kAssemblyPanels)},
      {L"DXxPresentationEnvironment", kPresentationStates, {ui::kTabPresentation}, {}, {}},
      {L"FWxMainFrameEnvironment", {}, {ui::kTabZeroDoc}, {}, {}},
      {L"SomeOtherEnvironment", {}, {ui::kTabZeroDoc}, {}, {}},
  };
  // The front tab is checked on this ribbon, because showing an add-in tab must not bring it
  // forward.
  sim::host::Ribbon* zeroDoc = m_host.App().FindRibbon(L"ZeroDoc");
  for (const EnvironmentCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    Enter(c.name);
    // Each environment is tried from visible and from hidden panels, since a panel told to take
    // the state it already has shows no change. For PMxPartEnvironment the first round changes
    // nothing and the second shows three panels; for its sketch environment it is the other way
    // round.
    for (const bool before : {true, false}) {
      HideAllTabs();
      SetAllPanels(before);
      EXPECT_EQ(m_server->UpdateCommandStates(), S_OK);
      // The button states carry over from the environment before, so equality also proves that
      // commands not in the set were switched off.
      EXPECT_EQ(EnabledCommands(), With(c.enabled, kUntouched));
      EXPECT_EQ(VisibleTabs(), c.tabsShown);
      std::set<int> changed;
      for (int slot = 0; slot < ui::kRibbonPanelCount; ++slot) {
        // A slot counts as changed when its visibility differs from the state SetAllPanels gave
        // it.
        if (VisiblePanels().count(slot) != (before ? 1u : 0u)) changed.insert(slot);
      }
      EXPECT_EQ(changed, before ? c.panelsHidden : c.panelsShown);
      EXPECT_TRUE(zeroDoc->Tab(L"id_GetStarted")->IsActive()) << "the designer's tab stays in front";
    }
  }
}

TEST_F(UserInterfaceTest, CommandsZeroToThreeKeepTheirStateAndSyncLocksIsNeverEnabled) {
  // Version 10 is the one whose menus contain command 17, and even there the update leaves its
  // button disabled.
  Install(true, 10);
  // Command 0 is switched off by hand first. The assembly environment enables more commands than
  // the others, so if the update touched command 0 it would be enabled again.
  ASSERT_EQ(m_server->CommandSlot(0)->SetEnabled(VARIANT_FALSE), S_OK);
  Enter(L"AMxAssemblyEnvironment");
  EXPECT_EQ(m_server->UpdateCommandStates(), S_OK);
  EXPECT_FALSE(Button(0)->Enabled());
  EXPECT_TRUE(Button(3)->Enabled());
  EXPECT_FALSE(Button(17)->Enabled()) << "reached through the automation interface only";
}

// In an assembly, commands 10, 11 and 18 copy the enabled state of the host's AssemblyReplaceCmd.
// When the host lacks that command they stay enabled; the classic interface then reports
// E_INVALIDARG, while the ribbon reports S_OK.
TEST_F(UserInterfaceTest, TheReplaceCommandsFollowTheHostsOwnReplaceCommandInAnAssembly) {
  struct Case {
    const char* name;
    bool ribbon;
    int hostState;  // 1 enabled, 0 disabled, -1 the host has no such command
    bool replaceEnabled;
    HRESULT expected;
  };
  const Case cases[] = {
      {"host replace on", false, 1, true, S_OK},
      {"host replace off", false, 0, false, S_OK},
      {"host replace missing, classic", false, -1, true, E_INVALIDARG},
      {"host replace missing, ribbon", true, -1, true, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::Corvael host;
    CComObject<CZELDAddInServer>* made = nullptr;
    CComObject<CZELDAddInServer>::CreateInstance(&made);
    // CreateInstance hands out an object with a reference count of zero; the smart pointer takes
    // the first reference and thereby owns it.
    CComPtr<CComObject<CZELDAddInServer>> server(made);
    host.App().SetRibbonInterface(c.ribbon);
    // Has to come after the style is chosen and before activation, so that the server takes up
    // this case's interface and not one remembered from the case before.
    theHostAppHelper.ResetInterfaceStyleForTesting();
    ASSERT_EQ(server->Activate(host.Site(), VARIANT_TRUE), S_OK);
    ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
    ASSERT_EQ(server->InstallCommands(), S_OK);
    sim::host::ButtonDefinition* replace = host.App().Definitions().FindButton(L"AssemblyReplaceCmd");
    if (c.hostState >= 0) {
      replace->SetProperty(ids::kDefinitionEnabled, sim::host::Variant::Bool(c.hostState == 1));
    } else {
      // Deleting through the dispatch interface removes the definition as a host call would, so
      // the server's later lookup finds nothing.
      EXPECT_EQ(sim::host::Invoke(replace, ids::kDefinitionDelete, DISPATCH_METHOD, {}), S_OK);
    }
    host.App().SetActiveEnvironment(L"AMxAssemblyEnvironment");
    EXPECT_EQ(server->UpdateCommandStates(), c.expected);
    for (const int id : {10, 11, 18}) {
      EXPECT_EQ(host.App().Definitions().FindButton(ui::CommandOf(id).internalName)->Enabled(), c.replaceEnabled) << id;
    }
    // Command 9 is enabled in an assembly whatever the host's replace command says.
    EXPECT_TRUE(host.App().Definitions().FindButton(ui::CommandOf(9).internalName)->Enabled());
    EXPECT_EQ(server->Deactivate(), S_OK);
    // The PDM connection is a global object that outlives this round's server, so it is released
    // before the next round connects again.
    theKestranaApp.ReleaseCallback();
  }
}

TEST_F(UserInterfaceTest, WithoutTheApplicationTheStatesAreNotTouched) {
  // Before activation the server has no host application to ask for an environment.
  EXPECT_EQ(m_server->UpdateCommandStates(), E_POINTER);
  Install();
  m_host.App().FailAlways(ids::kActiveEnvironment, E_ACCESSDENIED);
  // Command 9 is switched on as a witness. Had the update gone on with an unknown environment, it
  // would have been switched off.
  ASSERT_EQ(m_server->CommandSlot(9)->SetEnabled(VARIANT_TRUE), S_OK);
  EXPECT_EQ(m_server->UpdateCommandStates(), E_ACCESSDENIED);
  EXPECT_TRUE(Button(9)->Enabled());
}

// On the first entry the listed commands are taken out of the simulation environment, and the
// server remembers that this was done. The commands there get the assembly states.
TEST_F(UserInterfaceTest, TheCommandsLeaveTheSimulationEnvironmentOncePerServer) {
  Install();
  sim::host::Environment* simulation =
      m_host.App().EnvironmentList().FindEnvironment(ui::kDynamicSimulationEnvironment);
  m_host.App().SetActiveEnvironment(ui::kDynamicSimulationEnvironment);
  EXPECT_EQ(m_server->UpdateCommandStates(), S_OK);
  for (const int id : {0, 21, 8, 16, 4, 5, 6, 7, 13, 3, 2, 1}) {
    EXPECT_TRUE(simulation->IsRemoved(ui::CommandOf(id).internalName)) << id;
  }
  // Command 9 is not in the list and stays in the environment.
  EXPECT_FALSE(simulation->IsRemoved(ui::CommandOf(9).internalName));
  EXPECT_EQ(EnabledCommands(), With(kAssemblyStates, kUntouched)) << "the assembly states";

  // A second entry, also after another start of the same server, removes
  // nothing: the host is not asked again.
  m_host.App().SetActiveEnvironment(L"PMxPartEnvironment");
  EXPECT_EQ(m_server->Deactivate(), S_OK);
  Install();
  // Read after the second installation, which may ask for the environments itself. An unchanged
  // count after the update shows that the memory of the removal survives Deactivate.
  const int asked = m_host.App().UserInterfaceManager().CallCountForTesting(ids::kEnvironments);
  m_host.App().SetActiveEnvironment(ui::kDynamicSimulationEnvironment);
  EXPECT_EQ(m_server->UpdateCommandStates(), S_OK);
  EXPECT_EQ(m_host.App().UserInterfaceManager().CallCountForTesting(ids::kEnvironments), asked);
}

// --- Popups, submenus and toolbar -----------------------------------------

struct ContentsCase {
  const char* name;
  bool ribbon;
  // Decides whether command 17 is placed after command 7.
  LONG majorVersion;
};

// Runs the same expectations on ribbon and classic hosts of two versions. Popup and toolbar
// contents depend on the version but not on the interface style.
class PopupContentsTest : public UserInterfaceTest, public ::testing::WithParamInterface<ContentsCase> {};

TEST_P(PopupContentsTest, EachEnvironmentsPopupAndTheToolbarCarryTheirCommands) {
  const ContentsCase& c = GetParam();
  Install(c.ribbon, c.majorVersion);
  // With version 10 the run "G 7" becomes "G 7, 17"; with 11 it stays as it is.
  const std::wstring locks = c.majorVersion == 10 ? L", 17" : L"";
  const std::wstring transfer = std::wstring(L"G ") + kTransferLabel;
  // Part and presentation popups share this text. Their transfer submenu has command 13 alone,
  // while that of an assembly also has command 9.
  const std::wstring partLike =
      L"22, 0, G 8, 19, 16, G Properties[4,5,6], G 7" + locks + L", " + transfer + L"[13], G 3, 1, 2";
  // The main frame, where no document is open, gets just commands 0, 3, 1 and 2. Only the drawing
  // popup has command 14, and only the assembly popup has 10, 11, 18, 20 and 21.
  const std::map<std::wstring, std::wstring> expected = {
      {L"FWxMainFrameEnvironment", L"0, G 3, 1, 2"},
      {L"PMxPartEnvironment", partLike},
      {L"DXxPresentationEnvironment", partLike},
      {L"AMxAssemblyEnvironment", L"22, 0, G 21, 8, 19, 16, G Properties[4,5,6], G 7" + locks + L", " + transfer +
                                      L"[9,13], G 10, 11, 18, G 12, 20, G 3, 1, 2"},
      {L"DLxDrawingEnvironment",
       L"0, G 8, 19, 16, G Properties[4,5,6], G 7" + locks + L", " + transfer + L"[13], G 12, 14, G 3, 1, 2"},
  };
  for (const auto& [environment, contents] : expected) {
    SCOPED_TRACE(testing::PrintToString(environment));
    CommandBar* popup = EnvironmentPopup(environment.c_str());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->BarType(), 0xA902);
    EXPECT_EQ(popup->DisplayName(), L"Velstrom");
    EXPECT_EQ(Describe(popup->Controls()), contents);
  }
  // Where a popup has no submenu, its bar is not made at all, so none is left in the host without
  // a parent.
  EXPECT_EQ(m_host.App().Bars().FindBar(L"FWxMainFrameEnvironment.MenuBar.VLX_Properties"), nullptr);
  CommandBar* submenu = m_host.App().Bars().FindBar(L"AMxAssemblyEnvironment.MenuBar.VLX_Transfer");
  ASSERT_NE(submenu, nullptr);
  EXPECT_EQ(submenu->BarType(), 0xA905);

  // The toolbar is made on ribbon hosts too. It joins the assembly's commands with the drawing's
  // command 14.
  CommandBar* toolbar = m_host.App().Bars().FindBar(kToolbarName);
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(toolbar->BarType(), 0xA901);
  EXPECT_EQ(Describe(toolbar->Controls()), L"22, 0, G 21, 8, 19, 16, G Properties[4,5,6], G 7" + locks + L", " +
                                               transfer + L"[9,13], G 10, 11, 18, G 12, 14, 20, G 3, 1, 2");
  EXPECT_EQ(m_host.App().Bars().FindBar(std::wstring(kToolbarName) + L".VLX_Properties")->BarType(), 0xA904);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PopupContentsTest,
                         ::testing::Values(ContentsCase{"ribbon10", true, 10}, ContentsCase{"ribbon11", true, 11},
                                           ContentsCase{"classic10", false, 10}, ContentsCase{"classic11", false, 11}),
                         [](const ::testing::TestParamInfo<ContentsCase>& info) {
                           // The suffix appears in the test's name, where googletest accepts
                           // letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST_F(UserInterfaceTest, LabelsComeFromThePdmsMessagesWhenItHasThem) {
  // The answers have to be in place before Install, which is when the labels are read.
  m_pdm.answers[L"Utex crvt298"].text = L"Eigenschaften";
  m_pdm.answers[L"Utex crvt530"].text = L"Nach Kestrana";
  // A control named with the label, left beside the toolbar's popup, goes.
  CommandBar* toolbar = m_host.App().Bars().AddBar(L"Velstrom", kToolbarName, 0xA901);
  // This bar has the translated label in its internal name, whereas the add-in's own submenu is
  // named with the fixed suffix .VLX_Properties whatever the language.
  CommandBar* stray = m_host.App().Bars().AddBar(L"Stray", std::wstring(kToolbarName) + L".Eigenschaften", 0xA904);
  toolbar->Controls().AddPopup(stray);
  Install();
  EXPECT_EQ(toolbar->Controls().FindControl(stray->InternalName()), nullptr);
  EXPECT_EQ(Describe(EnvironmentPopup(L"DLxDrawingEnvironment")->Controls()),
            L"0, G 8, 19, 16, G Eigenschaften[4,5,6], G 7, G Nach Kestrana[13], G 12, 14, G 3, 1, 2");
}

// --- Activation -----------------------------------------------------------

TEST_F(UserInterfaceTest, ActivationPlacesAboutWithItsFixedTextsAndTheTabsWithoutPanels) {
  // Activation runs without the installation that follows it in Install, so the popups and tabs
  // exist before the commands do. The second round starts the same server again in the other
  // style.
  for (const bool ribbon : {true, false}) {
    SCOPED_TRACE(ribbon ? "ribbon" : "classic");
    Activate(ribbon);
    sim::host::ButtonDefinition* about = Button(1);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->DisplayName(), L"About");
    EXPECT_EQ(about->Tooltip(), L"About");
    EXPECT_EQ(about->Description(), L"Information Velstrom Professional Corvael Integration");
    EXPECT_EQ(m_server->CommandSlot(1)->m_pHandler->GetSmallIcon(), 307u);
    // Only the large icon depends on the interface style; the small one is the same in both.
    EXPECT_EQ(m_server->CommandSlot(1)->m_pHandler->GetLargeIcon(), ribbon ? 291u : 308u);
    for (int slot = 0; slot < ui::kPopupEnvironmentCount; ++slot) {
      // About is command 1 and the sole entry until the installation adds the others.
      EXPECT_EQ(Describe(EnvironmentPopup(ui::PopupEnvironment(slot))->Controls()), L"1");
    }
    for (const wchar_t* ribbonName : {L"ZeroDoc", L"Part", L"Presentation", L"Assembly", L"Drawing"}) {
      sim::host::RibbonTab* tab = Tab(ribbonName);
      // Nothing is claimed about tabs in the classic round, because the host still has those of
      // the ribbon round.
      if (!ribbon) continue;
      ASSERT_NE(tab, nullptr) << ribbonName;
      EXPECT_EQ(tab->Label(), L"Velstrom");
      EXPECT_TRUE(tab->IsVisible());
      EXPECT_EQ(tab->Panels().Count(), 0u);
    }
    EXPECT_EQ(m_server->Deactivate(), S_OK);
  }
  EXPECT_EQ(Tab(L"Part")->Panels().Count(), 0u);
}

TEST_F(UserInterfaceTest, AFailedAboutButtonStillLeavesEveryPopupAndTab) {
  // Opened before activation, so that the lines activation writes can be read back.
  pdmtest::LogLines log;
  // An earlier run's About that the host will not give up: the new button
  // cannot be made.
  sim::host::ButtonDefinition* stuck = m_host.App().Definitions().AddLeftover(L"ZELDAbout", L"About");
  // The old definition cannot be deleted and keeps its name occupied, so activation ends up
  // without an About button and has to go on without it.
  stuck->FailAlways(ids::kDefinitionDelete, E_ACCESSDENIED);
  Activate();
  for (int slot = 0; slot < ui::kPopupEnvironmentCount; ++slot) {
    EXPECT_NE(m_server->EnvironmentPopup(slot), nullptr) << slot;
  }
  for (int slot = 0; slot < ui::kRibbonTabCount; ++slot) EXPECT_NE(m_server->RibbonTab(slot), nullptr) << slot;
  const std::vector<std::wstring> lines = log.Read();
  // The failure is logged with the name of the environment, once for the assembly. The code in
  // brackets is E_POINTER, from placing a button that does not exist.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       L"ERROR: CZELDAddInServer::AddEnvironmentMenu(): About not placed in AMxAssemblyEnvironment "
                       L"(0x80004003)."),
            1);

  // Once the host lets the old button go, the installation fills the
  // popups that activation made.
  stuck->ClearFaults();
  ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  EXPECT_EQ(m_server->InstallCommands(), S_OK);
  // One filled panel slot shows that the installation got as far as the ribbon.
  EXPECT_NE(m_server->RibbonPanel(ui::kOthersZeroDoc), nullptr);
}

TEST_F(UserInterfaceTest, AMissingAssemblyMenuBarStopsTheLaterPopupsAndTheTabs) {
  m_host.App()
      .EnvironmentList()
      .FindEnvironment(L"AMxAssemblyEnvironment")
      ->FailAlways(ids::kEnvironmentMenuBar, E_FAIL);
  Activate();
  // Popups are made in slot order, and a failing menu bar ends the run there: slots 0 and 1 are
  // filled, slot 2 and those after it stay empty. A failed About button, by contrast, does not
  // stop the popups.
  EXPECT_NE(m_server->EnvironmentPopup(1), nullptr);
  for (int slot = 2; slot < ui::kPopupEnvironmentCount; ++slot) EXPECT_EQ(m_server->EnvironmentPopup(slot), nullptr);
  // The tabs come after the popups, so none is made.
  for (int slot = 0; slot < ui::kRibbonTabCount; ++slot) EXPECT_EQ(m_server->RibbonTab(slot), nullptr);
}

// --- Ribbon failures ------------------------------------------------------

TEST_F(UserInterfaceTest, APanelFailingHalfwayKeepsThePanelsBeforeIt) {
  // Activation makes the tabs and leaves the panels out, so CreateRibbonPanels can be called here
  // with chosen slots already filled.
  Activate();
  ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  // The assembly tab's first three panels are held already; its Replace
  // panel cannot be added.
  sim::host::RibbonTab* assembly = Tab(L"Assembly");
  // A filled slot is not added again, so the first panel the assembly tab is asked to add is
  // Replace, and the fault below hits exactly that one.
  for (const ui::RibbonPanelSlot slot : {ui::kFileAssembly, ui::kSynchronizeAssembly, ui::kTransferAssembly}) {
    m_server->RibbonPanel(slot) = assembly->Panels().AddPanel(L"Held", L"ZELDHeld");
  }
  assembly->Panels().FailAlways(ids::kAddRibbonPanel, E_OUTOFMEMORY);
  EXPECT_EQ(m_server->CreateRibbonPanels(), E_OUTOFMEMORY);
  for (int slot = 0; slot < ui::kRibbonPanelCount; ++slot) {
    // The empty slots are the failing Replace panel and those that come after it in the order of
    // creation, which include the four drawing panels. Whatever was made before the failure is
    // kept.
    const bool made = slot != ui::kReplaceAssembly && slot != ui::kBomAssembly && slot != ui::kBomDrawing &&
                      slot != ui::kOthersAssembly && slot != ui::kOthersDrawing && slot != ui::kFileDrawing &&
                      slot != ui::kSynchronizeDrawing && slot != ui::kTransferDrawing;
    EXPECT_EQ(m_server->RibbonPanel(slot) != nullptr, made) << slot;
  }
  // Asks the host as well as the slots: no panel was added to the drawing tab and then lost.
  EXPECT_EQ(Tab(L"Drawing")->Panels().Count(), 0u);

  // Once more: the held panels are shown again, none is added twice.
  assembly->Panels().ClearFaults();
  // Taken after the failed run, so that the second run can be seen to add nothing to a tab that
  // was finished.
  const std::size_t partPanels = Tab(L"Part")->Panels().Count();
  EXPECT_EQ(m_server->CreateRibbonPanels(), S_OK);
  EXPECT_EQ(Tab(L"Part")->Panels().Count(), partPanels);
  // The three panels held from the start, plus Replace, Bom and Others.
  EXPECT_EQ(assembly->Panels().Count(), 6u);
}

TEST_F(UserInterfaceTest, APanelWithoutItsTabEndsThePanelsAndATabFailureEndsTheTabs) {
  Activate();
  ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&m_pdm)), S_OK);
  // The first panel belongs on the ZeroDoc tab, so without that tab the run ends before any slot
  // is filled.
  m_server->RibbonTab(ui::kTabZeroDoc).Release();
  EXPECT_EQ(m_server->CreateRibbonPanels(), E_POINTER);
  for (int slot = 0; slot < ui::kRibbonPanelCount; ++slot) EXPECT_EQ(m_server->RibbonPanel(slot), nullptr);
  // With no tab every environment leaves the ribbon alone.
  for (int slot = 0; slot < ui::kRibbonTabCount; ++slot) m_server->RibbonTab(slot).Release();
  CComBSTR name(L"PMxPartEnvironment");
  // Missing tabs are no error when the ribbon is switched, but a missing environment name is.
  EXPECT_EQ(m_server->ShowRibbonForEnvironment(name), S_OK);
  EXPECT_EQ(m_server->ShowRibbonForEnvironment(nullptr), E_INVALIDARG);

  // The Presentation tab is neither found nor added.
  m_host.App().FindRibbon(L"Presentation")->Tabs().FailAlways(ids::kItem, E_FAIL);
  // A failed lookup alone would lead to a new tab being added, so the adding has to fail too
  // before the error comes out.
  m_host.App().FindRibbon(L"Presentation")->Tabs().FailAlways(ids::kAddRibbonTab, E_ACCESSDENIED);
  EXPECT_EQ(m_server->CreateRibbonTabs(), E_ACCESSDENIED);
  // The tabs are made in order, so Part is there again, while Presentation and the Assembly tab
  // after it are not.
  EXPECT_NE(m_server->RibbonTab(ui::kTabPart), nullptr);
  EXPECT_EQ(m_server->RibbonTab(ui::kTabPresentation), nullptr);
  EXPECT_EQ(m_server->RibbonTab(ui::kTabAssembly), nullptr);
}

TEST_F(UserInterfaceTest, WithoutAnActiveTabTheRibbonIsLeftAlone) {
  Install();
  sim::host::Ribbon* part = m_host.App().FindRibbon(L"Part");
  // With no tab in front on the Part ribbon, the update has no designer's tab to go back to and
  // leaves tabs and panels as they are.
  part->ActivateTab(nullptr);
  // Tabs hidden and panels visible is the opposite of what a part sketch environment sets, so any
  // change would show.
  HideAllTabs();
  SetAllPanels(true);
  CComBSTR name(L"PMxPartSketchEnvironment");
  EXPECT_EQ(m_server->ShowRibbonForEnvironment(name), S_OK);
  EXPECT_TRUE(VisibleTabs().empty());
  EXPECT_EQ(VisiblePanels().size(), static_cast<std::size_t>(ui::kRibbonPanelCount));
}

// --- Second start and leftovers ---------------------------------------------

TEST_F(UserInterfaceTest, ASecondStartAndAnEarlierRunsLeftoversAddNoSecondCopy) {
  // An earlier run left the Part tab under another label and the
  // assembly popup with About alone.
  m_host.App().FindRibbon(L"Part")->AddTab(L"Part.VelstromRibbonTab", L"Velstrom 2010");
  CommandBar& menuBar = m_host.App().EnvironmentList().FindEnvironment(L"AMxAssemblyEnvironment")->MenuBar();
  // Has the same name the server gives its popup, so the server has to find this bar and fill it
  // instead of adding another.
  CommandBar* earlier = m_host.App().Bars().AddBar(L"Velstrom", menuBar.InternalName() + L".Velstrom", 0xA902);
  menuBar.Controls().AddPopup(earlier);
  Install(true, 10);
  const std::wstring assemblyFirst = Describe(EnvironmentPopup(L"AMxAssemblyEnvironment")->Controls());
  // The counts after the first start are the measure for the second, which has to reuse the bars,
  // menu controls and tabs it finds.
  const std::size_t bars = m_host.App().Bars().Count();
  const std::size_t menuControls = menuBar.Controls().Count();
  const std::wstring toolbarFirst = Describe(m_host.App().Bars().FindBar(kToolbarName)->Controls());
  EXPECT_EQ(menuControls, 1u);
  // The same object and not just an equal name: the leftover popup was taken over.
  EXPECT_EQ(EnvironmentPopup(L"AMxAssemblyEnvironment"), earlier);
  // A tab that is found keeps its old label; the current one is given only to a new tab.
  EXPECT_EQ(Tab(L"Part")->Label(), L"Velstrom 2010");
  // A second add-in tab beside the leftover would make five.
  EXPECT_EQ(m_host.App().FindRibbon(L"Part")->Tabs().Count(), 4u);
  EXPECT_EQ(m_server->Deactivate(), S_OK);
  // Deactivation hides the toolbar and leaves it in the host, which is why the next start can find
  // it again.
  EXPECT_FALSE(m_host.App().Bars().FindBar(kToolbarName)->Property(ids::kCommandBarVisible).boolVal);

  Install(true, 10);
  EXPECT_EQ(m_host.App().Bars().Count(), bars);
  EXPECT_EQ(menuBar.Controls().Count(), menuControls);
  // The whole text is compared, so a doubled, missing or moved entry would show even with an equal
  // number of bars.
  EXPECT_EQ(Describe(m_host.App().Bars().FindBar(kToolbarName)->Controls()), toolbarFirst);
  for (const wchar_t* ribbon : {L"ZeroDoc", L"Part", L"Presentation", L"Assembly", L"Drawing"}) {
    EXPECT_EQ(m_host.App().FindRibbon(ribbon)->Tabs().Count(), 4u) << ribbon;
  }
  // A held panel is never looked up in the host: a new server makes new
  // panels on the found tabs.
  CommandBarControls& assembly = EnvironmentPopup(L"AMxAssemblyEnvironment")->Controls();
  std::vector<std::wstring> names = assembly.Names();
  // A set drops duplicates, so equal sizes mean that no command was placed twice in the popup.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(std::set<std::wstring>(names.begin(), names.end()).size()));
  EXPECT_EQ(names.back(), L"ZELDAbout") << "About moves to the end";
  EXPECT_EQ(assembly.Count(), EnvironmentPopup(L"AMxAssemblyEnvironment")->Controls().Count());
  EXPECT_NE(assemblyFirst, L"");
  CommandBar* transfer = m_host.App().Bars().FindBar(menuBar.InternalName() + L".VLX_Transfer");
  // Commands 9 and 13, still one of each after the second start.
  EXPECT_EQ(transfer->Controls().Count(), 2u);
}

// --- Context menu ---------------------------------------------------------

TEST_F(UserInterfaceTest, TheContextMenuGetsTheAddInPopupOnce) {
  Install();
  CommandBar* contextMenu = &m_host.App().ContextMenu();
  EXPECT_EQ(m_server->BuildContextMenu(contextMenu, 1), S_OK);
  // The second call finds the popup of the first, so one control remains and its group mark
  // follows the later argument.
  EXPECT_EQ(m_server->BuildContextMenu(contextMenu, 0), S_OK);
  ASSERT_EQ(contextMenu->Controls().Count(), 1u);
  CommandBarControl* popup = static_cast<CommandBarControl*>(contextMenu->Controls().At(0));
  EXPECT_FALSE(popup->BeginsGroup()) << "begin group 0";
  ASSERT_NE(popup->Popup(), nullptr);
  EXPECT_EQ(popup->Popup()->InternalName(), L"Velstrom.ContextMenuBarInternalName");
  EXPECT_EQ(popup->Popup()->BarType(), 0xA902);
  // The context menu has its own selection of nine commands, without submenus.
  EXPECT_EQ(Describe(popup->Popup()->Controls()), L"25, G 21, 8, 26, G 23, 24, G 10, 11, 18");
  EXPECT_EQ(m_server->BuildContextMenu(nullptr, 1), E_POINTER);

  // A lookup that answers S_FALSE is no find: a bar is added, which the
  // host refuses beside the one of that name.
  const int adds = m_host.App().Bars().CallCountForTesting(ids::kAddCommandBar);
  // S_FALSE is a success code, so a check for failure alone would take the empty answer for a
  // found bar.
  m_host.App().Bars().FailNextCalls(ids::kItem, 1, S_FALSE);
  EXPECT_EQ(m_server->BuildContextMenu(contextMenu, 1), E_INVALIDARG);
  EXPECT_EQ(m_host.App().Bars().CallCountForTesting(ids::kAddCommandBar), adds + 1);
  // The refused call leaves the existing popup with its nine entries.
  EXPECT_EQ(popup->Popup()->Controls().Count(), 9u);
}

// --- Environment and representation events --------------------------------

TEST_F(UserInterfaceTest, AnEnvironmentChangeRefreshesTheStatesAndWarnsInTheMouldEnvironment) {
  Install();
  // With the event sinks installed, changing the environment in the host is enough; the test does
  // not call UpdateCommandStates itself.
  ASSERT_EQ(m_server->InstallEventSinks(), S_OK);
  m_host.App().SetActiveEnvironment(L"DLxDrawingEnvironment");
  EXPECT_EQ(EnabledCommands(), With(kDrawingStates, kUntouched)) << "the host's change event";

  struct Case {
    const char* name;
    const wchar_t* answer;  // of "DisableODRMsg", null: none
    std::size_t boxes;
  };
  for (const Case c : {Case{"disabled", L"1", 0}, Case{"missing", nullptr, 1}}) {
    SCOPED_TRACE(c.name);
    // The answer of the round before is still stored and would also silence the warning in the
    // missing case.
    m_pdm.answers.erase(L"Prep #(INI:Corvael:DisableODRMsg)");
    if (c.answer != nullptr) m_pdm.answers[L"Prep #(INI:Corvael:DisableODRMsg)"].text = c.answer;
    m_pdm.answers[L"Utex CRVT750"].text = L"The mould environment is not supported.";
    const std::size_t boxes = m_boxes.Shown().size();
    // Leaving for another environment first makes the next step a real change in both rounds. The
    // box count is taken before it, so this change must not show a box either.
    m_host.App().SetActiveEnvironment(L"FWxMainFrameEnvironment");
    m_host.App().SetActiveEnvironment(L"MoldEnvironment");
    EXPECT_EQ(m_boxes.Shown().size(), boxes + c.boxes);
    EXPECT_TRUE(EnabledCommands() == kUntouched) << "an unknown environment disables the table";
  }
  EXPECT_EQ(m_boxes.Shown().back().text, L"The mould environment is not supported.");
}

TEST_F(UserInterfaceTest, TheChangeHandlersActOnlyAfterTheChange) {
  // The event sinks are not installed, so a refresh can come only from the direct calls below.
  Install();
  Enter(L"DLxDrawingEnvironment");
  CComObject<CZELDUserInterfaceEvents>* environmentSink = nullptr;
  CComObject<CZELDUserInterfaceEvents>::CreateInstance(&environmentSink);
  // A new ATL object starts with a reference count of zero. The holder keeps the sink alive for
  // the calls and frees it at the end of the test.
  CComPtr<IUnknown> holdEnvironment(environmentSink->GetUnknown());
  CComObject<CZELDRepresentationEvents>* representationSink = nullptr;
  CComObject<CZELDRepresentationEvents>::CreateInstance(&representationSink);
  CComPtr<IUnknown> holdRepresentation(representationSink->GetUnknown());
  IDispatch* environment = m_host.App().ActiveEnvironment();
  // Preset to a recognizable number, so that a handler writing its own handling code would be
  // noticed.
  LONG code = 514;

  struct Case {
    const char* name;
    // Wrapping the calls lets one table cover two handlers with different arguments.
    std::function<HRESULT()> call;
    bool refreshed;
  };
  IDispatch* document = environment;  // any object stands for the document
  const Case cases[] = {
      {"environment before",
       [&] { return environmentSink->OnEnvironmentChange(environment, 0xC701, 4097, nullptr, &code); }, false},
      {"environment state terminated",
       [&] { return environmentSink->OnEnvironmentChange(environment, 0xC702, 4098, nullptr, &code); }, false},
      {"environment resumed",
       [&] { return environmentSink->OnEnvironmentChange(environment, 0xC703, 4098, nullptr, &code); }, true},
      {"representation without object",
       [&] { return representationSink->OnRepresentationChange(nullptr, nullptr, 4098, nullptr, &code); }, false},
      {"representation before",
       [&] { return representationSink->OnRepresentationChange(document, nullptr, 4097, nullptr, &code); }, false},
      {"representation after",
       [&] { return representationSink->OnRepresentationChange(document, nullptr, 4098, nullptr, &code); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Command 14 is enabled in a drawing, which is the active environment here. Switched off
    // before each call, it comes back on exactly when the handler refreshed the states.
    ASSERT_EQ(m_server->CommandSlot(14)->SetEnabled(VARIANT_FALSE), S_OK);
    EXPECT_EQ(c.call(), S_OK);
    EXPECT_EQ(Button(14)->Enabled(), c.refreshed);
    EXPECT_EQ(code, 514) << "the handling code is not written";
  }
  // The pointer for the handling code is required, although nothing is written to it.
  EXPECT_EQ(environmentSink->OnEnvironmentChange(environment, 0xC701, 4098, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(representationSink->OnRepresentationChange(document, nullptr, 4098, nullptr, nullptr), E_POINTER);
}

// --- What the host holds after deactivation ---------------------------------

TEST_F(UserInterfaceTest, DeactivationLetsGoOfEveryHostObjectItHeld) {
  sim::host::Application& app = m_host.App();
  // Counts from before the installation. After Deactivate they have to be back at these numbers,
  // or the server still holds one of the host's collections.
  const ULONG bars = app.Bars().RefCountForTesting();
  const ULONG environments = app.EnvironmentList().RefCountForTesting();
  const ULONG ribbons = app.Ribbons().RefCountForTesting();
  const ULONG userInterface = app.UserInterfaceManager().RefCountForTesting();
  Install();
  CommandBar* toolbar = app.Bars().FindBar(kToolbarName);
  CommandBar* popup = EnvironmentPopup(L"AMxAssemblyEnvironment");
  sim::host::RibbonTab* tab = Tab(L"Assembly");
  // A plain pointer, so the test adds no reference of its own to the count. The host's tab keeps
  // the panel alive after the server lets go.
  auto* panel = static_cast<sim::host::DispatchObject*>(m_server->RibbonPanel(ui::kBomAssembly).p);
  // Taken while the server is installed. Exactly one less after Deactivate means that the server
  // held one reference and gave it back once.
  const ULONG toolbarHeld = toolbar->RefCountForTesting();
  const ULONG popupHeld = popup->Controls().RefCountForTesting();
  const ULONG tabHeld = tab->RefCountForTesting();
  const ULONG panelHeld = panel->RefCountForTesting();
  EXPECT_EQ(m_server->Deactivate(), S_OK);
  EXPECT_EQ(toolbar->RefCountForTesting(), toolbarHeld - 1);
  EXPECT_EQ(popup->Controls().RefCountForTesting(), popupHeld - 1);
  EXPECT_EQ(tab->RefCountForTesting(), tabHeld - 1);
  EXPECT_EQ(panel->RefCountForTesting(), panelHeld - 1);
  EXPECT_EQ(app.Bars().RefCountForTesting(), bars);
  EXPECT_EQ(app.EnvironmentList().RefCountForTesting(), environments);
  EXPECT_EQ(app.Ribbons().RefCountForTesting(), ribbons);
  EXPECT_EQ(app.UserInterfaceManager().RefCountForTesting(), userInterface);

  // The server object's end makes no host call: the toolbar's flag stays.
  toolbar->SetProperty(ids::kCommandBarVisible, sim::host::Variant::Bool(true));
  Install();
  // The PDM connection and the CAddInCore instance are ended first, so that what follows is the
  // end of the server object alone, without a Deactivate before it.
  theKestranaApp.ReleaseCallback();
  CAddInCore::DeleteInstance();
  // The second installation may set the property itself, so the count is read just before the
  // release.
  const int puts = toolbar->CallCountForTesting(ids::kCommandBarVisible);
  m_server.Release();
  EXPECT_EQ(toolbar->CallCountForTesting(ids::kCommandBarVisible), puts);
  // The reference is given back without Deactivate too; only the call that would hide the toolbar
  // is left out.
  EXPECT_EQ(toolbar->RefCountForTesting(), toolbarHeld - 1);
}

}  // namespace
