// VariantChangeType: the conversions between the automation types that the
// add-in and its host exchange, with the results of Windows under the
// invariant locale.
//
// NOTE: conversions to and from VT_CY, VT_DECIMAL and VT_ERROR are not
// built and answer E_NOTIMPL (Windows converts them); arrays convert only
// to their own type (Windows also turns VT_ARRAY | VT_UI1 into a BSTR and
// back); the lcid is not taken: every conversion reads and writes text as
// under LOCALE_INVARIANT (a date as "MM/DD/YYYY", with " HH:MM:SS" when it
// has a time of day; read also with one-digit month and day, an "AM"/"PM"
// hour and in the form "YYYY-MM-DD"). VarCmp compares texts, numbers and
// dates among themselves; a text against a number answers
// DISP_E_TYPEMISMATCH (Windows converts one of them).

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
  enum class Kind { kEmpty, kInteger, kReal, kBool, kString, kDate };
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
    case VT_DATE:
      value->kind = Kind::kDate;
      value->real = source.date;
      return true;
    default:
      return false;
  }
}

// Dates count days from 30 December 1899; before it the whole days count
// back while the fraction still counts the time of day forward.
constexpr double kFirstDate = -657434.0;     // 1 January 100
constexpr double kLastDate = 2958465.99999;  // 31 December 9999, the day's last second
constexpr long long kDaysFrom1970To1899 = -25569;

// Days since 1 January 1970 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

void CivilFromDays(long long days, long long* year, unsigned* month, unsigned* day) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  *month = shifted < 10 ? shifted + 3 : shifted - 9;
  *year = static_cast<long long>(yearOfEra) + era * 400 + (*month <= 2);
}

bool IsValidDay(long long year, unsigned month, unsigned day) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  long long y = 0;
  unsigned m = 0;
  unsigned d = 0;
  CivilFromDays(DaysFromCivil(year, month, day), &y, &m, &d);
  return y == year && m == month && d == day;
}

// The date of a day and a time of day in seconds.
double DateOf(long long year, unsigned month, unsigned day, long seconds) {
  const double days = static_cast<double>(DaysFromCivil(year, month, day) - kDaysFrom1970To1899);
  const double fraction = seconds / 86400.0;
  return days >= 0 ? days + fraction : days - fraction;
}

BSTR FormatDate(double date) {
  const double whole = std::trunc(date);
  long seconds = std::lround(std::fabs(date - whole) * 86400.0);
  long long days = static_cast<long long>(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += date < 0 ? -1 : 1;
  }
  long long year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days + kDaysFrom1970To1899, &year, &month, &day);
  wchar_t text[32];
  if (seconds == 0) {
    std::swprintf(text, 32, L"%02u/%02u/%04lld", month, day, year);
  } else {
    std::swprintf(text, 32, L"%02u/%02u/%04lld %02ld:%02ld:%02ld", month, day, year, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  }
  return SysAllocString(text);
}

// Reads up to `most` digits; false without any.
bool ReadNumber(const wchar_t*& at, int most, long long* value) {
  *value = 0;
  int digits = 0;
  while (digits < most && *at >= L'0' && *at <= L'9') {
    *value = *value * 10 + (*at++ - L'0');
    ++digits;
  }
  return digits > 0;
}

void SkipBlanks(const wchar_t*& at) {
  while (*at == L' ') ++at;
}

bool ReadTime(const wchar_t*& at, long* seconds) {
  long long hour = 0;
  long long minute = 0;
  long long second = 0;
  if (!ReadNumber(at, 2, &hour) || *at++ != L':' || !ReadNumber(at, 2, &minute)) return false;
  if (*at == L':' && (++at, !ReadNumber(at, 2, &second))) return false;
  SkipBlanks(at);
  if ((at[0] == L'A' || at[0] == L'P' || at[0] == L'a' || at[0] == L'p') && (at[1] == L'M' || at[1] == L'm')) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (at[0] == L'P' || at[0] == L'p' ? 12 : 0);
    at += 2;
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  *seconds = static_cast<long>(hour * 3600 + minute * 60 + second);
  return true;
}

HRESULT ParseDate(const OLECHAR* text, double* date) {
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, !text);
  const wchar_t* at = text;
  SkipBlanks(at);
  long long first = 0;
  long long second = 0;
  long long third = 0;
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, !ReadNumber(at, 4, &first));
  const wchar_t separator = *at;
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, separator != L'/' && separator != L'-');
  ++at;
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, !ReadNumber(at, 2, &second) || *at++ != separator || !ReadNumber(at, 4, &third));
  const bool yearFirst = separator == L'-';
  const long long year = yearFirst ? first : third;
  const unsigned month = static_cast<unsigned>(yearFirst ? second : first);
  const unsigned day = static_cast<unsigned>(yearFirst ? third : second);
  long seconds = 0;
  SkipBlanks(at);
  if (*at != L'\0') RETURN_HR_IF(DISP_E_TYPEMISMATCH, !ReadTime(at, &seconds));
  SkipBlanks(at);
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, *at != L'\0' || !IsValidDay(year, month, day));
  *date = DateOf(year, month, day, seconds);
  return S_OK;
}

// The scalar as a double; a string is read by the target type's own parser.
HRESULT ToDouble(const Scalar& source, HRESULT (*parse)(const OLECHAR*, double*), double* value) {
  switch (source.kind) {
    case Scalar::Kind::kEmpty:
      *value = 0;
      return S_OK;
    case Scalar::Kind::kInteger:
      *value = static_cast<double>(source.integer);
      return S_OK;
    case Scalar::Kind::kReal:
    case Scalar::Kind::kDate:
      *value = source.real;
      return S_OK;
    case Scalar::Kind::kBool:
      *value = source.boolean;
      return S_OK;
    case Scalar::Kind::kString:
      return parse(source.string, value);
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ToDate(const Scalar& source, VARIANT* dest) {
  double value = 0;
  RETURN_IF_FAILED(ToDouble(source, ParseDate, &value));
  RETURN_HR_IF(DISP_E_OVERFLOW, !(value >= kFirstDate && value <= kLastDate));
  dest->date = value;
  return S_OK;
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
    case Scalar::Kind::kDate:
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
  RETURN_IF_FAILED(ToDouble(source, ParseReal, &value));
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
    case Scalar::Kind::kDate:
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
    case Scalar::Kind::kDate:
      text = FormatDate(source.real);
      break;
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

bool IsNotBuilt(VARTYPE vt) { return vt == VT_CY || vt == VT_DECIMAL || vt == VT_ERROR; }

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
  } else if (vt == VT_DATE) {
    hr = ToDate(value, dest);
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

// Texts by VarBstrCmp; numbers, dates and booleans by their values; an
// empty value as the empty text or 0.
EXTERN_C HRESULT WINAPI VarCmp(LPVARIANT pvarLeft, LPVARIANT pvarRight, LCID lcid, ULONG dwFlags) {
  RETURN_HR_IF(E_INVALIDARG, !pvarLeft || !pvarRight);
  if (pvarLeft->vt == VT_NULL || pvarRight->vt == VT_NULL) return VARCMP_NULL;
  Scalar left;
  Scalar right;
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, !ReadScalar(*pvarLeft, &left) || !ReadScalar(*pvarRight, &right));
  using Kind = Scalar::Kind;
  const bool leftText = left.kind == Kind::kString || (left.kind == Kind::kEmpty && right.kind == Kind::kString);
  const bool rightText = right.kind == Kind::kString || (right.kind == Kind::kEmpty && left.kind == Kind::kString);
  if (leftText && rightText) return VarBstrCmp(left.string, right.string, lcid, dwFlags);
  RETURN_HR_IF(DISP_E_TYPEMISMATCH, leftText || rightText);
  auto number = [](const Scalar& value) {
    switch (value.kind) {
      case Kind::kInteger:
        return static_cast<long double>(value.integer);
      case Kind::kReal:
      case Kind::kDate:
        return static_cast<long double>(value.real);
      case Kind::kBool:
        return static_cast<long double>(value.boolean);
      default:
        return 0.0L;
    }
  };
  const long double a = number(left);
  const long double b = number(right);
  return a < b ? VARCMP_LT : a > b ? VARCMP_GT : VARCMP_EQ;
}
