#include "sim/pdm/addin_connection.h"

#include <oleauto.h>

#include <utility>

#include "zel/result.h"

namespace sim::pdm {
namespace {

// Members of the add-in's type library that the client calls.
constexpr DISPID kServerAutomation = 0x3001204;
constexpr DISPID kAutomationInitialize = 1;
constexpr DISPID kAutomationSetQRTCallback = 2;

HRESULT InvokeWith(IDispatch* target, DISPID member, WORD kind, VARIANT* argument, VARIANT* result) {
  DISPPARAMS parameters = {argument, nullptr, argument != nullptr ? 1u : 0u, 0};
  EXCEPINFO exception{};
  UINT argumentError = 0;
  HRESULT hr =
      target->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, &exception, &argumentError);
  // A member that fails reaches a late-bound caller as DISP_E_EXCEPTION with
  // its HRESULT in the exception, which is what the client goes by.
  if (hr == DISP_E_EXCEPTION) {
    if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
    if (FAILED(exception.scode)) hr = exception.scode;
  }
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

}  // namespace

AddInConnection::~AddInConnection() {
  if (automation_ != nullptr) std::exchange(automation_, nullptr)->Release();
}

HRESULT AddInConnection::FindAutomation(IDispatch* server) {
  RETURN_HR_IF(E_POINTER, server == nullptr);
  if (automation_ != nullptr) std::exchange(automation_, nullptr)->Release();
  VARIANT result;
  VariantInit(&result);
  RETURN_IF_FAILED(InvokeWith(server, kServerAutomation, DISPATCH_PROPERTYGET, nullptr, &result));
  if (result.vt == VT_DISPATCH && result.pdispVal != nullptr) {
    automation_ = std::exchange(result.pdispVal, nullptr);
    result.vt = VT_EMPTY;
  }
  IGNORE_RESULT(VariantClear(&result));
  return automation_ != nullptr ? S_OK : E_POINTER;
}

HRESULT AddInConnection::Initialize() { return CallWithCallback(kAutomationInitialize); }

HRESULT AddInConnection::HandOverCallback() { return CallWithCallback(kAutomationSetQRTCallback); }

HRESULT AddInConnection::CallWithCallback(DISPID member) {
  RETURN_HR_IF(E_UNEXPECTED, automation_ == nullptr);
  IQRTCallback* callback = nullptr;
  RETURN_IF_FAILED(client_.GetCallback(&callback));
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_DISPATCH;
  argument.pdispVal = callback;  // the argument's reference, given back below
  const HRESULT hr = InvokeWith(automation_, member, DISPATCH_METHOD, &argument, nullptr);
  IGNORE_RESULT(VariantClear(&argument));
  return hr;
}

}  // namespace sim::pdm
