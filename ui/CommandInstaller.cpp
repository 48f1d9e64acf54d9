// The add-in server's installation of the command objects and their
// buttons, and the buttons' places on the ribbon panels.
#include <afxstr.h>

#include "core/kernel/HostAppHelper.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/ProductInfo.h"
#include "ui/base/CmdBase.h"
#include "ui/CommandTable.h"
#include "ui/EnvironmentTable.h"
#include "ui/ServerInstallers.h"
#include "zel/result.h"

static_assert(ui::kCommandCount == CServerInstallers::kCommandCount, "one slot per command of the table");
static_assert(ui::kRibbonPanelCount == CServerInstallers::kRibbonPanelCount, "one panel reference per panel slot");

namespace {

// The order in which the objects are made, then their buttons. Command 17
// (only at host version 10) is made among the objects and gets the first
// button; command 15 has no button.
constexpr int kObjectOrder[] = {20, 0,  2,  1,  3,  4,  23, 5,  6,  24, 7,  22, 21, 8,
                                9,  10, 11, 12, 13, 14, 16, 15, 17, 18, 19, 25, 26};
constexpr int kSyncLocksCommand = 17;
constexpr int kButtonOrder[] = {20, 0, 2,  1,  3,  4, 23, 5,  6,  24, 7,  22, 25,
                                21, 8, 16, 26, 19, 9, 13, 10, 11, 18, 12, 14};
constexpr int kSyncLocksHostVersion = 10;

bool HasSyncLocks() { return theHostAppHelper.m_nMajorVersion == kSyncLocksHostVersion; }

}  // namespace

HRESULT CServerInstallers::InstallCommands() {
  CString productName;
  CProductInfo::GetInstance()->GetProductName(productName);
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kInfo, L"CZELDAddInServer::InstallCommands(): Create %s menus.",
                                           static_cast<const wchar_t*>(productName));

  // Every object exists before the first button is made: a failing button
  // must leave every command reachable through the automation interface.
  for (const int id : kObjectOrder) {
    if (id == kSyncLocksCommand && !HasSyncLocks()) continue;
    // The About command made at activation is replaced.
    CommandSlot(id).reset(ui::MakeCommand(id));
  }

  const BOOL ribbon = theHostAppHelper.IsRibbonInterface();
  const auto makeButton = [this, ribbon](int id) {
    const ui::CommandEntry& entry = ui::CommandOf(id);
    CComBSTR internalName(entry.internalName);
    return CommandSlot(id)->CreateButton(this, static_cast<UINT>(id), internalName, entry.nameMessage,
                                         entry.tooltipMessage, entry.descriptionMessage, entry.smallIcon,
                                         ribbon ? entry.largeRibbonIcon : entry.largeClassicIcon, entry.type);
  };
  if (HasSyncLocks()) RETURN_IF_FAILED(makeButton(kSyncLocksCommand));
  for (const int id : kButtonOrder) RETURN_IF_FAILED(makeButton(id));

  CString word;
  CProductInfo::GetInstance()->GetProductWord(word);
  CComBSTR toolbarName(word);
  CComBSTR toolbarInternalName(word + L"2000ToolBarInternalName");
  RETURN_IF_FAILED(CreateToolbar(toolbarName, toolbarInternalName));
  for (int slot = 0; slot < ui::kPopupEnvironmentCount; ++slot) {
    CComBSTR environment(ui::PopupEnvironment(slot));
    RETURN_IF_FAILED(AddEnvironmentCommands(environment, EnvironmentPopup(slot)));
  }
  const HRESULT states = UpdateCommandStates();
  if (!ribbon) return states;
  RETURN_IF_FAILED(CreateRibbonPanels());
  return FillRibbonPanels();
}

HRESULT CServerInstallers::FillRibbonPanels() {
  constexpr VARIANT_BOOL kSecondFlag = VARIANT_TRUE;
  HRESULT last = S_OK;
  for (const ui::RibbonPlacement& placement : ui::RibbonPlacements()) {
    const VARIANT_BOOL large = placement.large ? VARIANT_TRUE : VARIANT_FALSE;
    if (placement.commands.size() > 1) {
      // One list for all the panels of the placement.
      std::vector<CComPtr<IDispatch>> definitions;
      for (const int id : placement.commands) {
        CCmdBase* command = CommandSlot(id).get();
        definitions.push_back(command != nullptr ? command->GetControlDefinition() : CComPtr<IDispatch>());
      }
      for (const ui::RibbonPanelSlot panel : placement.panels) {
        last = AddSplitButton(definitions, RibbonPanel(panel), large, kSecondFlag);
      }
      continue;
    }
    CCmdBase* command = CommandSlot(placement.commands.front()).get();
    for (const ui::RibbonPanelSlot panel : placement.panels) {
      last = command != nullptr ? command->AddToRibbonPanel(RibbonPanel(panel), large, kSecondFlag) : E_POINTER;
    }
  }
  return last;
}

HRESULT CServerInstallers::AddSplitButton(const std::vector<CComPtr<IDispatch>>& definitions, IDispatch* panel,
                                          VARIANT_BOOL large, VARIANT_BOOL secondFlag) {
  if (panel == nullptr) return E_POINTER;
  IDispatch* application = GetApplication();
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> transientObjects;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kApplicationTransientObjects, transientObjects));
  CComPtr<IDispatch> collection;
  RETURN_IF_FAILED(hostcall::InvokeObject(transientObjects, hostid::kTransientObjectsCreateObjectCollection,
                                          DISPATCH_METHOD, {CComVariant()}, collection));
  if (!collection) return E_POINTER;
  for (const CComPtr<IDispatch>& definition : definitions) {
    IGNORE_RESULT(hostcall::Invoke(collection, hostid::kObjectCollectionAdd, DISPATCH_METHOD,
                                   {CComVariant(static_cast<IDispatch*>(definition))}, nullptr));
  }
  CComPtr<IDispatch> controls;
  RETURN_IF_FAILED(hostcall::GetObject(panel, hostid::kPanelCommandControls, controls));
  CComVariant largeFlag;
  largeFlag.vt = VT_BOOL;
  largeFlag.boolVal = large;
  CComVariant second;
  second.vt = VT_BOOL;
  second.boolVal = secondFlag;
  CComVariant noTarget(L"");
  CComVariant last;
  last.vt = VT_BOOL;
  last.boolVal = VARIANT_FALSE;
  CComPtr<IDispatch> added;
  return hostcall::InvokeObject(controls, hostid::kCommandControlsAddSplitButton, DISPATCH_METHOD,
                                {CComVariant(static_cast<IDispatch*>(collection)), largeFlag, second, noTarget, last},
                                added);
}
