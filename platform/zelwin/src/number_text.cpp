#include "number_text.h"

#include <charconv>
#include <system_error>

namespace zelwin::detail {

namespace {

// A number read from text as sign, significant digits and a power of ten:
// the value is digits x 10^exponent. Digits beyond kMaxDigits only count
// towards rounding; no integer type needs more than 20.
struct DecimalNumber {
  static constexpr int kMaxDigits = 40;
  bool negative = false;
  unsigned char digits[kMaxDigits] = {};
  int count = 0;
  int exponent = 0;
  bool droppedNonZero = false;

  void Add(unsigned digit, bool inFraction) {
    if (count == 0 && digit == 0) {
      if (inFraction) --exponent;  // leading zeros carry no digits
    } else if (count < kMaxDigits) {
      digits[count++] = static_cast<unsigned char>(digit);
      if (inFraction) --exponent;
    } else {
      if (!inFraction) ++exponent;
      droppedNonZero = droppedNonZero || digit != 0;
    }
  }
};

bool IsWhite(OLECHAR c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
bool IsDigit(OLECHAR c) { return c >= L'0' && c <= L'9'; }

// The exponent saturates well beyond any double's range, so that absurd
// texts cannot overflow the arithmetic.
constexpr int kExponentLimit = 100000;

// Reads text as a number; false when it is none. Reading stops at the first
// NUL, as Windows reads the text.
bool ReadDecimal(const OLECHAR* text, DecimalNumber* number) {
  if (!text) return false;
  const OLECHAR* p = text;
  while (IsWhite(*p)) ++p;
  if (*p == L'+' || *p == L'-') number->negative = *p++ == L'-';
  bool anyDigit = false;
  for (; IsDigit(*p) || (*p == L',' && anyDigit); ++p) {
    if (*p == L',') continue;
    number->Add(static_cast<unsigned>(*p - L'0'), false);
    anyDigit = true;
  }
  if (*p == L'.') {
    for (++p; IsDigit(*p); ++p) {
      number->Add(static_cast<unsigned>(*p - L'0'), true);
      anyDigit = true;
    }
  }
  if (!anyDigit) return false;
  if (*p == L'e' || *p == L'E') {
    ++p;
    bool negativeExponent = false;
    if (*p == L'+' || *p == L'-') negativeExponent = *p++ == L'-';
    if (!IsDigit(*p)) return false;
    int exponent = 0;
    for (; IsDigit(*p); ++p) exponent = exponent < kExponentLimit ? exponent * 10 + (*p - L'0') : exponent;
    number->exponent += negativeExponent ? -exponent : exponent;
  }
  while (IsWhite(*p)) ++p;
  return *p == L'\0';
}

BSTR AllocateNarrow(const char* text, std::size_t length) {
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (!result) return nullptr;
  for (std::size_t i = 0; i < length; ++i) result[i] = static_cast<OLECHAR>(text[i]);
  return result;
}

}  // namespace

HRESULT ParseInteger(const OLECHAR* text, __int128 min, __int128 max, __int128* value) {
  DecimalNumber number;
  if (!ReadDecimal(text, &number)) return DISP_E_TYPEMISMATCH;
  if (number.count == 0) {
    *value = 0;
    return S_OK;
  }
  const int integerDigits = number.count + number.exponent;
  if (integerDigits > 20) return DISP_E_OVERFLOW;  // beyond 64 bits
  __int128 magnitude = 0;
  for (int i = 0; i < integerDigits; ++i) magnitude = magnitude * 10 + (i < number.count ? number.digits[i] : 0);
  if (integerDigits >= 0 && integerDigits < number.count) {
    const unsigned first = number.digits[integerDigits];
    bool restNonZero = number.droppedNonZero;
    for (int i = integerDigits + 1; i < number.count && !restNonZero; ++i) restNonZero = number.digits[i] != 0;
    if (first > 5 || (first == 5 && (restNonZero || magnitude % 2 != 0))) ++magnitude;
  }
  const __int128 result = number.negative ? -magnitude : magnitude;
  if (result < min || result > max) return DISP_E_OVERFLOW;
  *value = result;
  return S_OK;
}

HRESULT ParseReal(const OLECHAR* text, double* value) {
  DecimalNumber number;
  if (!ReadDecimal(text, &number)) return DISP_E_TYPEMISMATCH;
  double magnitude = 0;
  if (number.count > 0) {
    char buffer[DecimalNumber::kMaxDigits + 16];
    char* end = buffer;
    for (int i = 0; i < number.count; ++i) *end++ = static_cast<char>('0' + number.digits[i]);
    *end++ = 'e';
    end = std::to_chars(end, buffer + sizeof buffer, number.exponent).ptr;
    const std::from_chars_result read = std::from_chars(buffer, end, magnitude);
    if (read.ec == std::errc::result_out_of_range) {
      if (number.count + number.exponent > 0) return DISP_E_OVERFLOW;
      magnitude = 0;  // too small to tell from zero
    }
  }
  *value = number.negative ? -magnitude : magnitude;
  return S_OK;
}

BSTR FormatInteger(__int128 value) {
  char buffer[48];
  char* end = buffer + sizeof buffer;
  char* begin = end;
  const bool negative = value < 0;
  unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(value) : value;
  do {
    *--begin = static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--begin = '-';
  return AllocateNarrow(begin, static_cast<std::size_t>(end - begin));
}

BSTR FormatReal(double value, int significantDigits) {
  // Windows never prints a negative zero.
  if (value == 0) return AllocateNarrow("0", 1);
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits);
  for (char* p = buffer; p != written.ptr; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return AllocateNarrow(buffer, static_cast<std::size_t>(written.ptr - buffer));
}

}  // namespace zelwin::detail
