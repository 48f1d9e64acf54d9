// Late-bound calls on host objects. The add-in reaches Corvael only through
// IDispatch::Invoke by dispatch identifier; these helpers build the
// DISPPARAMS, ask for the VARIANT type the caller expects and hand back the
// host's HRESULT unchanged.
#pragma once

#include <atlbase.h>

#include <initializer_list>

namespace hostcall {

// Reads a property and coerces it to `type`; DISP_E_TYPEMISMATCH when the
// answer cannot be coerced. `value` is cleared first.
HRESULT GetProperty(IDispatch* object, DISPID id, VARTYPE type, CComVariant& value);

// Reads a property that holds an object; S_OK with a null object is
// possible when the host answers VT_EMPTY or a null dispatch pointer.
HRESULT GetObject(IDispatch* object, DISPID id, CComPtr<IDispatch>& value);
HRESULT GetLong(IDispatch* object, DISPID id, LONG& value);
HRESULT GetBool(IDispatch* object, DISPID id, VARIANT_BOOL& value);
HRESULT GetString(IDispatch* object, DISPID id, CComBSTR& value);

HRESULT PutProperty(IDispatch* object, DISPID id, const VARIANT& value);

// Calls a method (or a parameterised property get) with the arguments in
// the order the host's documentation lists them.
HRESULT Invoke(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments, VARIANT* result);

}  // namespace hostcall
