// Late-bound calls on host objects. The add-in reaches Corvael only through
// IDispatch::Invoke by dispatch identifier; these helpers build the
// DISPPARAMS, ask for the VARIANT type the caller expects and hand back the
// host's HRESULT: a member that failed comes back as its own HRESULT (read
// from the exception that the host's dispatcher reports), a success code as
// the host answered it.
#pragma once

#include <afxstr.h>
#include <atlbase.h>

#include <initializer_list>

namespace hostcall {

// Calls a member and coerces its answer to `type`; DISP_E_TYPEMISMATCH when
// the answer cannot be coerced. `value` is cleared first. GetProperty reads
// a property without arguments.
HRESULT InvokeAs(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments, VARTYPE type,
                 CComVariant& value);
HRESULT GetProperty(IDispatch* object, DISPID id, VARTYPE type, CComVariant& value);

// Calls a member (InvokeObject) or reads a property (GetObject) whose answer
// is an object; S_OK with a null object is possible when the host answers
// VT_EMPTY or a null pointer.
HRESULT InvokeObject(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments,
                     CComPtr<IDispatch>& value);
HRESULT GetObject(IDispatch* object, DISPID id, CComPtr<IDispatch>& value);
HRESULT GetLong(IDispatch* object, DISPID id, LONG& value);
HRESULT GetBool(IDispatch* object, DISPID id, VARIANT_BOOL& value);
// Calls a member (InvokeString) or reads a property (GetString) whose answer
// is a text.
HRESULT InvokeString(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments,
                     CComBSTR& value);
HRESULT GetString(IDispatch* object, DISPID id, CComBSTR& value);

// A host's text as it arrives: by the BSTR's length, not up to its first
// NUL, so that a NUL inside stays in the text and the checks where the text
// is used refuse it instead of its rest silently falling away. Null is "".
CString TextOf(BSTR text);
// InvokeString and GetString, the answer read by TextOf.
HRESULT InvokeText(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments, CString& value);
HRESULT GetText(IDispatch* object, DISPID id, CString& value);

HRESULT PutProperty(IDispatch* object, DISPID id, const VARIANT& value);

// Calls a method (or a parameterised property get) with the arguments in
// the order the host's documentation lists them.
HRESULT Invoke(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments, VARIANT* result);

}  // namespace hostcall
