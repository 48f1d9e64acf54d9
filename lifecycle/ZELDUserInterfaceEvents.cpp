#include "lifecycle/ZELDUserInterfaceEvents.h"

#include <afxstr.h>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

namespace {

constexpr LONG kAfterChange = 4098;
constexpr LONG kEnvironmentActivated = 0xC701;
constexpr LONG kEnvironmentResumed = 0xC703;
// Compared exactly: the host names the mould environment so.
constexpr wchar_t kMoldEnvironment[] = L"MoldEnvironment";

}  // namespace

HRESULT CZELDUserInterfaceEvents::OnEnvironmentChange(IDispatch* environment, LONG environmentState, LONG timing,
                                                      IDispatch* /*context*/, LONG* handlingCode) {
  if (handlingCode == nullptr) return E_POINTER;
  CComBSTR name;
  if (environment != nullptr) IGNORE_RESULT(hostcall::GetString(environment, hostid::kEnvironmentInternalName, name));
  if (timing != kAfterChange ||
      (environmentState != kEnvironmentActivated && environmentState != kEnvironmentResumed)) {
    return S_OK;
  }
  CAddInCore::GetInstance()->UpdateCommandStates();
  if (CString(name) == kMoldEnvironment && theKestranaApp.GetIniInt(L"Corvael", L"DisableODRMsg", 0) == 0) {
    const CString text = theKestranaApp.GetText(L"CRVT750", 0, CString());
    CMsgHandler::TheMsgHandler()->ShowMessage(text, MB_ICONEXCLAMATION, nullptr);
  }
  return S_OK;
}
