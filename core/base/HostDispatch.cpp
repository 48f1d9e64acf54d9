/*
 * Late-bound calls funnel through Invoke, which lays out the DISPPARAMS and reduces a reported
 * exception to one HRESULT. InvokeAs adds coercion to a wanted VARIANT type, and the number, flag
 * and text readers build on it; InvokeObject calls Invoke directly because it accepts several
 * answer types. No state is kept between calls. Object and text outputs are emptied before the
 * call, while LONG and VARIANT_BOOL outputs are written only on success.
 */
#include "core/base/HostDispatch.h"

#include <vector>

#include "zel/result.h"

namespace hostcall {

HRESULT Invoke(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments, VARIANT* result) {
  if (object == nullptr) return E_POINTER;
  // COM passes arguments last to first.
  std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
  // These are bitwise copies that are never cleared here, so the caller still owns what the
  // arguments hold. Arguments {a, b, c} become {c, b, a}.
  std::vector<VARIANT>(reversed.rbegin(), reversed.rend()).swap(reversed);
  DISPID namedPut = DISPID_PROPERTYPUT;
  DISPPARAMS params{};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in
  // rgvarg, so after the reversal the name falls on the caller's last argument.
  if (kind == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &namedPut;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception{};
  UINT argumentError = 0;
  HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, &exception, &argumentError);
  // Corvael's dispatcher reports a member that failed as an exception that
  // carries the member's HRESULT; the callers tell those HRESULTs apart.
  if (hr == DISP_E_EXCEPTION) {
    // A server may postpone filling in the exception; scode can be read only after this callback
    // has run.
    if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
    // An scode that is no failure would turn the failed call into a success, so DISP_E_EXCEPTION
    // then stands.
    if (FAILED(exception.scode)) hr = exception.scode;
  }
  // The caller of IDispatch::Invoke owns these three strings; those not filled in are null, which
  // SysFreeString accepts.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr;
}

HRESULT InvokeAs(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments, VARTYPE type,
                 CComVariant& value) {
  value.Clear();
  RETURN_IF_FAILED(Invoke(object, id, kind, arguments, &value));
  if (value.vt == type) return S_OK;
  const HRESULT hr = value.ChangeType(type);
  // A failed conversion leaves the host's original answer in place, so it is cleared to keep a
  // value of the wrong type from the caller.
  if (FAILED(hr)) value.Clear();
  return hr;
}

HRESULT GetProperty(IDispatch* object, DISPID id, VARTYPE type, CComVariant& value) {
  return InvokeAs(object, id, DISPATCH_PROPERTYGET, {}, type, value);
}

HRESULT InvokeObject(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments,
                     CComPtr<IDispatch>& value) {
  value.Release();
  CComVariant result;
  RETURN_IF_FAILED(Invoke(object, id, kind, arguments, &result));
  if (result.vt == VT_EMPTY) return S_OK;
  if (result.vt == VT_DISPATCH) {
    value = result.pdispVal;
    return S_OK;
  }
  if (result.vt == VT_UNKNOWN) {
    if (result.punkVal == nullptr) return S_OK;
    // QueryInterface hands over its own reference, and value was released above, so none is
    // overwritten.
    return result.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&value));
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT GetObject(IDispatch* object, DISPID id, CComPtr<IDispatch>& value) {
  return InvokeObject(object, id, DISPATCH_PROPERTYGET, {}, value);
}

HRESULT GetLong(IDispatch* object, DISPID id, LONG& value) {
  CComVariant result;
  RETURN_IF_FAILED(GetProperty(object, id, VT_I4, result));
  value = result.lVal;
  return S_OK;
}

HRESULT GetBool(IDispatch* object, DISPID id, VARIANT_BOOL& value) {
  CComVariant result;
  RETURN_IF_FAILED(GetProperty(object, id, VT_BOOL, result));
  value = result.boolVal;
  return S_OK;
}

HRESULT InvokeString(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments,
                     CComBSTR& value) {
  value.Empty();
  CComVariant result;
  RETURN_IF_FAILED(InvokeAs(object, id, kind, arguments, VT_BSTR, result));
  value.Attach(result.bstrVal);
  // The BSTR now belongs to value; marking the VARIANT empty keeps its destructor from freeing the
  // string a second time.
  result.vt = VT_EMPTY;
  return S_OK;
}

HRESULT GetString(IDispatch* object, DISPID id, CComBSTR& value) {
  return InvokeString(object, id, DISPATCH_PROPERTYGET, {}, value);
}

CString TextOf(BSTR text) { return text != nullptr ? CString(text, static_cast<int>(SysStringLen(text))) : CString(); }

HRESULT InvokeText(IDispatch* object, DISPID id, WORD kind, std::initializer_list<VARIANT> arguments, CString& value) {
  value.Empty();
  CComBSTR text;
  RETURN_IF_FAILED(InvokeString(object, id, kind, arguments, text));
  value = TextOf(text);
  return S_OK;
}

HRESULT GetText(IDispatch* object, DISPID id, CString& value) {
  return InvokeText(object, id, DISPATCH_PROPERTYGET, {}, value);
}

HRESULT PutProperty(IDispatch* object, DISPID id, const VARIANT& value) {
  return Invoke(object, id, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

}  // namespace hostcall
