// The formatter reads format strings as MFC does on Windows, whatever the C
// library of the platform: %s wide, %S narrow, %ld 32 bits.
#include "zel/format.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

struct FormatCase {
  std::wstring format;
  std::wstring expected;
  std::wstring actual;
};

template <typename... Args>
FormatCase Case(const wchar_t* expected, const wchar_t* format, const Args&... args) {
  return {format, expected, zel::Format(format, args...)};
}

void ExpectAll(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) EXPECT_EQ(c.actual, c.expected) << "format: " << c.format;
}

std::wstring FormatThroughList(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = zel::FormatV(format, args);
  va_end(args);
  return text;
}

TEST(FormatTest, StringsAreWideUnlessNarrowIsAsked) {
  const wchar_t* null_wide = nullptr;
  const char* null_narrow = nullptr;
  ExpectAll({
      Case(L"[abc]", L"[%s]", L"abc"),
      Case(L"[abc]", L"[%ls]", L"abc"),
      Case(L"[abc]", L"[%S]", "abc"),
      Case(L"[abc]", L"[%hs]", "abc"),
      Case(L"[abc]", L"[%lS]", L"abc"),
      Case(L"(null)", L"%s", null_wide),
      Case(L"(null)", L"%S", null_narrow),
      Case(L"M\u00FCller \u20AC", L"%S", "M\xC3\xBCller \xE2\x82\xAC"),
      Case(L"a\uFFFDz\uFFFD", L"%S", "a\xFFz\xC3"),  // a stray byte and a cut sequence
      Case(L"x", L"%c", L'x'),
      Case(L"\u00E9", L"%lc", L'\u00E9'),
      Case(L"y", L"%C", 'y'),
      Case(L"y", L"%hc", 'y'),
      Case(L"[  abc]", L"[%5s]", L"abc"),
      Case(L"[abc  ]", L"[%-5s]", L"abc"),
      Case(L"[ab]", L"[%.2s]", L"abc"),
      Case(L"[M\u00FC]", L"[%.2S]", "M\xC3\xBCller"),
      Case(L"[   ab]", L"[%*.*s]", 5, 2, L"abc"),
      Case(L"[abc  ]", L"[%*s]", -5, L"abc"),
      Case(L"[abc]", L"[%.*s]", -1, L"abc"),
      Case(L"[    x]", L"[%5c]", L'x'),
  });
}

TEST(FormatTest, IntegersHaveWindowsWidths) {
  ExpectAll({
      Case(L"42 -42 7", L"%d %i %u", 42, -42, 7u),
      Case(L"-1", L"%ld", LONG{-1}),
      Case(L"-2147483648", L"%ld", static_cast<LONG>(0x80000000u)),
      Case(L"4294967295", L"%lu", DWORD{0xFFFFFFFFu}),
      Case(L"4294967295", L"%u", -1),
      Case(L"80004005", L"%X", E_FAIL),
      Case(L"hr = 0x80004005", L"hr = 0x%08X", E_FAIL),
      Case(L"0x00000001", L"0x%08x", S_FALSE),
      Case(L"-2147467259", L"%d", E_FAIL),
      Case(L"4464 65535", L"%hd %hu", 70000, -1),
      Case(L"-9223372036854775808", L"%lld", std::numeric_limits<LONGLONG>::min()),
      Case(L"18446744073709551615", L"%I64u", std::numeric_limits<ULONGLONG>::max()),
      Case(L"-5 ffffffffffffffff", L"%I64d %llx", LONGLONG{-5}, ~ULONGLONG{0}),
      Case(L"-7", L"%I32d", -7),
      Case(L"123 456 -3", L"%zu %Iu %zd", std::size_t{123}, std::size_t{456}, std::ptrdiff_t{-3}),
  });
}

TEST(FormatTest, IntegerFlagsWidthAndPrecision) {
  ExpectAll({
      Case(L"ff 0xff 0XFF 0", L"%x %#x %#X %#x", 255, 255, 255, 0),
      Case(L"10 010 0", L"%o %#o %#o", 8, 8, 0),
      Case(L"+5 -5  5", L"%+d %+d % d", 5, -5, 5),
      Case(L"+5", L"%+ d", 5),
      Case(L"[   42] [42   ]", L"[%5d] [%-5d]", 42, 42),
      Case(L"-0042 0x002a", L"%05d %#06x", -42, 42),
      Case(L"[42   ]", L"[%-05d]", 42),
      Case(L"007 -007 [  007]", L"%.3d %.3d [%05.3d]", 7, -7, 7),
      Case(L"[] [0]", L"[%.0d] [%#.0o]", 0, 0),
      Case(L"[   42] [42   ]", L"[%*d] [%*d]", 5, 42, -5, 42),
  });
}

TEST(FormatTest, FloatingPointIsLocaleFree) {
  const double inf = std::numeric_limits<double>::infinity();
  ExpectAll({
      Case(L"3.141590 3.14 3", L"%f %.2f %.0f", 3.14159, 3.14159, 3.14159),
      Case(L"1.234568e+04 1.234568E+04 1e-300", L"%e %E %.0e", 12345.678, 12345.678, 1e-300),
      Case(L"0.0001 1e-05 123456 1.23457e+06", L"%g %g %g %g", 0.0001, 0.00001, 123456.0, 1234567.0),
      Case(L"100 0 3.14 1E-10 2.5", L"%g %g %.3g %G %g", 100.0, 0.0, 3.14159, 1e-10, 2.5),
      Case(L"1.50000 3. 4.e+00", L"%#g %#.0f %#.0e", 1.5, 3.0, 4.0),
      Case(L"+2.0 -0003.50 [-3.50   ]", L"%+.1f %08.2f [%-8.2f]", 2.0, -3.5, -3.5),
      Case(L"[  1.235e+03]", L"[%11.3e]", 1234.5678),
      Case(L"-0.000000", L"%f", -0.0),
      Case(L"1e+100", L"%g", 1e100),
      Case(L"inf -INF [  inf] nan", L"%f %E [%05f] %g", inf, -inf, inf, std::nan("")),
      Case(L"0.5", L"%g", 0.5f),
  });
}

TEST(FormatTest, PercentPointersAndUnknownConversions) {
  void* pointer = reinterpret_cast<void*>(std::uintptr_t{0xABCD});
  ExpectAll({
      Case(L"100%", L"100%%"),
      Case(std::wstring(2 * sizeof(void*) - 4, L'0').append(L"ABCD").c_str(), L"%p", pointer),
      Case(L"%y 7", L"%y %d", 7),
      Case(L"%-5q|7", L"%-5q|%d", 7),
      Case(L"%Lf 7", L"%Lf %d", 7),
      Case(L"%n", L"%n"),
      Case(L"%*y 9", L"%*y %d", 3, 9),  // the '*' argument is read all the same
      Case(L"abc%", L"abc%"),
      Case(L"abc%-5", L"abc%-5"),
  });
  EXPECT_EQ(zel::Format(nullptr), L"");
}

TEST(FormatTest, ClassArgumentsPassAsTheirWideString) {
  struct WideText {
    operator const wchar_t*() const { return L"converted"; }
  };
  EXPECT_EQ(zel::Format(L"[%s] %d", WideText{}, 3), L"[converted] 3");
}

TEST(FormatTest, FormatVReadsAVaList) {
  EXPECT_EQ(FormatThroughList(L"%s=%ld (%S) %.1f", L"count", LONG{-3}, "n", 0.375), L"count=-3 (n) 0.4");
}

TEST(FormatTest, WidenUtf8) {
  EXPECT_EQ(zel::WidenUtf8(nullptr), L"");
  EXPECT_EQ(zel::WidenUtf8("plain"), L"plain");
  EXPECT_EQ(zel::WidenUtf8("\xF0\x9F\x98\x80"),
            sizeof(wchar_t) == 4 ? std::wstring(1, static_cast<wchar_t>(0x1F600)) : std::wstring(L"\xD83D\xDE00"));
  // Overlong forms and encoded surrogates are not characters.
  EXPECT_EQ(zel::WidenUtf8("\xC0\xAF|\xED\xA0\x80"), L"\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD");
}

}  // namespace
