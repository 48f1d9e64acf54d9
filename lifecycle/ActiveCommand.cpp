/*
 * Reads two values from the host by dispatch id and folds each HRESULT failure into a plain false.
 */
#include "lifecycle/ActiveCommand.h"

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"

namespace {
constexpr DISPID kActiveCommandName = 0x3003323;
constexpr DISPID kNameValueMapValue = 0x3004C02;
}  // namespace

namespace filedialog {

bool ReadActiveCommand(IDispatch* application, CString& command) {
  CComPtr<IDispatch> commandManager;
  return SUCCEEDED(hostcall::GetObject(application, hostid::kCommandManager, commandManager)) && commandManager &&
         SUCCEEDED(hostcall::GetText(commandManager, kActiveCommandName, command));
}

bool ReadContextText(IDispatch* context, const wchar_t* name, CString& value) {
  // Emptied before the checks, so a false return leaves no stale text behind.
  value.Empty();
  if (context == nullptr) return false;
  CComVariant read;
  CComVariant key(name);
  if (FAILED(hostcall::Invoke(context, kNameValueMapValue, DISPATCH_PROPERTYGET, {key}, &read)) || read.vt != VT_BSTR)
    return false;
  // A null BSTR also passes the type check and gives true with an empty text.
  value = read.bstrVal;
  return true;
}

}  // namespace filedialog
