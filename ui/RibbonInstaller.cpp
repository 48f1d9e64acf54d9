// The add-in server's ribbon: its tab on five host ribbons, the twenty
// panels on them, and which tab and panels the active environment shows.
#include <afxstr.h>

#include <initializer_list>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/ProductInfo.h"
#include "core/kernel/HostAppHelper.h"
#include "ui/CommandTable.h"
#include "ui/EnvironmentTable.h"
#include "ui/ServerInstallers.h"
#include "ui/base/MessageTexts.h"
#include "zel/result.h"

// Puts the add-in's tab and panels on the host's ribbons through late-bound calls and adjusts them
// to the active environment. References to what was made sit in the server's slots, which
// RibbonTab and RibbonPanel hand out by reference, so the creating methods fill them in place.
// Tabs must be made before panels, because a panel is added to the tab reference in its slot; the
// environment switch tolerates a tab or panel that was not made. The slot count is checked here
// because RibbonTab indexes an array of kEnvironmentCount elements.
static_assert(ui::kRibbonTabCount == CServerInstallers::kEnvironmentCount, "one tab reference per ribbon slot");

namespace {

// The ribbon name is the key looked up in the host's ribbon collection, so a name the host does
// not know makes CreateRibbonTab fail and ends the loop over the tabs.
struct TabOnRibbon {
  const wchar_t* ribbon;
  ui::RibbonTabSlot slot;
};
// In the order the tabs are made.
constexpr TabOnRibbon kTabs[] = {{L"ZeroDoc", ui::kTabZeroDoc},
                                 {L"Part", ui::kTabPart},
                                 {L"Presentation", ui::kTabPresentation},
                                 {L"Assembly", ui::kTabAssembly},
                                 {L"Drawing", ui::kTabDrawing}};

// The values index the label messages and the labels array, so both must keep this order: kBom is
// 4 and takes message 729. A kind added without a message would leave a zero id at the end of the
// table, since kPanelKindCount sets its size.
enum PanelKind { kFile, kSynchronize, kTransfer, kReplace, kBom, kOthers, kPanelKindCount };
// The labels' messages, by kind.
constexpr UINT kPanelLabelMessages[kPanelKindCount] = {725, 726, 727, 728, 729, 730};

// Each row needs a slot of its own. With a slot used twice, CreateRibbonPanel would find the first
// row's panel there, show it again and not make the second.
struct PanelOnTab {
  ui::RibbonTabSlot tab;
  PanelKind kind;
  const wchar_t* internalName;
  ui::RibbonPanelSlot slot;
};
// In the order the panels are made. A panel's internal name is unique on its
// tab only.
constexpr PanelOnTab kPanels[] = {
    {ui::kTabZeroDoc, kOthers, L"ZELDOthersRibbonPanel_InternalName", ui::kOthersZeroDoc},
    {ui::kTabPart, kFile, L"ZELDFileRibbonPanel_InternalName", ui::kFilePart},
    {ui::kTabPart, kSynchronize, L"ZELDSynchronizeRibbonPanel_InternalName", ui::kSynchronizePart},
    {ui::kTabPart, kTransfer, L"ZELDTransferRibbonPanel_InternalName", ui::kTransferPart},
    {ui::kTabPart, kOthers, L"ZELDOthersRibbonPanel_InternalName", ui::kOthersPart},
    {ui::kTabPresentation, kFile, L"ZELDFileRibbonPanel_InternalName", ui::kFilePresentation},
    {ui::kTabPresentation, kSynchronize, L"ZELDSynchronizeRibbonPanel_InternalName", ui::kSynchronizePresentation},
    {ui::kTabPresentation, kTransfer, L"ZELDTransferRibbonPanel_InternalName", ui::kTransferPresentation},
    {ui::kTabPresentation, kOthers, L"ZELDOthersRibbonPanel_InternalName", ui::kOthersPresentation},
    {ui::kTabAssembly, kFile, L"ZELDFileRibbonPanel_Assembly_InternalName", ui::kFileAssembly},
    {ui::kTabAssembly, kSynchronize, L"ZELDSynchronizeRibbonPanel_InternalName", ui::kSynchronizeAssembly},
    {ui::kTabAssembly, kTransfer, L"ZELDTransferRibbonPanel_Assembly_InternalName", ui::kTransferAssembly},
    {ui::kTabAssembly, kReplace, L"ZELDReplaceRibbonPanel_InternalName", ui::kReplaceAssembly},
    {ui::kTabAssembly, kBom, L"ZELDBOMRibbonPanel_Assembly_InternalName", ui::kBomAssembly},
    {ui::kTabAssembly, kOthers, L"ZELDOthersRibbonPanel_InternalName", ui::kOthersAssembly},
    {ui::kTabDrawing, kFile, L"ZELDFileRibbonPanel_Drawing_InternalName", ui::kFileDrawing},
    {ui::kTabDrawing, kSynchronize, L"ZELDSynchronizeRibbonPanel_InternalName", ui::kSynchronizeDrawing},
    {ui::kTabDrawing, kTransfer, L"ZELDTransferRibbonPanel_InternalName", ui::kTransferDrawing},
    {ui::kTabDrawing, kBom, L"ZELDBOMRibbonPanel_Drawing_InternalName", ui::kBomDrawing},
    {ui::kTabDrawing, kOthers, L"ZELDOthersRibbonPanel_InternalName", ui::kOthersDrawing},
};

// What a ribbon group brings forward: its tab and the panels it sets (the
// Others panel never).
struct GroupPanels {
  // This must stay a plain aggregate. Initialised with braces, the list's backing array lives as
  // long as the constant itself; a constructor taking the list would leave the member pointing to
  // an array that is already gone.
  ui::RibbonTabSlot tab;
  std::initializer_list<ui::RibbonPanelSlot> panels;
};
const GroupPanels kPartPanels = {ui::kTabPart, {ui::kFilePart, ui::kSynchronizePart, ui::kTransferPart}};
const GroupPanels kAssemblyPanels = {
    ui::kTabAssembly,
    {ui::kFileAssembly, ui::kSynchronizeAssembly, ui::kTransferAssembly, ui::kReplaceAssembly, ui::kBomAssembly}};
const GroupPanels kDrawingPanels = {ui::kTabDrawing,
                                    {ui::kFileDrawing, ui::kSynchronizeDrawing, ui::kTransferDrawing, ui::kBomDrawing}};

// An Automation true is VARIANT_TRUE, which is -1 and not 1, hence the explicit mapping.
CComVariant BoolVariant(bool value) {
  CComVariant variant;
  variant.vt = VT_BOOL;
  variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

HRESULT PutFlag(IDispatch* object, DISPID id, bool value) {
  return hostcall::PutProperty(object, id, BoolVariant(value));
}

// Looks an item up by its name instead of an index. A failed call leaves the item null, so nothing
// stale stays in the caller's reference.
HRESULT FindByName(IDispatch* collection, const CComBSTR& name, CComPtr<IDispatch>& item) {
  const HRESULT hr = hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                            {CComVariant(name)}, item);
  if (FAILED(hr)) item.Release();
  return hr;
}

}  // namespace

// Stops at the first ribbon that fails; the tabs made before it stay in their slots.
HRESULT CServerInstallers::CreateRibbonTabs() {
  HRESULT hr = S_OK;
  for (const TabOnRibbon& tab : kTabs) {
    CComBSTR ribbon(tab.ribbon);
    hr = CreateRibbonTab(ribbon, RibbonTab(tab.slot));
    RETURN_IF_FAILED(hr);
  }
  return hr;
}

// Walks from the application through the user interface manager to the named ribbon, then reuses
// the tab with the add-in's internal name or adds it. Finding it first means a repeated call does
// not add a second tab.
HRESULT CServerInstallers::CreateRibbonTab(BSTR ribbonName, CComPtr<IDispatch>& tab) {
  IDispatch* application = GetApplication();
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> userInterface;
  CComPtr<IDispatch> ribbons;
  CComPtr<IDispatch> ribbon;
  CComPtr<IDispatch> tabs;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kUserInterfaceManager, userInterface));
  RETURN_IF_FAILED(hostcall::GetObject(userInterface, hostid::kUserInterfaceRibbons, ribbons));
  RETURN_IF_FAILED(FindByName(ribbons, CComBSTR(ribbonName), ribbon));
  RETURN_IF_FAILED(hostcall::GetObject(ribbon, hostid::kRibbonTabs, tabs));

  CString word;
  CProductInfo::GetInstance()->GetProductWord(word);
  CComBSTR ribbonInternalName;
  RETURN_IF_FAILED(hostcall::GetString(ribbon, hostid::kRibbonInternalName, ribbonInternalName));
  // The name is built from the ribbon's own internal name, so it differs per ribbon: ribbon "R"
  // and product word "W" give "R.WRibbonTab". The lookup and the add must use the same text.
  CComBSTR internalName(CString(ribbonInternalName) + L"." + word + L"RibbonTab");

  // The old reference is dropped before the lookup, so a failure from here on leaves the slot
  // null.
  tab.Release();
  HRESULT hr = FindByName(tabs, internalName, tab);
  // Any lookup failure counts as "not there"; its code is replaced by the result of the steps
  // below.
  if (FAILED(hr) || !tab) {
    CComVariant clientId;
    RETURN_IF_FAILED(GetClientId(&clientId));
    RETURN_IF_FAILED(clientId.ChangeType(VT_BSTR));
    hr = hostcall::InvokeObject(tabs, hostid::kRibbonTabsAdd, DISPATCH_METHOD,
                                {CComVariant(word), CComVariant(internalName), clientId, CComVariant(L""),
                                 BoolVariant(false), BoolVariant(false)},
                                tab);
    RETURN_IF_FAILED(hr);
  }
  // Showing the tab is best effort: a refusal does not turn a made tab into a failure.
  if (tab) IGNORE_RESULT(PutFlag(tab, hostid::kRibbonTabVisible, true));
  return hr;
}

// Reads the six labels once and shares them among the twenty panels. It needs the message texts
// and the tabs: a null tab slot ends the loop with E_POINTER, keeping the panels made so far.
HRESULT CServerInstallers::CreateRibbonPanels() {
  CComBSTR labels[kPanelKindCount];
  for (int kind = 0; kind < kPanelKindCount; ++kind)
    labels[kind] = CComBSTR(ui::ReadMessageText(kPanelLabelMessages[kind]));
  for (const PanelOnTab& panel : kPanels) {
    CComBSTR internalName(panel.internalName);
    RETURN_IF_FAILED(
        CreateRibbonPanel(RibbonTab(panel.tab), labels[panel.kind], internalName, RibbonPanel(panel.slot)));
  }
  return S_OK;
}

HRESULT CServerInstallers::CreateRibbonPanel(IDispatch* tab, BSTR displayName, BSTR internalName,
                                             CComPtr<IDispatch>& panel) {
  // The tab is checked first, so even a panel that already exists gives E_POINTER without it.
  if (tab == nullptr) return E_POINTER;
  if (panel) {
    // Panels are not found again by name in the host (a name repeats on a
    // tab's neighbours); the server's own reference decides.
    IGNORE_RESULT(PutFlag(panel, hostid::kPanelVisible, true));
    return S_OK;
  }
  CComPtr<IDispatch> panels;
  RETURN_IF_FAILED(hostcall::GetObject(tab, hostid::kRibbonTabPanels, panels));
  CComVariant clientId;
  RETURN_IF_FAILED(GetClientId(&clientId));
  RETURN_IF_FAILED(clientId.ChangeType(VT_BSTR));
  const HRESULT hr = hostcall::InvokeObject(
      panels, hostid::kRibbonPanelsAdd, DISPATCH_METHOD,
      {CComVariant(displayName), CComVariant(internalName), clientId, CComVariant(L""), BoolVariant(false)}, panel);
  if (FAILED(hr)) {
    // An empty slot lets a later call try again; a reference left here would be taken for a
    // finished panel.
    panel.Release();
    return hr;
  }
  if (panel) IGNORE_RESULT(PutFlag(panel, hostid::kPanelVisible, true));
  return hr;
}

namespace {

// Brings the tab forward with its panels set, then gives the front back to
// the tab the designer had there.
HRESULT ShowTabWithPanels(CServerInstallers& server, const GroupPanels& group, bool visible) {
  // A tab that was never made is no error; there is nothing to show or hide.
  IDispatch* tab = server.RibbonTab(group.tab);
  if (tab == nullptr) return S_OK;
  CComPtr<IDispatch> ribbon;
  RETURN_IF_FAILED(hostcall::GetObject(tab, hostid::kParent, ribbon));
  // The front tab must be read before the add-in's tab is activated; afterwards the add-in's own
  // tab would be returned and the designer's choice lost. Without a front tab nothing is changed,
  // as there would be nothing to give back.
  CComPtr<IDispatch> front;
  RETURN_IF_FAILED(theHostAppHelper.GetActiveRibbonTab(ribbon, front));
  if (!front) return S_OK;
  IGNORE_RESULT(PutFlag(tab, hostid::kRibbonTabActive, true));
  // The tab is made visible even when the group's panels are being hidden, so its Others panel
  // stays reachable.
  IGNORE_RESULT(PutFlag(tab, hostid::kRibbonTabVisible, true));
  for (const ui::RibbonPanelSlot slot : group.panels) {
    IDispatch* panel = server.RibbonPanel(slot);
    if (panel != nullptr) IGNORE_RESULT(PutFlag(panel, hostid::kPanelVisible, visible));
  }
  // Only this last step decides the result; the flags set above are best effort.
  return PutFlag(front, hostid::kRibbonTabActive, true);
}

// Makes the tab visible without activating it or touching its panels, so the front tab needs no
// restoring.
HRESULT ShowTab(CServerInstallers& server, ui::RibbonTabSlot slot) {
  IDispatch* tab = server.RibbonTab(slot);
  return tab == nullptr ? S_OK : PutFlag(tab, hostid::kRibbonTabVisible, true);
}

}  // namespace

// Maps the environment name to a ribbon group and sets only that group's tab and panels. A null or
// empty name is rejected before the lookup.
HRESULT CServerInstallers::ShowRibbonForEnvironment(BSTR environmentName) {
  if (environmentName == nullptr || SysStringLen(environmentName) == 0) return E_INVALIDARG;
  switch (ui::RibbonGroupOf(environmentName)) {
    case ui::RibbonGroup::kPartShown:
      return ShowTabWithPanels(*this, kPartPanels, true);
    case ui::RibbonGroup::kPartHidden:
      return ShowTabWithPanels(*this, kPartPanels, false);
    case ui::RibbonGroup::kAssemblyShown:
      return ShowTabWithPanels(*this, kAssemblyPanels, true);
    case ui::RibbonGroup::kAssemblyHidden:
      return ShowTabWithPanels(*this, kAssemblyPanels, false);
    case ui::RibbonGroup::kDrawingShown:
      return ShowTabWithPanels(*this, kDrawingPanels, true);
    case ui::RibbonGroup::kDrawingHidden:
      return ShowTabWithPanels(*this, kDrawingPanels, false);
    // Hides the panels of both the part and the assembly tab. The assembly's result is returned
    // when that tab exists, otherwise the part's.
    case ui::RibbonGroup::kAnalysis: {
      const HRESULT part = ShowTabWithPanels(*this, kPartPanels, false);
      return RibbonTab(ui::kTabAssembly) ? ShowTabWithPanels(*this, kAssemblyPanels, false) : part;
    }
    case ui::RibbonGroup::kPresentation:
      return ShowTab(*this, ui::kTabPresentation);
    case ui::RibbonGroup::kOther:
      break;
  }
  // Environments without a group of their own end here and get the tab of the ribbon without a
  // document.
  return ShowTab(*this, ui::kTabZeroDoc);
}
