// The rules by which PDM answers are read: numbers, keys and the "no value"
// mark.
#include <gtest/gtest.h>

#include <climits>

#include "pdm/PdmAnswer.h"
#include "pdm/PdmQuote.h"

namespace {

// A key comes back as the text it was, without the surrounding blanks, and is not rewritten as a
// number: 000123 keeps its zeros. Zero in any spelling, such as -0 or 0e5, is no key. 1e-400 is
// too small for a double and would become zero if converted, so the digits have to decide.
TEST(PdmAnswer, KeyIsATrimmedNonZeroDecimalNumberWithNothingAfterIt) {
  struct Case {
    const wchar_t* text;
    const wchar_t* key;  // "" for no key
  };
  const Case cases[] = {
      {L"4711", L"4711"},
      {L"000123", L"000123"},  // leading zeros stay
      {L"  4711\t\r\n", L"4711"},
      {L"-5", L"-5"},
      {L"+7", L"+7"},
      {L"1.5", L"1.5"},
      {L"1.", L"1."},
      {L".5", L".5"},
      {L"2e3", L"2e3"},
      {L"2E-3", L"2E-3"},
      {L"0.0001", L"0.0001"},
      {L"1e-400", L"1e-400"},  // not zero, however small
      {L"", L""},
      {L"   ", L""},
      {L"0", L""},
      {L"-0", L""},
      {L"0.000", L""},
      {L"0e5", L""},
      {L"000", L""},
      {L".", L""},
      {L"+", L""},
      {L"e5", L""},
      {L"1e", L""},
      {L"1e+", L""},
      {L"12 34", L""},
      {L"123 abc", L""},
      {L"1 OR 1=1", L""},
      {L"123)", L""},
      {L"123'", L""},
      {L"4711x", L""},
      {L"ERROR: no document", L""},
      {L"0x1A", L""},
      {L"inf", L""},
      {L"nan", L""},
      {L"1,5", L""},
      {L"--1", L""},
      {L"1..2", L""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(pdmanswer::ReadKey(c.text), c.key) << "\"" << testing::PrintToString(std::wstring(c.text)) << "\"";
  }
}

// A text's length is what arrives (a BSTR's, a CString's), not its first NUL:
// the text behind a NUL would otherwise ride along into a request.
TEST(PdmAnswer, AKeyWithANulInsideIsNoKey) {
  // The length is passed because a plain literal would end at the NUL: 4 digits, the NUL and 7
  // characters behind it make 12.
  const CString keyThenMore(L"1001\0 OR 1=1", 12);
  ASSERT_EQ(keyThenMore.GetLength(), 12);
  EXPECT_STREQ(pdmanswer::ReadKey(keyThenMore), L"");
  EXPECT_STREQ(pdmanswer::ReadKey(CString(L"1001\0", 5)), L"") << "a NUL at the end";
  CString request;
  // A refused key refuses the whole request. Fill leaves the text empty instead of sending one
  // with a gap.
  EXPECT_FALSE(pdmquote::Fill(request, L"ZELKEY=%s", {pdmquote::Key(keyThenMore)}));
  EXPECT_STREQ(request, L"");
}

// Reading stops at the first character that does not belong to the integer, so 1.9 gives 1. A
// number too large is held at the limit instead of wrapping round. Text without a leading number
// gives 0, which callers cannot tell from a real 0.
TEST(PdmAnswer, NumberIsTheLeadingDecimalInteger) {
  struct Case {
    const wchar_t* text;
    int number;
  };
  const Case cases[] = {
      {L"42", 42},
      {L"  -7 items", -7},
      {L"+3", 3},
      {L"\t15", 15},
      {L"007", 7},
      {L"12abc", 12},
      {L"1.9", 1},
      {L"", 0},
      {L"abc", 0},
      {L"- 5", 0},
      {L"TRUE", 0},
      {L"2147483647", INT_MAX},
      {L"-2147483648", INT_MIN},
      {L"99999999999999999999", INT_MAX},
      {L"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pdmanswer::ReadNumber(c.text), c.number) << testing::PrintToString(std::wstring(c.text));
  }
}

// The text is compared as it stands: a blank before the mark already makes it a value, and blanks
// are not trimmed.
TEST(PdmAnswer, OnlyALoneExclamationMarkMeansNoValue) {
  EXPECT_STREQ(pdmanswer::ReadValue(L"!"), L"");
  EXPECT_STREQ(pdmanswer::ReadValue(L"!Cancelled"), L"!Cancelled");
  EXPECT_STREQ(pdmanswer::ReadValue(L" !"), L" !");
  EXPECT_STREQ(pdmanswer::ReadValue(L""), L"");
  EXPECT_STREQ(pdmanswer::ReadValue(L"Bolt"), L"Bolt");
}

}  // namespace
