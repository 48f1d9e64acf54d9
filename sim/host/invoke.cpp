#include "sim/host/invoke.h"

#include <vector>

namespace sim::host {

HRESULT Invoke(IDispatch* target, DISPID id, WORD kind, std::span<const Variant> arguments, Variant* result,
               UINT* argumentError) {
  if (target == nullptr) return E_POINTER;
  // Shallow copies: the callee borrows the values and owns none of them.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPID namedPut = DISPID_PROPERTYPUT;
  DISPPARAMS params{};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  if ((kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    params.rgdispidNamedArgs = &namedPut;
    params.cNamedArgs = 1;
  }
  Variant discarded;
  UINT unusedArgumentError = 0;
  EXCEPINFO exception{};
  HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params,
                              result != nullptr ? result->Receive() : discarded.Receive(), &exception,
                              argumentError != nullptr ? argumentError : &unusedArgumentError);
  // A member that fails reaches a late-bound caller as DISP_E_EXCEPTION with
  // the member's HRESULT in the exception; Corvael, like a caller of the dual
  // interface, sees that HRESULT.
  if (hr == DISP_E_EXCEPTION) {
    if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
    if (FAILED(exception.scode)) hr = exception.scode;
  }
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

HRESULT Invoke(IDispatch* target, DISPID id, WORD kind, std::initializer_list<Variant> arguments, Variant* result,
               UINT* argumentError) {
  return Invoke(target, id, kind, std::span<const Variant>(arguments.begin(), arguments.size()), result, argumentError);
}

}  // namespace sim::host
