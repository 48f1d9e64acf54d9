// VariantChangeType: the conversions between the automation types that the
// add-in and its host exchange, with the results of Windows under the
// invariant locale.
//
// NOTE: conversions to and from VT_CY, VT_DATE, VT_DECIMAL and VT_ERROR are
// not built and answer E_NOTIMPL (Windows converts them); arrays convert only
// to their own type (Windows also turns VT_ARRAY | VT_UI1 into a BSTR and
// back); the lcid is not taken: every conversion reads and writes text as
// under LOCALE_INVARIANT.

#include <oleauto.h>

#include <cfloat>
#include <cmath>
#include <cwchar>

#include "number_text.h"
#include "vartype.h"
#include "zel/result.h"

namespace {

using zelwin::detail::FormatInteger;
using zelwin::detail::FormatReal;
using zelwin::detail::ParseInteger;
using zelwin::detail::ParseReal;

// A scalar source value in the widest form of its kind.
struct Scalar {
  enum class Kind { kEmpty, kInteger, kReal, kBool, kString };
  Kind kind = Kind::kEmpty;
  __int128 integer = 0;
  double real = 0;
  bool isSingle = false;  // a VT_R4, printed to fewer digits
  VARIANT_BOOL boolean = VARIANT_FALSE;
  BSTR string = nullptr;  // borrowed from the source
};

bool ReadScalar(const VARIANT& source, Scalar* value) {
  using Kind = Scalar::Kind;
  value->kind = Kind::kInteger;
  switch (source.vt) {
    case VT_EMPTY:
      value->kind = Kind::kEmpty;
      return true;
    case VT_I1:
      value->integer = static_cast<signed char>(source.cVal);
      return true;
    case VT_UI1:
      value->integer = source.bVal;
      return true;
    case VT_I2:
      value->integer = source.iVal;
      return true;
    case VT_UI2:
      value->integer = source.uiVal;
      return true;
    case VT_I4:
      value->integer = source.lVal;
      return true;
    case VT_UI4:
      value->integer = source.ulVal;
      return true;
    case VT_I8:
      value->integer = source.llVal;
      return true;
    case VT_UI8:
      value->integer = source.ullVal;
      return true;
    case VT_INT:
      value->integer = source.intVal;
      return true;
    case VT_UINT:
      value->integer = source.uintVal;
      return true;
    case VT_R4:
      value->kind = Kind::kReal;
      value->real = source.fltVal;
      value->isSingle = true;
      return true;
    case VT_R8:
      value->kind = Kind::kReal;
      value->real = source.dblVal;
      return true;
    case VT_BOOL:
      value->kind = Kind::kBool;
      value->boolean = source.boolVal;
      return true;
    case VT_BSTR:
      value->kind = Kind::kString;
      value->string = source.bstrVal;
      return true;
    default:
      return false;
  }
}

bool IntegerRange(VARTYPE vt, __int128* min, __int128* max) {
  auto range = [&](__int128 low, __int128 high) {
    *min = low;
    *max = high;
    return true;
  };
  switch (vt) {
    case VT_I1:
      return range(-128, 127);
    case VT_UI1:
      return range(0, 0xFF);
    case VT_I2:
      return range(-32768, 32767);
    case VT_UI2:
      return range(0, 0xFFFF);
    case VT_I4:
    case VT_INT:
      return range(-2147483647 - 1, 2147483647);
    case VT_UI4:
    case VT_UINT:
      return range(0, 0xFFFFFFFFu);
    case VT_I8:
      return range(-9223372036854775807LL - 1, 9223372036854775807LL);
    case VT_UI8:
      return range(0, 0xFFFFFFFFFFFFFFFFull);
    default:
      return false;
  }
}

void StoreInteger(VARTYPE vt, __int128 value, VARIANT* dest) {
  switch (vt) {
    case VT_I1:
      dest->cVal = static_cast<CHAR>(value);
      break;
    case VT_UI1:
      dest->bVal = static_cast<BYTE>(value);
      break;
    case VT_I2:
      dest->iVal = static_cast<SHORT>(value);
      break;
    case VT_UI2:
      dest->uiVal = static_cast<USHORT>(value);
      break;
    case VT_I4:
      dest->lVal = static_cast<LONG>(value);
      break;
    case VT_UI4:
      dest->ulVal = static_cast<ULONG>(value);
      break;
    case VT_I8:
      dest->llVal = static_cast<LONGLONG>(value);
      break;
    case VT_UI8:
      dest->ullVal = static_cast<ULONGLONG>(value);
      break;
    case VT_INT:
      dest->intVal = static_cast<INT>(value);
      break;
    case VT_UINT:
      dest->uintVal = static_cast<UINT>(value);
      break;
  }
}

// Windows rounds a real number half to even when it becomes an integer.
HRESULT RoundToInteger(double real, __int128* value) {
  constexpr double kBeyondAnyInteger = 2e19;
  if (!(std::fabs(real) < kBeyondAnyInteger)) return DISP_E_OVERFLOW;  // NaN included
  double whole = std::floor(real);
  const double fraction = real - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2) != 0)) whole += 1;
  *value = static_cast<__int128>(whole);
  return S_OK;
}

HRESULT ToInteger(const Scalar& source, VARTYPE vt, VARIANT* dest) {
  __int128 min = 0;
  __int128 max = 0;
  IntegerRange(vt, &min, &max);
  __int128 value = 0;
  switch (source.kind) {
    case Scalar::Kind::kEmpty:
      break;
    case Scalar::Kind::kInteger:
      value = source.integer;
      break;
    case Scalar::Kind::kReal:
      RETURN_IF_FAILED(RoundToInteger(source.real, &value));
      break;
    case Scalar::Kind::kBool:
      // Windows keeps the bits of the VARIANT_BOOL: VARIANT_TRUE becomes
      // all ones in an unsigned type, not an overflow.
      value = min == 0 ? source.boolean & max : source.boolean;
      break;
    case Scalar::Kind::kString:
      RETURN_IF_FAILED(ParseInteger(source.string, min, max, &value));
      break;
  }
  RETURN_HR_IF(DISP_E_OVERFLOW, value < min || value > max);
  StoreInteger(vt, value, dest);
  return S_OK;
}

HRESULT ToReal(const Scalar& source, VARTYPE vt, VARIANT* dest) {
  double value = 0;
  switch (source.kind) {
    case Scalar::Kind::kEmpty:
      break;
    case Scalar::Kind::kInteger:
      value = static_cast<double>(source.integer);
      break;
    case Scalar::Kind::kReal:
      value = source.real;
      break;
    case Scalar::Kind::kBool:
      value = source.boolean;
      break;
    case Scalar::Kind::kString:
      RETURN_IF_FAILED(ParseReal(source.string, &value));
      break;
  }
  if (vt == VT_R8) {
    dest->dblVal = value;
    return S_OK;
  }
  RETURN_HR_IF(DISP_E_OVERFLOW, std::fabs(value) > FLT_MAX);
  dest->fltVal = static_cast<FLOAT>(value);
  return S_OK;
}

bool EqualsIgnoringAsciiCase(BSTR text, const wchar_t* word) {
  for (; *word; ++text, ++word) {
    const wchar_t c = *text >= L'a' && *text <= L'z' ? static_cast<wchar_t>(*text - L'a' + L'A') : *text;
    const wchar_t w = *word >= L'a' && *word <= L'z' ? static_cast<wchar_t>(*word - L'a' + L'A') : *word;
    if (c != w) return false;
  }
  return *text == L'\0';
}

// "True" and "False" in any case, the fixed forms "#TRUE#" and "#FALSE#",
// else a number, which is true unless zero.
HRESULT ParseBool(BSTR text, VARIANT_BOOL* value) {
  if (text && (std::wcscmp(text, L"#TRUE#") == 0 || std::wcscmp(text, L"#FALSE#") == 0)) {
    *value = text[1] == L'T' ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  if (text && EqualsIgnoringAsciiCase(text, L"True")) {
    *value = VARIANT_TRUE;
    return S_OK;
  }
  if (text && EqualsIgnoringAsciiCase(text, L"False")) {
    *value = VARIANT_FALSE;
    return S_OK;
  }
  double number = 0;
  RETURN_IF_FAILED(ParseReal(text, &number));
  *value = number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ToBool(const Scalar& source, VARIANT* dest) {
  bool value = false;
  switch (source.kind) {
    case Scalar::Kind::kEmpty:
      break;
    case Scalar::Kind::kInteger:
      value = source.integer != 0;
      break;
    case Scalar::Kind::kReal:
      value = source.real != 0;
      break;
    case Scalar::Kind::kBool:
      value = source.boolean != VARIANT_FALSE;
      break;
    case Scalar::Kind::kString:
      return ParseBool(source.string, &dest->boolVal);
  }
  dest->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ToString(const Scalar& source, USHORT flags, VARIANT* dest) {
  BSTR text = nullptr;
  switch (source.kind) {
    case Scalar::Kind::kEmpty:
      text = SysAllocStringLen(nullptr, 0);
      break;
    case Scalar::Kind::kInteger:
      text = FormatInteger(source.integer);
      break;
    case Scalar::Kind::kReal:
      text = FormatReal(source.real, source.isSingle ? 7 : 15);
      break;
    case Scalar::Kind::kBool:
      if (flags & VARIANT_ALPHABOOL) {
        text = SysAllocString(source.boolean != VARIANT_FALSE ? L"True" : L"False");
      } else {
        text = FormatInteger(source.boolean);
      }
      break;
    case Scalar::Kind::kString:
      return zelwin::detail::CopyBstr(source.string, &dest->bstrVal);
  }
  RETURN_HR_IF(E_OUTOFMEMORY, !text);
  dest->bstrVal = text;
  return S_OK;
}

// Between the interface types, a QueryInterface; a null pointer stays null.
HRESULT ToInterface(const VARIANT& source, VARTYPE vt, VARIANT* dest) {
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH);
  dest->punkVal = nullptr;
  if (!source.punkVal) return S_OK;
  return source.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                        reinterpret_cast<void**>(&dest->punkVal));
}

// An object converts to a scalar through its value property (DISPID_VALUE).
HRESULT FromValueProperty(IDispatch* object, USHORT flags, VARTYPE vt, VARIANT* dest) {
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, flags & VARIANT_NOVALUEPROP);
  RETURN_HR_IF(DISP_E_BADVARTYPE, !object);
  DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
  const IID noInterface = {};
  VARIANT property;
  VariantInit(&property);
  RETURN_HR_IF(DISP_E_TYPEMISMATCH,
               FAILED(object->Invoke(DISPID_VALUE, noInterface, LOCALE_INVARIANT, DISPATCH_PROPERTYGET, &noArguments,
                                     &property, nullptr, nullptr)));
  const HRESULT hr = VariantChangeType(dest, &property, flags, vt);
  IGNORE_RESULT(VariantClear(&property));  // a value from Invoke is ours to clear; clearing a valid one cannot fail
  return hr;
}

bool IsNotBuilt(VARTYPE vt) { return vt == VT_CY || vt == VT_DATE || vt == VT_DECIMAL || vt == VT_ERROR; }

// Converts source, which is no reference, into dest, which holds nothing.
HRESULT Coerce(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT* dest) {
  if (source.vt == vt) return VariantCopy(dest, &source);
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, (source.vt | vt) & (VT_ARRAY | VT_BYREF));
  if (vt == VT_EMPTY || vt == VT_NULL) {
    // Windows empties any value but an error code; only VT_NULL takes a null.
    RETURN_HR_IF(DISP_E_TYPEMISMATCH, source.vt == VT_ERROR || (vt == VT_EMPTY && source.vt == VT_NULL));
    dest->vt = vt;
    return S_OK;
  }
  RETURN_HR_IF(E_NOTIMPL, IsNotBuilt(source.vt) || IsNotBuilt(vt));
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    RETURN_IF_FAILED(ToInterface(source, vt, dest));
    dest->vt = vt;
    return S_OK;
  }
  if (source.vt == VT_DISPATCH) return FromValueProperty(source.pdispVal, flags, vt, dest);
  Scalar value;
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, !ReadScalar(source, &value));
  __int128 unusedMin = 0;
  __int128 unusedMax = 0;
  HRESULT hr = DISP_E_TYPEMISMATCH;
  if (IntegerRange(vt, &unusedMin, &unusedMax)) {
    hr = ToInteger(value, vt, dest);
  } else if (vt == VT_R4 || vt == VT_R8) {
    hr = ToReal(value, vt, dest);
  } else if (vt == VT_BOOL) {
    hr = ToBool(value, dest);
  } else if (vt == VT_BSTR) {
    hr = ToString(value, flags, dest);
  }
  RETURN_IF_FAILED(hr);
  dest->vt = vt;
  return S_OK;
}

}  // namespace

// The source is dereferenced and converted into a new value first, so that
// converting in place (dest == source) works and a failure leaves the
// destination as it was.
EXTERN_C HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  RETURN_HR_IF(E_INVALIDARG, !pvargDest || !pvarSrc);
  RETURN_IF_FAILED(zelwin::detail::ValidateVariantType(pvarSrc->vt));
  RETURN_IF_FAILED(zelwin::detail::ValidateVariantType(vt));
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, (pvarSrc->vt & VT_BYREF) && !pvarSrc->byref);
  VARIANT source;
  VariantInit(&source);
  RETURN_IF_FAILED(VariantCopyInd(&source, pvarSrc));
  VARIANT converted;
  VariantInit(&converted);
  const HRESULT hr = Coerce(source, wFlags, vt, &converted);
  IGNORE_RESULT(VariantClear(&source));  // a copy just made always clears
  RETURN_IF_FAILED(hr);
  const HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    IGNORE_RESULT(VariantClear(&converted));
    return cleared;
  }
  *pvargDest = converted;
  return S_OK;
}
