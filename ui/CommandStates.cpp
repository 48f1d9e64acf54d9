// The add-in server's command states: each command enabled where it fits
// the active environment, the one-time removal of the commands from the
// dynamic-simulation environment, and the ribbon brought in line.
#include <afxstr.h>

#include <span>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/kernel/HostAppHelper.h"
#include "ui/CommandTable.h"
#include "ui/EnvironmentTable.h"
#include "ui/ServerInstallers.h"
#include "zel/result.h"

namespace {

// The order in which the states are set: assembly, and every other group.
constexpr int kAssemblyStateOrder[] = {4, 23, 5,  6,  24, 7,  22, 25, 21, 8,  19,
                                       9, 10, 11, 18, 12, 20, 13, 14, 16, 26, 17};
constexpr int kStateOrder[] = {4, 5, 23, 6, 24, 7, 22, 25, 21, 8, 19, 9, 10, 11, 18, 12, 13, 14, 16, 26, 17, 20};

// Taken out of the dynamic-simulation environment, in this order.
constexpr const wchar_t* kSimulationRemovals[] = {
    L"ZELDSwitchToKstInternal",        L"ZELDShowDataCardInternal", L"ZELDChangeDocInternal",
    L"ZELDShowElementDetailsInternal", L"ZELDUpdatePropsInternal",  L"ZELDUpdatePropsAllInternal",
    L"ZELDGetPropsInternal",           L"ZELDSyncStructInternal",   L"ZELDExportAttachmentInternal",
    L"ZELDSettingsInternal",           L"ZELDHelpInternal",         L"ZELDAbout"};

constexpr wchar_t kHostReplaceCommand[] = L"AssemblyReplaceCmd";

HRESULT FindByName(IDispatch* collection, const CComBSTR& name, CComPtr<IDispatch>& item) {
  const HRESULT hr = hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                            {CComVariant(name)}, item);
  if (FAILED(hr)) item.Release();
  return hr;
}

// The Enabled flag of the host's own replace command; a failure of any step
// is returned and leaves `enabled` TRUE.
HRESULT ReadHostReplaceEnabled(IDispatch* application, bool& enabled) {
  enabled = true;
  CComPtr<IDispatch> commandManager;
  CComPtr<IDispatch> definitions;
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kCommandManager, commandManager));
  RETURN_IF_FAILED(hostcall::GetObject(commandManager, hostid::kControlDefinitions, definitions));
  RETURN_IF_FAILED(FindByName(definitions, CComBSTR(kHostReplaceCommand), definition));
  if (!definition) return E_POINTER;
  VARIANT_BOOL flag = VARIANT_FALSE;
  RETURN_IF_FAILED(hostcall::GetBool(definition, hostid::kDefinitionEnabled, flag));
  enabled = flag == VARIANT_TRUE;
  return S_OK;
}

bool IsEnabledIn(const ui::CommandEntry& entry, ui::StateGroup group, bool hostReplace) {
  switch (group) {
    case ui::StateGroup::kPart:
      return (entry.enabledIn & ui::kInPart) != 0;
    case ui::StateGroup::kAssembly:
      if ((entry.enabledIn & ui::kAsHostReplace) != 0) return hostReplace;
      return (entry.enabledIn & ui::kInAssembly) != 0;
    case ui::StateGroup::kDrawing:
      return (entry.enabledIn & ui::kInDrawing) != 0;
    case ui::StateGroup::kPresentation:
      return (entry.enabledIn & ui::kInPresentation) != 0;
    case ui::StateGroup::kOther:
      break;
  }
  return false;
}

}  // namespace

HRESULT CServerInstallers::UpdateCommandStates() {
  IDispatch* application = GetApplication();
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> environment;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kApplicationActiveEnvironment, environment));
  CComBSTR name;
  // A name the host cannot give falls into group other.
  IGNORE_RESULT(hostcall::GetString(environment, hostid::kEnvironmentInternalName, name));
  const ui::StateGroup group = ui::StateGroupOf(name);

  bool hostReplace = true;
  HRESULT replaceResult = S_OK;
  if (group == ui::StateGroup::kAssembly) replaceResult = ReadHostReplaceEnabled(application, hostReplace);
  const std::span<const int> order = group == ui::StateGroup::kAssembly ? std::span<const int>(kAssemblyStateOrder)
                                                                        : std::span<const int>(kStateOrder);
  for (const int id : order) {
    CCmdBase* command = CommandSlot(id).get();
    if (command == nullptr) continue;
    const bool enabled = IsEnabledIn(ui::CommandOf(id), group, hostReplace);
    IGNORE_RESULT(command->SetEnabled(enabled ? VARIANT_TRUE : VARIANT_FALSE));
  }
  if (ui::IsEnvironment(name, ui::kDynamicSimulationEnvironment)) {
    IGNORE_RESULT(RemoveCommandsFromSimulationEnvironment());
  }
  if (theHostAppHelper.IsRibbonInterface()) return ShowRibbonForEnvironment(name);
  return replaceResult;
}

HRESULT CServerInstallers::RemoveCommandsFromSimulationEnvironment() {
  if (m_bRemovedFromSimulation) return S_OK;
  // Set before the host is asked: a failed attempt is not repeated.
  m_bRemovedFromSimulation = true;
  IDispatch* application = GetApplication();
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> userInterface;
  CComPtr<IDispatch> environments;
  CComPtr<IDispatch> environment;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kUserInterfaceManager, userInterface));
  RETURN_IF_FAILED(hostcall::GetObject(userInterface, hostid::kUserInterfaceEnvironments, environments));
  const HRESULT lookup = FindByName(environments, CComBSTR(ui::kDynamicSimulationEnvironment), environment);
  if (FAILED(lookup) || !environment) return lookup;
  for (const wchar_t* removal : kSimulationRemovals) {
    CComBSTR internalName(removal);
    IGNORE_RESULT(RemoveCommandFromEnvironment(environment, internalName));
  }
  return lookup;
}

HRESULT CServerInstallers::RemoveCommandFromEnvironment(IDispatch* environment, BSTR internalName) {
  if (environment == nullptr) return E_POINTER;
  CComPtr<IDispatch> definitions;
  const HRESULT listed = hostcall::GetObject(environment, hostid::kEnvironmentControlDefinitions, definitions);
  RETURN_IF_FAILED(listed);
  LONG count = 0;
  if (!definitions || FAILED(hostcall::GetLong(definitions, hostid::kCollectionCount, count))) return listed;
  const CString wanted(internalName);
  for (LONG index = 1; index <= count; ++index) {
    CComPtr<IDispatch> definition;
    CComBSTR name;
    if (FAILED(hostcall::InvokeObject(definitions, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                      {CComVariant(index)}, definition)) ||
        FAILED(hostcall::GetString(definition, hostid::kDefinitionInternalName, name))) {
      continue;
    }
    if (wanted == CString(name)) {
      IGNORE_RESULT(hostcall::Invoke(definitions, hostid::kEnvironmentDefinitionsRemove, DISPATCH_METHOD,
                                     {CComVariant(index)}, nullptr));
      break;
    }
  }
  return listed;
}
