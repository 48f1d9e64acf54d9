// VariantChangeType between the types that automation calls exchange.
// Numbers in text use "." for the decimal point and "," to group thousands,
// as under the invariant and the English (United States) locales.

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "counting_objects.h"
#include "running_on_wine.h"

namespace {

// A value as a case writes it down: one of integer, real or text is used,
// as the type says.
struct Value {
  VARTYPE vt;
  LONGLONG integer;
  double real;
  const wchar_t* text;
};

Value Empty() { return {VT_EMPTY, 0, 0, nullptr}; }
Value Null() { return {VT_NULL, 0, 0, nullptr}; }
Value I2(SHORT v) { return {VT_I2, v, 0, nullptr}; }
Value I4(LONG v) { return {VT_I4, v, 0, nullptr}; }
Value I8(LONGLONG v) { return {VT_I8, v, 0, nullptr}; }
Value Int(INT v) { return {VT_INT, v, 0, nullptr}; }
Value UI4(ULONG v) { return {VT_UI4, static_cast<LONGLONG>(v), 0, nullptr}; }
Value R8(double v) { return {VT_R8, 0, v, nullptr}; }
Value Bool(bool v) { return {VT_BOOL, v ? VARIANT_TRUE : VARIANT_FALSE, 0, nullptr}; }
Value Str(const wchar_t* v) { return {VT_BSTR, 0, 0, v}; }

VARIANT Make(const Value& value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = value.vt;
  switch (value.vt) {
    case VT_I2:
      v.iVal = static_cast<SHORT>(value.integer);
      break;
    case VT_I4:
      v.lVal = static_cast<LONG>(value.integer);
      break;
    case VT_I8:
      v.llVal = value.integer;
      break;
    case VT_INT:
      v.intVal = static_cast<INT>(value.integer);
      break;
    case VT_UI4:
      v.ulVal = static_cast<ULONG>(value.integer);
      break;
    case VT_R8:
      v.dblVal = value.real;
      break;
    case VT_BOOL:
      v.boolVal = static_cast<VARIANT_BOOL>(value.integer);
      break;
    case VT_BSTR:
      v.bstrVal = SysAllocString(value.text);
      break;
  }
  return v;
}

::testing::AssertionResult Holds(const VARIANT& actual, const Value& expected) {
  if (actual.vt != expected.vt)
    return ::testing::AssertionFailure() << "type " << actual.vt << ", expected " << expected.vt;
  bool same = true;
  switch (expected.vt) {
    case VT_I2:
      same = actual.iVal == expected.integer;
      break;
    case VT_I4:
      same = actual.lVal == expected.integer;
      break;
    case VT_I8:
      same = actual.llVal == expected.integer;
      break;
    case VT_INT:
      same = actual.intVal == expected.integer;
      break;
    case VT_UI4:
      same = actual.ulVal == static_cast<ULONG>(expected.integer);
      break;
    case VT_R8:
      same = actual.dblVal == expected.real;
      break;
    case VT_BOOL:
      same = actual.boolVal == expected.integer;
      break;
    case VT_BSTR:
      if (std::wstring(actual.bstrVal, SysStringLen(actual.bstrVal)) != expected.text) {
        return ::testing::AssertionFailure() << "text \"" << actual.bstrVal << "\"";
      }
      break;
  }
  return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "another value";
}

struct ConversionCase {
  Value source;
  VARTYPE target;
  USHORT flags;
  HRESULT expectedResult;
  Value expected;  // when the conversion succeeds
};

void RunCases(const ConversionCase* begin, const ConversionCase* end) {
  for (const ConversionCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(testing::Message() << "case " << (c - begin) << ": vt " << c->source.vt << " to " << c->target);
    VARIANT source = Make(c->source);
    VARIANT dest;
    VariantInit(&dest);
    const HRESULT hr = VariantChangeType(&dest, &source, c->flags, c->target);
    EXPECT_EQ(hr, c->expectedResult);
    if (SUCCEEDED(hr)) {
      EXPECT_TRUE(Holds(dest, c->expected));
    }
    EXPECT_TRUE(Holds(source, c->source)) << "the source changed";
    VariantClear(&dest);
    VariantClear(&source);
  }
}

TEST(VariantChangeTypeTest, NumbersAndBooleansToText) {
  const ConversionCase cases[] = {
      {I4(-42), VT_BSTR, 0, S_OK, Str(L"-42")},
      {I2(7), VT_BSTR, 0, S_OK, Str(L"7")},
      {I8(INT64_MIN), VT_BSTR, 0, S_OK, Str(L"-9223372036854775808")},
      {UI4(4294967295u), VT_BSTR, 0, S_OK, Str(L"4294967295")},
      {Int(123), VT_BSTR, 0, S_OK, Str(L"123")},
      {R8(1.5), VT_BSTR, 0, S_OK, Str(L"1.5")},
      {R8(0.1), VT_BSTR, 0, S_OK, Str(L"0.1")},
      {R8(-2.25), VT_BSTR, 0, S_OK, Str(L"-2.25")},
      {R8(100), VT_BSTR, 0, S_OK, Str(L"100")},
      {R8(1.0 / 3), VT_BSTR, 0, S_OK, Str(L"0.333333333333333")},
      {R8(1e20), VT_BSTR, 0, S_OK, Str(L"1E+20")},
      {R8(1e-5), VT_BSTR, 0, S_OK, Str(L"1E-05")},
      {R8(123456789012345678.0), VT_BSTR, 0, S_OK, Str(L"1.23456789012346E+17")},
      {Bool(true), VT_BSTR, 0, S_OK, Str(L"-1")},
      {Bool(false), VT_BSTR, 0, S_OK, Str(L"0")},
      {Bool(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, Str(L"True")},
      {Bool(false), VT_BSTR, VARIANT_ALPHABOOL, S_OK, Str(L"False")},
      {Empty(), VT_BSTR, 0, S_OK, Str(L"")},
      {Null(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, {}},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(VariantChangeTypeTest, TextToNumbersAndBooleans) {
  const ConversionCase cases[] = {
      {Str(L"42"), VT_I4, 0, S_OK, I4(42)},
      {Str(L" 42 "), VT_I4, 0, S_OK, I4(42)},
      {Str(L"-17"), VT_I2, 0, S_OK, I2(-17)},
      {Str(L"+8"), VT_INT, 0, S_OK, Int(8)},
      {Str(L"1,000"), VT_I4, 0, S_OK, I4(1000)},
      {Str(L"1e3"), VT_I4, 0, S_OK, I4(1000)},
      {Str(L"2.5"), VT_I4, 0, S_OK, I4(2)},
      {Str(L"3.5"), VT_I4, 0, S_OK, I4(4)},
      {Str(L"-2.6"), VT_I4, 0, S_OK, I4(-3)},
      {Str(L"9223372036854775807"), VT_I8, 0, S_OK, I8(INT64_MAX)},
      {Str(L"4294967295"), VT_UI4, 0, S_OK, UI4(4294967295u)},
      {Str(L"1.25"), VT_R8, 0, S_OK, R8(1.25)},
      {Str(L"-.5"), VT_R8, 0, S_OK, R8(-0.5)},
      {Str(L"True"), VT_BOOL, 0, S_OK, Bool(true)},
      {Str(L"true"), VT_BOOL, 0, S_OK, Bool(true)},
      {Str(L"FALSE"), VT_BOOL, 0, S_OK, Bool(false)},
      {Str(L"#TRUE#"), VT_BOOL, 0, S_OK, Bool(true)},
      {Str(L"#FALSE#"), VT_BOOL, 0, S_OK, Bool(false)},
      {Str(L"1"), VT_BOOL, 0, S_OK, Bool(true)},
      {Str(L"0"), VT_BOOL, 0, S_OK, Bool(false)},
      {Str(L"-2.5"), VT_BOOL, 0, S_OK, Bool(true)},
      {Str(L"abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {Str(L""), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {Str(L"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
      {Str(L"1.5.2"), VT_R8, 0, DISP_E_TYPEMISMATCH, {}},
      {Str(L"maybe"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, {}},
      {Str(L"#MAYBE#"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, {}},
      {Str(L"2147483648"), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {Str(L"-2147483649"), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {Str(L"32768"), VT_I2, 0, DISP_E_OVERFLOW, {}},
      {Str(L"-1"), VT_UI4, 0, DISP_E_OVERFLOW, {}},
      {Str(L"99999999999999999999999"), VT_I8, 0, DISP_E_OVERFLOW, {}},
      {Str(L"1e400"), VT_R8, 0, DISP_E_OVERFLOW, {}},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(VariantChangeTypeTest, BetweenNumbersAndBooleans) {
  const ConversionCase cases[] = {
      {R8(2.5), VT_I4, 0, S_OK, I4(2)},
      {R8(-2.5), VT_I4, 0, S_OK, I4(-2)},
      {R8(3.5), VT_I4, 0, S_OK, I4(4)},
      {R8(2.4999), VT_I4, 0, S_OK, I4(2)},
      {I4(-5), VT_INT, 0, S_OK, Int(-5)},
      {Int(-5), VT_I4, 0, S_OK, I4(-5)},
      {I4(7), VT_I8, 0, S_OK, I8(7)},
      {I8(7), VT_I4, 0, S_OK, I4(7)},
      {UI4(7), VT_I4, 0, S_OK, I4(7)},
      {I4(70000), VT_R8, 0, S_OK, R8(70000)},
      {I4(5), VT_BOOL, 0, S_OK, Bool(true)},
      {I4(0), VT_BOOL, 0, S_OK, Bool(false)},
      {R8(0.5), VT_BOOL, 0, S_OK, Bool(true)},
      {Bool(true), VT_I4, 0, S_OK, I4(-1)},
      {Bool(true), VT_I2, 0, S_OK, I2(-1)},
      {Bool(true), VT_R8, 0, S_OK, R8(-1)},
      {Bool(false), VT_I4, 0, S_OK, I4(0)},
      {Empty(), VT_I4, 0, S_OK, I4(0)},
      {Empty(), VT_R8, 0, S_OK, R8(0)},
      {Empty(), VT_BOOL, 0, S_OK, Bool(false)},
      {R8(1e10), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {R8(2147483647.5), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {I4(70000), VT_I2, 0, DISP_E_OVERFLOW, {}},
      {I8(2147483648LL), VT_I4, 0, DISP_E_OVERFLOW, {}},
      {Null(), VT_I4, 0, DISP_E_TYPEMISMATCH, {}},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(VariantChangeTypeTest, BetweenSignedAndUnsignedOfOneWidthOverflows) {
  if (RunningOnWine()) {
    GTEST_SKIP() << "Wine 8 converts between VT_I4 and VT_UI4 without a range check; Windows answers "
                    "DISP_E_OVERFLOW";
  }
  const ConversionCase cases[] = {
      {I4(-1), VT_UI4, 0, DISP_E_OVERFLOW, {}},
      {UI4(4294967295u), VT_I4, 0, DISP_E_OVERFLOW, {}},
  };
  RunCases(std::begin(cases), std::end(cases));
}

TEST(VariantChangeTypeTest, InvalidTypesAreRejected) {
  VARIANT source;
  VariantInit(&source);
  VARIANT dest;
  VariantInit(&dest);
  source.vt = 15;
  EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), DISP_E_BADVARTYPE);
  source.vt = VT_I4;
  source.lVal = 1;
  EXPECT_EQ(VariantChangeType(&dest, &source, 0, 15), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_VOID), DISP_E_BADVARTYPE);
  EXPECT_EQ(dest.vt, VT_EMPTY);
}

TEST(VariantChangeTypeTest, ConvertsInPlace) {
  VARIANT v = Make(Str(L"12"));
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_TRUE(Holds(v, I4(12)));
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
  EXPECT_TRUE(Holds(v, Str(L"12")));
  VariantClear(&v);
}

TEST(VariantChangeTypeTest, FailureLeavesTheDestination) {
  VARIANT source = Make(Str(L"abc"));
  VARIANT dest = Make(I4(99));
  EXPECT_EQ(VariantChangeType(&dest, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_TRUE(Holds(dest, I4(99)));
  VariantClear(&source);
}

TEST(VariantChangeTypeTest, DereferencesWithoutTouchingTheTarget) {
  LONG number = -42;
  BSTR text = SysAllocString(L"31");
  VARIANT inner = Make(R8(6.5));
  VARIANT byNumber;
  byNumber.vt = VT_I4 | VT_BYREF;
  byNumber.plVal = &number;
  VARIANT byText;
  byText.vt = VT_BSTR | VT_BYREF;
  byText.pbstrVal = &text;
  VARIANT byVariant;
  byVariant.vt = VT_VARIANT | VT_BYREF;
  byVariant.pvarVal = &inner;

  VARIANT dest;
  VariantInit(&dest);
  ASSERT_EQ(VariantChangeType(&dest, &byNumber, 0, VT_BSTR), S_OK);
  EXPECT_TRUE(Holds(dest, Str(L"-42")));
  ASSERT_EQ(VariantChangeType(&dest, &byText, 0, VT_I4), S_OK);
  EXPECT_TRUE(Holds(dest, I4(31)));
  ASSERT_EQ(VariantChangeType(&dest, &byVariant, 0, VT_I4), S_OK);
  EXPECT_TRUE(Holds(dest, I4(6)));

  EXPECT_EQ(number, -42);
  EXPECT_EQ(std::wstring(text), L"31");
  EXPECT_TRUE(Holds(inner, R8(6.5)));
  SysFreeString(text);
}

TEST(VariantChangeTypeTest, BetweenInterfacesByQueryInterface) {
  CountingDispatch dispatch;
  CountingUnknown unknown;
  const ULONG dispatchBefore = dispatch.references();
  const ULONG unknownBefore = unknown.references();

  VARIANT source;
  source.vt = VT_DISPATCH;
  source.pdispVal = &dispatch;
  VARIANT dest;
  VariantInit(&dest);
  ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_UNKNOWN), S_OK);
  EXPECT_EQ(dest.vt, VT_UNKNOWN);
  EXPECT_EQ(dest.punkVal, static_cast<IUnknown*>(&dispatch));
  EXPECT_EQ(dispatch.references(), dispatchBefore + 1);
  VariantClear(&dest);
  EXPECT_EQ(dispatch.references(), dispatchBefore);

  source.vt = VT_UNKNOWN;
  source.punkVal = &unknown;
  EXPECT_TRUE(FAILED(VariantChangeType(&dest, &source, 0, VT_DISPATCH)));
  EXPECT_EQ(dest.vt, VT_EMPTY);
  EXPECT_EQ(unknown.references(), unknownBefore);
}

TEST(VariantChangeTypeTest, ObjectToScalarReadsItsValueProperty) {
  CountingDispatch dispatch(7);
  const ULONG before = dispatch.references();
  VARIANT source;
  source.vt = VT_DISPATCH;
  source.pdispVal = &dispatch;
  VARIANT dest;
  VariantInit(&dest);
  ASSERT_EQ(VariantChangeType(&dest, &source, 0, VT_BSTR), S_OK);
  EXPECT_TRUE(Holds(dest, Str(L"7")));
  VariantClear(&dest);
  EXPECT_EQ(VariantChangeType(&dest, &source, VARIANT_NOVALUEPROP, VT_BSTR), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(dispatch.references(), before);
}

}  // namespace

namespace {

// Dates are days from 30 December 1899; their text is the user's locale's,
// so the text is compared only by reading it back.
TEST(VariantChangeTypeTest, DatesFromNumbersAndTextAndBack) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = -109205;
  VARIANT date;
  VariantInit(&date);
  ASSERT_EQ(VariantChangeType(&date, &number, 0, VT_DATE), S_OK);
  EXPECT_EQ(date.vt, VT_DATE);
  EXPECT_EQ(date.date, -109205.0);
  for (const double day : {-109205.0, 0.0, 45000.5, 2.25}) {
    SCOPED_TRACE(day);
    VARIANT original;
    VariantInit(&original);
    original.vt = VT_DATE;
    original.date = day;
    VARIANT text;
    VariantInit(&text);
    ASSERT_EQ(VariantChangeType(&text, &original, 0, VT_BSTR), S_OK);
    VARIANT back;
    VariantInit(&back);
    ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_DATE), S_OK);
    EXPECT_EQ(back.date, day);
    VariantClear(&text);
  }
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"1/1/1601");
  ASSERT_EQ(VariantChangeType(&date, &text, 0, VT_DATE), S_OK);
  EXPECT_EQ(date.date, -109205.0);
  VariantClear(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"no date");
  EXPECT_EQ(VariantChangeType(&date, &text, 0, VT_DATE), DISP_E_TYPEMISMATCH);
  VariantClear(&text);
}

TEST(VarCmpTest, TextsNumbersDatesAndNull) {
  auto text = [](const wchar_t* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(value);
    return v;
  };
  VARIANT a = text(L"Bolt");
  VARIANT b = text(L"Bolt");
  VARIANT c = text(L"bolt");
  EXPECT_EQ(VarCmp(&a, &b, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  EXPECT_NE(VarCmp(&a, &c, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  VARIANT two;
  VariantInit(&two);
  two.vt = VT_I4;
  two.lVal = 2;
  VARIANT three = two;
  three.lVal = 3;
  EXPECT_EQ(VarCmp(&two, &three, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
  EXPECT_EQ(VarCmp(&three, &two, LOCALE_USER_DEFAULT, 0), VARCMP_GT);
  VARIANT day;
  VariantInit(&day);
  day.vt = VT_DATE;
  day.date = 45000.5;
  VARIANT sameDay = day;
  EXPECT_EQ(VarCmp(&day, &sameDay, LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
  VARIANT null;
  VariantInit(&null);
  null.vt = VT_NULL;
  EXPECT_EQ(VarCmp(&null, &two, LOCALE_USER_DEFAULT, 0), VARCMP_NULL);
  VariantClear(&a);
  VariantClear(&b);
  VariantClear(&c);
}

}  // namespace
