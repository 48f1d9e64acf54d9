// The add-in server's popups in the environments' menu bars with their
// Properties and Transfer submenus, the classic toolbar with its two
// popups, the assembly context menu, and the small operations on host
// command bars that they share.
#include <afxstr.h>

#include <initializer_list>
#include <iterator>
#include <utility>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/ProductInfo.h"
#include "core/kernel/HostAppHelper.h"
#include "ui/EnvironmentTable.h"
#include "ui/ServerInstallers.h"
#include "ui/base/MessageTexts.h"
#include "zel/result.h"

namespace {

constexpr int kSyncLocksHostVersion = 10;
constexpr UINT kPropertiesLabelMessage = 298;
constexpr UINT kTransferLabelMessage = 530;
// Last parts of the internal names of the submenus. Unlike the labels they don't depend on the
// message texts, so a bar made under another label is still found by its name.
constexpr wchar_t kPropertiesName[] = L"VLX_Properties";
constexpr wchar_t kTransferName[] = L"VLX_Transfer";

// Tests for exactly this major version, not for a minimum: hosts 9 and 11 both go without command
// 17.
bool HasSyncLocks() { return theHostAppHelper.m_nMajorVersion == kSyncLocksHostVersion; }

CString PropertiesLabel() {
  CString label = ui::ReadMessageText(kPropertiesLabelMessage);
  if (label.IsEmpty()) label = L"Properties";
  return label;
}

// The product name is fetched only if the message text is empty, and is then joined to the fixed
// English words.
CString TransferLabel() {
  CString label = ui::ReadMessageText(kTransferLabelMessage);
  if (label.IsEmpty()) {
    CString productName;
    CProductInfo::GetInstance()->GetProductName(productName);
    label = L"Transfer to " + productName;
  }
  return label;
}

// Serves as the visible label of the popups and also as a part of their internal names. If the
// word changes, popups made under the old one are no longer found and new ones are made.
CString ProductWord() {
  CString word;
  CProductInfo::GetInstance()->GetProductWord(word);
  return word;
}

// Automation's true is VARIANT_TRUE, which is -1, and the type must be VT_BOOL; a plain int would
// go over as a number.
CComVariant BoolVariant(bool value) {
  CComVariant variant;
  variant.vt = VT_BOOL;
  variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

// Item is null after a failure, even if the caller passed in an old reference. Success does not
// promise an object, which is why callers test the result and the pointer. Both dispatch flags are
// given so that the host may offer Item as a property or as a method.
HRESULT FindByName(IDispatch* collection, const CComBSTR& name, CComPtr<IDispatch>& item) {
  item.Release();
  const HRESULT hr = hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                            {CComVariant(name)}, item);
  if (FAILED(hr)) item.Release();
  return hr;
}

// Goes from the application through its user interface manager to the collection of all command
// bars. Bars are looked up and created there; putting one into a menu or toolbar is a separate
// step.
HRESULT GetCommandBars(IDispatch* application, CComPtr<IDispatch>& bars) {
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> userInterface;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kUserInterfaceManager, userInterface));
  return hostcall::GetObject(userInterface, hostid::kUserInterfaceCommandBars, bars);
}

// Takes the same way through the user interface manager, then looks the environment up by its
// internal name. As with FindByName, success can still come with a null environment.
HRESULT GetEnvironment(IDispatch* application, BSTR name, CComPtr<IDispatch>& environment) {
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> userInterface;
  CComPtr<IDispatch> environments;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kUserInterfaceManager, userInterface));
  RETURN_IF_FAILED(hostcall::GetObject(userInterface, hostid::kUserInterfaceEnvironments, environments));
  return FindByName(environments, CComBSTR(name), environment);
}

// The toolbar's controls, kept one reference each: the commands in the
// order of the toolbar, then the two popups.
constexpr int kToolbarCommands[] = {22, 0, 21, 8, 19, 16, 4, 5, 6, 7, 17, 9, 13, 10, 11, 18, 12, 14, 20, 3, 1, 2};
// There are 22 commands, so they take slots 0 to 21, the Properties popup slot 22 and the Transfer
// popup slot 23. The array in the class must hold at least 24 references, which the assertion
// below checks when the list grows.
constexpr int kToolbarCommandCount = static_cast<int>(std::size(kToolbarCommands));
constexpr int kPropertiesPopupSlot = kToolbarCommandCount;
constexpr int kTransferPopupSlot = kToolbarCommandCount + 1;
static_assert(kTransferPopupSlot < CServerInstallers::kToolbarControlCount, "one control reference per entry");

// Command 22 is in slot 0 and command 2 in slot 21. CreateToolbar uses the result as an index
// without testing for -1, so an id placed there must also stand in kToolbarCommands.
int ToolbarSlotOf(int commandId) {
  for (int slot = 0; slot < kToolbarCommandCount; ++slot) {
    if (kToolbarCommands[slot] == commandId) return slot;
  }
  return -1;
}

}  // namespace

// Finds or makes the popup of one environment, puts it into that environment's menu bar and hands
// back the popup's controls, the kind of collection AddEnvironmentCommands fills. Bar and menu
// entry are looked up separately, so a repeated call reuses what is there and adds only what is
// lacking.
HRESULT CServerInstallers::AddEnvironmentMenu(BSTR environmentName, CComPtr<IDispatch>& controls) {
  IDispatch* application = GetApplication();
  CComPtr<IDispatch> environment;
  CComPtr<IDispatch> menuBar;
  CComPtr<IDispatch> menuControls;
  RETURN_IF_FAILED(GetEnvironment(application, environmentName, environment));
  RETURN_IF_FAILED(hostcall::GetObject(environment, hostid::kEnvironmentMenuBar, menuBar));
  RETURN_IF_FAILED(hostcall::GetObject(menuBar, hostid::kCommandBarControls, menuControls));
  CComBSTR menuBarName;
  RETURN_IF_FAILED(hostcall::GetString(menuBar, hostid::kCommandBarInternalName, menuBarName));
  const CString word = ProductWord();
  // The menu bar's own name comes first, which keeps the popups of different environments apart in
  // the one collection of command bars. A menu bar whose name can't be read therefore ends the
  // call.
  CComBSTR internalName(CString(menuBarName) + L"." + word);

  CComPtr<IDispatch> bars;
  RETURN_IF_FAILED(GetCommandBars(application, bars));
  CComPtr<IDispatch> popup;
  const HRESULT lookup = FindByName(bars, internalName, popup);
  if (FAILED(lookup) || !popup) {
    CComVariant clientId;
    RETURN_IF_FAILED(GetClientId(&clientId));
    RETURN_IF_FAILED(hostcall::InvokeObject(
        bars, hostid::kCommandBarsAdd, DISPATCH_METHOD,
        {CComVariant(word), CComVariant(internalName), CComVariant(hostid::kPopupBarType), clientId}, popup));
  }
  CComPtr<IDispatch> placed;
  // The bar may exist without standing in this menu. Without this lookup a popup that is already
  // placed would be added a second time.
  if (FAILED(FindByName(menuControls, internalName, placed)) || !placed) {
    RETURN_IF_FAILED(hostcall::InvokeObject(
        menuControls, hostid::kControlsAddPopup, DISPATCH_METHOD,
        {CComVariant(static_cast<IDispatch*>(popup)), CComVariant(static_cast<LONG>(0))}, placed));
  }
  // Released only now, so a failure further up leaves the caller's reference as it was.
  controls.Release();
  RETURN_IF_FAILED(hostcall::GetObject(popup, hostid::kCommandBarControls, controls));
  // The call succeeds but controls stays null; AddEnvironmentCommands answers E_POINTER to such a
  // value.
  if (!controls) return S_OK;
  CCmdBase* about = CommandSlot(1).get();
  const HRESULT aboutPlaced = about != nullptr ? about->AddToBar(controls, 0) : E_POINTER;
  if (FAILED(aboutPlaced)) {
    // The popup stands; a button that could not be made must not keep the
    // other environments' popups and the ribbon from being made.
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                             L"CZELDAddInServer::AddEnvironmentMenu(): About not placed in %s "
                                             L"(0x%08X).",
                                             static_cast<const wchar_t*>(CString(environmentName)),
                                             static_cast<unsigned>(aboutPlaced));
  }
  return S_OK;
}

// Reads the environment's name back from the host and chooses the entries by it. The order of the
// calls is the order in which the entries are added. A command that can't be placed is passed over
// so that the rest still get their turn; only the result of the last one, command 2, reaches the
// caller.
HRESULT CServerInstallers::AddEnvironmentCommands(BSTR environmentName, IDispatch* popupControls) {
  if (popupControls == nullptr) return E_POINTER;
  IDispatch* application = GetApplication();
  CComPtr<IDispatch> environment;
  RETURN_IF_FAILED(GetEnvironment(application, environmentName, environment));
  CComBSTR reported;
  IGNORE_RESULT(hostcall::GetString(environment, hostid::kEnvironmentInternalName, reported));
  CComPtr<IDispatch> menuBar;
  RETURN_IF_FAILED(hostcall::GetObject(environment, hostid::kEnvironmentMenuBar, menuBar));
  if (!menuBar) return E_POINTER;
  CComBSTR menuBarName;
  IGNORE_RESULT(hostcall::GetString(menuBar, hostid::kCommandBarInternalName, menuBarName));

  // A name the host could not give matches no environment: the popup then
  // gets the entries every environment has.
  const wchar_t* name = reported;
  const auto is = [name](const wchar_t* wanted) { return ui::IsEnvironment(name, wanted); };
  // Weldments share the entries for assemblies here, but not commands 12 and 20 further down,
  // which are tied to the assembly environment alone.
  const bool assemblyLike = is(ui::kAssemblyEnvironment) || is(ui::kWeldmentEnvironment);
  // Without a target the command goes into the popup itself; a submenu passes its own controls.
  // The group flag is turned into the 1 or 0 that AddToBar takes.
  const auto place = [this, popupControls](int id, bool group, IDispatch* into = nullptr) {
    CCmdBase* command = CommandSlot(id).get();
    return command != nullptr ? command->AddToBar(into != nullptr ? into : popupControls, group ? 1 : 0) : E_POINTER;
  };
  const auto submenu = [&](const CString& label, const wchar_t* subName, std::initializer_list<int> commands) {
    CComBSTR prefix(menuBarName);
    CComBSTR removed(subName);
    // A submenu left from an earlier start is found by its internal name,
    // so that it is made once, not added again beside the old one.
    IGNORE_RESULT(RemoveFromControls(prefix, removed, popupControls));
    CComBSTR text(label);
    // Must give the same text as RemoveFromControls builds from prefix and name. If the two
    // drifted apart, the old control would not be removed.
    CComBSTR internalName(CString(menuBarName) + L"." + subName);
    CComPtr<IDispatch> controls;
    // Removing the control leaves its bar in the collection, so this call can find that bar again
    // and only place it anew. If it fails, the commands of this submenu are left out and the popup
    // goes on.
    if (FAILED(AddPopupToControls(text, internalName, popupControls, controls, 1)) || !controls) return;
    for (const int id : commands) IGNORE_RESULT(place(id, false, controls));
  };

  if (is(ui::kWeldmentEnvironment) || is(ui::kAssemblyEnvironment) || is(ui::kPartEnvironment) ||
      is(ui::kSheetMetalEnvironment) || is(ui::kPresentationEnvironment)) {
    IGNORE_RESULT(place(22, false));
  }
  IGNORE_RESULT(place(0, false));
  // Only the main frame skips this block. A name that matches nothing enters it and gets 8, 19,
  // 16, the Properties submenu, 7 and a Transfer submenu with 13 alone.
  if (!is(ui::kMainFrameEnvironment)) {
    if (assemblyLike) IGNORE_RESULT(place(21, true));
    // The separator belongs before the first entry of the group: that is 21 in assemblies and
    // weldments, and 8 where 21 is absent.
    IGNORE_RESULT(place(8, !assemblyLike));
    IGNORE_RESULT(place(19, false));
    IGNORE_RESULT(place(16, false));
    submenu(PropertiesLabel(), kPropertiesName, {4, 5, 6});
    IGNORE_RESULT(place(7, true));
    if (HasSyncLocks()) IGNORE_RESULT(place(17, false));
    if (assemblyLike) {
      submenu(TransferLabel(), kTransferName, {9, 13});
      IGNORE_RESULT(place(10, true));
      IGNORE_RESULT(place(11, false));
      IGNORE_RESULT(place(18, false));
    } else {
      submenu(TransferLabel(), kTransferName, {13});
    }
    if (is(ui::kAssemblyEnvironment)) {
      IGNORE_RESULT(place(12, true));
      IGNORE_RESULT(place(20, false));
    } else if (is(ui::kDrawingEnvironment)) {
      IGNORE_RESULT(place(12, true));
      IGNORE_RESULT(place(14, false));
    }
  }
  IGNORE_RESULT(place(3, true));
  IGNORE_RESULT(place(1, false));
  return place(2, false);
}

// Finds or makes the submenu's bar, then places it in the parent's controls. The caller gets the
// controls of the bar, ready to be filled.
HRESULT CServerInstallers::AddPopupToControls(BSTR label, BSTR internalName, IDispatch* parentControls,
                                              CComPtr<IDispatch>& controls, int beginGroup) {
  if (parentControls == nullptr) return E_POINTER;
  CComPtr<IDispatch> bars;
  RETURN_IF_FAILED(GetCommandBars(GetApplication(), bars));
  CComPtr<IDispatch> bar;
  if (FAILED(FindByName(bars, CComBSTR(internalName), bar)) || !bar) {
    CComVariant clientId;
    RETURN_IF_FAILED(GetClientId(&clientId));
    RETURN_IF_FAILED(hostcall::InvokeObject(
        bars, hostid::kCommandBarsAdd, DISPATCH_METHOD,
        {CComVariant(label), CComVariant(internalName), CComVariant(hostid::kSubmenuBarType), clientId}, bar));
  }
  // Also done for a bar that was found, so that it takes the current label and not the one it was
  // made with.
  IGNORE_RESULT(hostcall::PutProperty(bar, hostid::kCommandBarDisplayName, CComVariant(label)));
  controls.Release();
  RETURN_IF_FAILED(hostcall::GetObject(bar, hostid::kCommandBarControls, controls));
  CComPtr<IDispatch> placed;
  // An entry already in place is left alone, including its separator; beginGroup counts only for a
  // new one. The submenus of the environment popups remove their old entry beforehand.
  if (SUCCEEDED(FindByName(parentControls, CComBSTR(internalName), placed)) && placed) return S_OK;
  // Fills the middle argument with an empty value, so that the zero after it stays in third place.
  VARIANT empty;
  VariantInit(&empty);
  const HRESULT hr = hostcall::InvokeObject(
      parentControls, hostid::kControlsAddSubmenu, DISPATCH_METHOD,
      {CComVariant(static_cast<IDispatch*>(bar)), empty, CComVariant(static_cast<LONG>(0))}, placed);
  RETURN_IF_FAILED(hr);
  IGNORE_RESULT(hostcall::PutProperty(placed, hostid::kControlBeginsGroup, BoolVariant(beginGroup == 1)));
  return hr;
}

// The counterpart of AddPopupToControls for toolbars. It takes the parent bar instead of its
// controls and hands back the popup bar itself, because AddToMenu is given a bar where AddToBar is
// given controls.
HRESULT CServerInstallers::AddPopupToCommandBar(BSTR label, BSTR internalName, IDispatch* parentBar,
                                                CComPtr<IDispatch>& bar, int beginGroup) {
  if (parentBar == nullptr) return E_POINTER;
  CComPtr<IDispatch> bars;
  RETURN_IF_FAILED(GetCommandBars(GetApplication(), bars));
  bar.Release();
  if (FAILED(FindByName(bars, CComBSTR(internalName), bar)) || !bar) {
    CComVariant clientId;
    RETURN_IF_FAILED(GetClientId(&clientId));
    RETURN_IF_FAILED(hostcall::InvokeObject(
        bars, hostid::kCommandBarsAdd, DISPATCH_METHOD,
        {CComVariant(label), CComVariant(internalName), CComVariant(hostid::kToolbarPopupBarType), clientId}, bar));
  }
  CComPtr<IDispatch> parentControls;
  RETURN_IF_FAILED(hostcall::GetObject(parentBar, hostid::kCommandBarControls, parentControls));
  CComPtr<IDispatch> placed;
  // If the popup is already placed, this result is what the method returns; otherwise the result
  // of adding it takes over.
  HRESULT hr = FindByName(parentControls, CComBSTR(internalName), placed);
  if (FAILED(hr) || !placed) {
    VARIANT empty;
    VariantInit(&empty);
    hr = hostcall::InvokeObject(parentControls, hostid::kControlsAddToolbarPopup, DISPATCH_METHOD,
                                {CComVariant(static_cast<IDispatch*>(bar)), empty, CComVariant(static_cast<LONG>(0))},
                                placed);
    RETURN_IF_FAILED(hr);
  }
  // Reached for a found popup as well as a new one, so the separator follows beginGroup each time.
  // Only the value 1 sets it.
  IGNORE_RESULT(hostcall::PutProperty(placed, hostid::kControlBeginsGroup, BoolVariant(beginGroup == 1)));
  return hr;
}

// Looks for prefix, a dot and name: "Bar" and "VLX_Transfer" give "Bar.VLX_Transfer". If there is
// no such control, the lookup's own result comes back, which may be a failure, so callers that
// only want it gone ignore the result. The command bar behind the control is not deleted.
HRESULT CServerInstallers::RemoveFromControls(BSTR prefix, BSTR name, IDispatch* controls) {
  if (controls == nullptr) return E_POINTER;
  CComBSTR fullName(CString(prefix) + L"." + CString(name));
  CComPtr<IDispatch> control;
  const HRESULT lookup = FindByName(controls, fullName, control);
  if (!control) return lookup;
  return hostcall::Invoke(control, hostid::kControlDelete, DISPATCH_METHOD, {}, nullptr);
}

HRESULT CServerInstallers::RemoveFromCommandBar(BSTR prefix, BSTR name, IDispatch* bar) {
  if (bar == nullptr) return E_POINTER;
  CComPtr<IDispatch> controls;
  RETURN_IF_FAILED(hostcall::GetObject(bar, hostid::kCommandBarControls, controls));
  return RemoveFromControls(prefix, name, controls);
}

// Finds or makes the toolbar, then places the commands and the two popups from left to right.
// Here, unlike in the environment popups, the first command that fails ends the work with its
// error, and what was placed before it stays.
HRESULT CServerInstallers::CreateToolbar(BSTR displayName, BSTR internalName) {
  CComPtr<IDispatch> bars;
  RETURN_IF_FAILED(GetCommandBars(GetApplication(), bars));
  // The lookup writes straight into the member, so a second call drops the earlier toolbar
  // reference first.
  if (FAILED(FindByName(bars, CComBSTR(internalName), m_pToolbar)) || !m_pToolbar) {
    CComVariant clientId;
    RETURN_IF_FAILED(GetClientId(&clientId));
    // A toolbar left from an earlier run is reused with its controls.
    RETURN_IF_FAILED(hostcall::InvokeObject(
        bars, hostid::kCommandBarsAdd, DISPATCH_METHOD,
        {CComVariant(displayName), CComVariant(internalName), CComVariant(hostid::kToolbarBarType), clientId},
        m_pToolbar));
  }
  // The control of each command goes into the slot given by its place in kToolbarCommands, so the
  // class keeps a reference to it after this method returns.
  const auto place = [this](int id, bool group, IDispatch* bar) -> HRESULT {
    CCmdBase* command = CommandSlot(id).get();
    if (command == nullptr) return E_POINTER;
    return command->AddToMenu(bar, m_toolbarControls[static_cast<std::size_t>(ToolbarSlotOf(id))], group ? 1 : 0);
  };
  const auto popup = [&](const CString& label, const wchar_t* popupName, int slot,
                         std::initializer_list<int> commands) -> HRESULT {
    CComBSTR text(label);
    IGNORE_RESULT(RemoveFromCommandBar(internalName, text, m_pToolbar));
    CComBSTR name(CString(internalName) + L"." + popupName);
    // A reference, not a copy: the popup bar made below lands directly in slot 22 or 23.
    CComPtr<IDispatch>& popupBar = m_toolbarControls[static_cast<std::size_t>(slot)];
    // A popup that cannot be made leaves its entries out, not the toolbar.
    if (FAILED(AddPopupToCommandBar(text, name, m_pToolbar, popupBar, 1)) || !popupBar) return S_OK;
    // A failing entry is treated differently from a failing popup: its error leaves the lambda and
    // ends CreateToolbar too.
    for (const int id : commands) RETURN_IF_FAILED(place(id, false, popupBar));
    return S_OK;
  };

  // The first pair fixes the element type of the list, so the others can be written as plain
  // braces. True puts a separator before the command, here only before 21.
  for (const auto& [id, group] : {std::pair{22, false}, {0, false}, {21, true}, {8, false}, {19, false}, {16, false}}) {
    RETURN_IF_FAILED(place(id, group, m_pToolbar));
  }
  RETURN_IF_FAILED(popup(PropertiesLabel(), kPropertiesName, kPropertiesPopupSlot, {4, 5, 6}));
  RETURN_IF_FAILED(place(7, true, m_pToolbar));
  // On other host versions slot 10, the one of command 17, is not filled by this call.
  if (HasSyncLocks()) RETURN_IF_FAILED(place(17, false, m_pToolbar));
  RETURN_IF_FAILED(popup(TransferLabel(), kTransferName, kTransferPopupSlot, {9, 13}));
  HRESULT hr = S_OK;
  // The one toolbar takes the drawing command 14 along with the assembly commands 12 and 20; no
  // environment is asked about here.
  for (const auto& [id, group] : {std::pair{10, true},
                                  {11, false},
                                  {18, false},
                                  {12, true},
                                  {14, false},
                                  {20, false},
                                  {3, true},
                                  {1, false},
                                  {2, false}}) {
    hr = place(id, group, m_pToolbar);
    RETURN_IF_FAILED(hr);
  }
  return hr;
}

// Fills a popup bar of its own with commands and then hangs it into the host's context menu. The
// commands come first, so if one fails the popup is not added to the menu. It uses 25 and 26 in
// place of 22 and 16, which have the same texts and icons but internal names of their own.
HRESULT CServerInstallers::BuildContextMenu(IDispatch* contextMenu, int beginGroup) {
  if (contextMenu == nullptr) return E_POINTER;
  CComPtr<IDispatch> bars;
  RETURN_IF_FAILED(GetCommandBars(GetApplication(), bars));
  const CString word = ProductWord();
  CComBSTR internalName(word + L".ContextMenuBarInternalName");
  CComPtr<IDispatch> bar;
  // Only a plain S_OK with a bar counts as found: the lookup's own answer,
  // which the object helpers would fold into S_OK.
  CComVariant found;
  const HRESULT lookup = hostcall::Invoke(bars, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                          {CComVariant(internalName)}, &found);
  // The assignment takes a reference of its own, so the bar outlives the variant. A null object in
  // the variant leaves bar empty and leads to a new one.
  if (lookup == S_OK && found.vt == VT_DISPATCH) bar = found.pdispVal;
  if (!bar) {
    CComVariant clientId;
    RETURN_IF_FAILED(GetClientId(&clientId));
    RETURN_IF_FAILED(hostcall::InvokeObject(
        bars, hostid::kCommandBarsAdd, DISPATCH_METHOD,
        {CComVariant(word), CComVariant(internalName), CComVariant(hostid::kPopupBarType), clientId}, bar));
  }
  for (const auto& [id, group] : {std::pair{25, false},
                                  {21, true},
                                  {8, false},
                                  {26, false},
                                  {23, true},
                                  {24, false},
                                  {10, true},
                                  {11, false},
                                  {18, false}}) {
    CCmdBase* command = CommandSlot(id).get();
    if (command == nullptr) return E_POINTER;
    // Held only until the end of the pass; unlike the toolbar, the context menu keeps no
    // references to its controls in the class.
    CComPtr<IDispatch> control;
    RETURN_IF_FAILED(command->AddToMenu(bar, control, group ? 1 : 0));
  }
  CComPtr<IDispatch> menuControls;
  RETURN_IF_FAILED(hostcall::GetObject(contextMenu, hostid::kCommandBarControls, menuControls));
  CComPtr<IDispatch> placed;
  HRESULT hr = FindByName(menuControls, internalName, placed);
  // Testing the pointer is enough, as FindByName leaves it null on failure. If the popup is
  // already there, it is not added again and only its separator is set.
  if (!placed) {
    hr = hostcall::InvokeObject(menuControls, hostid::kControlsAddPopup, DISPATCH_METHOD,
                                {CComVariant(static_cast<IDispatch*>(bar)), CComVariant(static_cast<LONG>(0))}, placed);
    RETURN_IF_FAILED(hr);
  }
  IGNORE_RESULT(hostcall::PutProperty(placed, hostid::kControlBeginsGroup, BoolVariant(beginGroup == 1)));
  return hr;
}
