#include "pdm/PdmAnswer.h"

#include <climits>

namespace pdmanswer {
namespace {

// The white space of the C locale, as the PDM's own readers skip it.
constexpr wchar_t kWhiteSpace[] = L" \t\n\v\f\r";

bool IsWhiteSpace(wchar_t ch) {
  for (const wchar_t* blank = kWhiteSpace; *blank != L'\0'; ++blank) {
    if (*blank == ch) return true;
  }
  return false;
}

bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// Reads the digits at text[pos...]; tells whether one of them is not zero.
int SkipDigits(const wchar_t* text, int pos, bool& nonZero) {
  while (IsDigit(text[pos])) {
    if (text[pos] != L'0') nonZero = true;
    ++pos;
  }
  return pos;
}

}  // namespace

int ReadNumber(const CString& answer) {
  const wchar_t* text = answer;
  int pos = 0;
  while (IsWhiteSpace(text[pos])) ++pos;
  const bool negative = text[pos] == L'-';
  if (text[pos] == L'-' || text[pos] == L'+') ++pos;
  // Accumulated as a negative number, whose range reaches INT_MIN.
  long long value = 0;
  for (; IsDigit(text[pos]); ++pos) {
    value = value * 10 - (text[pos] - L'0');
    if (value < INT_MIN) return negative ? INT_MIN : INT_MAX;
  }
  if (negative) return static_cast<int>(value);
  return value == INT_MIN ? INT_MAX : static_cast<int>(-value);
}

CString ReadKey(const CString& text) {
  CString key = text;
  key.Trim(kWhiteSpace);
  const wchar_t* number = key;
  int pos = 0;
  if (number[pos] == L'-' || number[pos] == L'+') ++pos;
  bool nonZero = false;
  const int integerStart = pos;
  pos = SkipDigits(number, pos, nonZero);
  bool hasDigits = pos > integerStart;
  if (number[pos] == L'.') {
    const int fractionStart = ++pos;
    pos = SkipDigits(number, pos, nonZero);
    hasDigits = hasDigits || pos > fractionStart;
  }
  if (!hasDigits) return CString();
  if (number[pos] == L'e' || number[pos] == L'E') {
    ++pos;
    if (number[pos] == L'-' || number[pos] == L'+') ++pos;
    bool exponentNonZero = false;
    const int exponentStart = pos;
    pos = SkipDigits(number, pos, exponentNonZero);
    if (pos == exponentStart) return CString();
  }
  // Judged against the text's length, not its first NUL: a key with a NUL
  // inside would carry the text behind it into the request.
  if (pos != key.GetLength() || !nonZero) return CString();
  return key;
}

CString ReadValue(const CString& answer) { return answer == L"!" ? CString() : answer; }

}  // namespace pdmanswer
