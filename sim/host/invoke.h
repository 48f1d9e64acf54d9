// Late-bound calls as Corvael and its add-ins make them: the arguments in the
// order a member lists them, turned into the DISPPARAMS that COM wants (last
// argument first, the named DISPID_PROPERTYPUT for a property put).
#pragma once

#include <oaidl.h>

#include <initializer_list>
#include <span>

#include "sim/host/variant.h"

namespace sim::host {

// The arguments stay the caller's: the callee writes only through by-reference
// ones. `result` and `argumentError` may be null.
HRESULT Invoke(IDispatch* target, DISPID id, WORD kind, std::span<const Variant> arguments, Variant* result = nullptr,
               UINT* argumentError = nullptr);
HRESULT Invoke(IDispatch* target, DISPID id, WORD kind, std::initializer_list<Variant> arguments,
               Variant* result = nullptr, UINT* argumentError = nullptr);

inline HRESULT GetProperty(IDispatch* target, DISPID id, Variant* result) {
  return Invoke(target, id, DISPATCH_PROPERTYGET, {}, result);
}
inline HRESULT PutProperty(IDispatch* target, DISPID id, const Variant& value) {
  return Invoke(target, id, DISPATCH_PROPERTYPUT, std::span<const Variant>(&value, 1));
}

}  // namespace sim::host
