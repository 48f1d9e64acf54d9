// Calls through the client's callback as the add-in makes them: BSTRs in,
// the result taken over and freed.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <memory>
#include <string>

#include "pdm/QRTCallback.h"
#include "sim/pdm/callback_object.h"
#include "sim/pdm/client_core.h"

namespace sim::pdm::testing_support {

struct TextResult {
  HRESULT hr;
  std::wstring text;
};

struct CallResult {
  HRESULT hr;
  LONG value;
};

inline std::wstring TakeText(BSTR text) {
  std::wstring taken = text == nullptr ? std::wstring() : std::wstring(text, SysStringLen(text));
  SysFreeString(text);
  return taken;
}

inline TextResult PrepThrough(IQRTCallback* callback, const std::wstring& expression) {
  BSTR request = SysAllocString(expression.c_str());
  BSTR result = nullptr;
  const HRESULT hr = callback->Prep(request, &result);
  SysFreeString(request);
  return TextResult{hr, TakeText(result)};
}

inline TextResult UtexThrough(IQRTCallback* callback, const std::wstring& key) {
  BSTR request = SysAllocString(key.c_str());
  BSTR result = nullptr;
  const HRESULT hr = callback->Utex(request, &result);
  SysFreeString(request);
  return TextResult{hr, TakeText(result)};
}

inline CallResult CallThrough(IQRTCallback* callback, const std::wstring& command, const std::wstring& argument) {
  BSTR cmd = SysAllocString(command.c_str());
  BSTR arg1 = SysAllocString(argument.c_str());
  BSTR arg2 = SysAllocString(L"");
  LONG value = 0;
  const HRESULT hr = callback->Call(cmd, arg1, arg2, &value);
  SysFreeString(cmd);
  SysFreeString(arg1);
  SysFreeString(arg2);
  return CallResult{hr, value};
}

// A client core and its callback object on the test's own thread, for what
// does not need the client's apartment.
class InThreadClient {
 public:
  InThreadClient() : core_(std::make_shared<ClientCore>()), callback_(new CallbackObject(core_)) {}
  ~InThreadClient() { callback_->Release(); }
  InThreadClient(const InThreadClient&) = delete;
  InThreadClient& operator=(const InThreadClient&) = delete;

  ClientCore& Core() { return *core_; }
  // DOES NOT AddRef.
  CallbackObject* Callback() { return callback_; }

  TextResult Prep(const std::wstring& expression) { return PrepThrough(callback_, expression); }
  TextResult Utex(const std::wstring& key) { return UtexThrough(callback_, key); }
  CallResult Call(const std::wstring& command, const std::wstring& argument) {
    return CallThrough(callback_, command, argument);
  }

 private:
  std::shared_ptr<ClientCore> core_;
  CallbackObject* callback_;
};

}  // namespace sim::pdm::testing_support
