// VARIANT lifetime: what VariantClear frees, what VariantCopy and
// VariantCopyInd duplicate, and which references they take.

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "counting_objects.h"

namespace {

std::wstring Text(BSTR text) { return std::wstring(text, SysStringLen(text)); }

VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

VARIANT Bstr(const std::wstring& text) {
  VARIANT v = Empty();
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return v;
}

// A VARIANT that holds a new reference on object.
VARIANT Interface(VARTYPE vt, IUnknown* object) {
  VARIANT v = Empty();
  v.vt = vt;
  v.punkVal = object;
  object->AddRef();
  return v;
}

VARIANT Reference(VARTYPE vt, void* target) {
  VARIANT v = Empty();
  v.vt = static_cast<VARTYPE>(vt | VT_BYREF);
  v.byref = target;
  return v;
}

TEST(VariantTest, VariantInitEmpties) {
  VARIANT v;
  v.vt = VT_I4;
  VariantInit(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

template <typename Object>
void ExpectClearReleasesOnce(VARTYPE vt, Object& object) {
  SCOPED_TRACE(vt);
  const ULONG before = object.references();
  VARIANT v = Interface(vt, &object);
  ASSERT_EQ(object.references(), before + 1);
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(object.references(), before);
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(object.references(), before);
}

TEST(VariantTest, VariantClearReleasesAnInterfaceExactlyOnce) {
  CountingUnknown unknown;
  ExpectClearReleasesOnce(VT_UNKNOWN, unknown);
  CountingDispatch dispatch;
  ExpectClearReleasesOnce(VT_DISPATCH, dispatch);
}

TEST(VariantTest, VariantClearLeavesWhatAReferencePointsAt) {
  BSTR text = SysAllocString(L"kept");
  CountingUnknown unknown;
  IUnknown* object = &unknown;
  const ULONG before = unknown.references();

  VARIANT byBstr = Reference(VT_BSTR, &text);
  VARIANT byObject = Reference(VT_UNKNOWN, &object);
  EXPECT_EQ(VariantClear(&byBstr), S_OK);
  EXPECT_EQ(VariantClear(&byObject), S_OK);

  EXPECT_EQ(byBstr.vt, VT_EMPTY);
  EXPECT_EQ(Text(text), L"kept");
  EXPECT_EQ(unknown.references(), before);
  SysFreeString(text);
}

TEST(VariantTest, VariantClearDestroysAnArrayAndItsElements) {
  CountingUnknown unknown;
  const ULONG before = unknown.references();
  VARIANT v = Empty();
  v.vt = VT_ARRAY | VT_UNKNOWN;
  v.parray = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  ASSERT_NE(v.parray, nullptr);
  LONG index = 1;
  ASSERT_EQ(SafeArrayPutElement(v.parray, &index, static_cast<IUnknown*>(&unknown)), S_OK);
  ASSERT_EQ(unknown.references(), before + 1);

  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(unknown.references(), before);
}

TEST(VariantTest, InvalidTypesAreRejectedAndLeftAlone) {
  const VARTYPE invalid[] = {15, VT_VOID, VT_HRESULT, VT_EMPTY | VT_BYREF, VT_NULL | VT_ARRAY, 0x1000 | VT_I4};
  for (VARTYPE vt : invalid) {
    SCOPED_TRACE(vt);
    VARIANT v = Empty();
    v.vt = vt;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    EXPECT_EQ(v.vt, vt);

    VARIANT dest = Empty();
    EXPECT_EQ(VariantCopy(&dest, &v), DISP_E_BADVARTYPE);
    EXPECT_EQ(dest.vt, VT_EMPTY);
  }
}

TEST(VariantTest, VariantCopyDuplicatesABstrWithEmbeddedNuls) {
  const std::wstring text(L"a\0b", 3);
  VARIANT source = Bstr(text);
  VARIANT copy = Empty();
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(Text(copy.bstrVal), text);
  EXPECT_EQ(VariantClear(&source), S_OK);
  EXPECT_EQ(Text(copy.bstrVal), text);
  EXPECT_EQ(VariantClear(&copy), S_OK);
}

template <typename Object>
void ExpectCopyAddRefs(VARTYPE vt, Object& object) {
  SCOPED_TRACE(vt);
  VARIANT source = Interface(vt, &object);
  const ULONG before = object.references();
  VARIANT copy = Empty();
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, vt);
  EXPECT_EQ(copy.punkVal, source.punkVal);
  EXPECT_EQ(object.references(), before + 1);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(object.references(), before);
  EXPECT_EQ(VariantClear(&source), S_OK);
}

TEST(VariantTest, VariantCopyAddRefsInterfaces) {
  CountingDispatch dispatch;
  ExpectCopyAddRefs(VT_DISPATCH, dispatch);
  CountingUnknown unknown;
  ExpectCopyAddRefs(VT_UNKNOWN, unknown);
}

TEST(VariantTest, VariantCopyCopiesAnArray) {
  VARIANT source = Empty();
  source.vt = VT_ARRAY | VT_BSTR;
  source.parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
  ASSERT_NE(source.parray, nullptr);
  LONG index = 0;
  BSTR element = SysAllocString(L"element");
  ASSERT_EQ(SafeArrayPutElement(source.parray, &index, element), S_OK);
  SysFreeString(element);

  VARIANT copy = Empty();
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_BSTR);
  EXPECT_NE(copy.parray, source.parray);
  EXPECT_EQ(VariantClear(&source), S_OK);
  BSTR copied = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &copied), S_OK);
  EXPECT_EQ(Text(copied), L"element");
  SysFreeString(copied);
  EXPECT_EQ(VariantClear(&copy), S_OK);
}

TEST(VariantTest, VariantCopyClearsTheDestinationFirst) {
  CountingUnknown unknown;
  const ULONG before = unknown.references();
  VARIANT dest = Interface(VT_UNKNOWN, &unknown);
  VARIANT source = Empty();
  source.vt = VT_I4;
  source.lVal = 7;
  ASSERT_EQ(VariantCopy(&dest, &source), S_OK);
  EXPECT_EQ(dest.vt, VT_I4);
  EXPECT_EQ(dest.lVal, 7);
  EXPECT_EQ(unknown.references(), before);
}

TEST(VariantTest, VariantCopyOntoItselfKeepsTheValue) {
  VARIANT v = Bstr(L"same");
  const BSTR original = v.bstrVal;
  EXPECT_EQ(VariantCopy(&v, &v), S_OK);
  EXPECT_EQ(v.bstrVal, original);
  EXPECT_EQ(Text(v.bstrVal), L"same");
  EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(VariantTest, VariantCopyOfAReferenceSharesTheTarget) {
  LONG value = 5;
  VARIANT source = Reference(VT_I4, &value);
  VARIANT copy = Empty();
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  EXPECT_EQ(copy.vt, VT_I4 | VT_BYREF);
  EXPECT_EQ(copy.plVal, &value);
}

double Number(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2:
      return v.iVal;
    case VT_I4:
      return v.lVal;
    case VT_R8:
      return v.dblVal;
    case VT_BOOL:
      return v.boolVal;
    default:
      return -999;
  }
}

TEST(VariantTest, VariantCopyIndDereferencesScalars) {
  SHORT i2 = -3;
  LONG i4 = -42;
  DOUBLE r8 = 2.5;
  VARIANT_BOOL boolean = VARIANT_TRUE;
  struct Case {
    VARIANT source;
    VARTYPE expectedType;
    double expectedValue;
  };
  Case cases[] = {  // not const: MinGW declares VariantCopyInd's source without const
      {Reference(VT_I2, &i2), VT_I2, -3},
      {Reference(VT_I4, &i4), VT_I4, -42},
      {Reference(VT_R8, &r8), VT_R8, 2.5},
      {Reference(VT_BOOL, &boolean), VT_BOOL, VARIANT_TRUE},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.expectedType);
    VARIANT copy = Empty();
    ASSERT_EQ(VariantCopyInd(&copy, &c.source), S_OK);
    EXPECT_EQ(copy.vt, c.expectedType);
    EXPECT_EQ(Number(copy), c.expectedValue);
  }
}

TEST(VariantTest, VariantCopyIndCopiesWhatItDereferences) {
  BSTR text = SysAllocString(L"target");
  CountingDispatch dispatch;
  IDispatch* object = &dispatch;
  const ULONG before = dispatch.references();

  VARIANT byBstr = Reference(VT_BSTR, &text);
  VARIANT copy = Empty();
  ASSERT_EQ(VariantCopyInd(&copy, &byBstr), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_NE(copy.bstrVal, text);
  EXPECT_EQ(Text(copy.bstrVal), L"target");

  VARIANT byObject = Reference(VT_DISPATCH, &object);
  ASSERT_EQ(VariantCopyInd(&copy, &byObject), S_OK);  // also frees the BSTR copy
  EXPECT_EQ(copy.vt, VT_DISPATCH);
  EXPECT_EQ(copy.pdispVal, object);
  EXPECT_EQ(dispatch.references(), before + 1);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(dispatch.references(), before);
  SysFreeString(text);
}

TEST(VariantTest, VariantCopyIndFollowsOneVariantReference) {
  VARIANT inner = Bstr(L"inner");
  VARIANT outer = Reference(VT_VARIANT, &inner);
  VARIANT copy = Empty();
  ASSERT_EQ(VariantCopyInd(&copy, &outer), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_EQ(Text(copy.bstrVal), L"inner");
  EXPECT_EQ(VariantClear(&copy), S_OK);

  VARIANT twice = Reference(VT_VARIANT, &outer);
  EXPECT_EQ(VariantCopyInd(&copy, &twice), E_INVALIDARG);
  EXPECT_EQ(VariantClear(&inner), S_OK);
}

TEST(VariantTest, VariantCopyIndInPlaceReplacesTheReference) {
  LONG value = 11;
  VARIANT v = Reference(VT_I4, &value);
  ASSERT_EQ(VariantCopyInd(&v, &v), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 11);
}

}  // namespace
