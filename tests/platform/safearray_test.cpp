// SAFEARRAYs: layout and bounds, element copies and the references they
// take, copying, destruction and locking.

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "counting_objects.h"

namespace {

std::wstring Text(BSTR text) { return std::wstring(text, SysStringLen(text)); }

// Destroys the array when the case ends, pass or fail.
class ScopedArray {
 public:
  explicit ScopedArray(SAFEARRAY* array) : array_(array) {}
  ScopedArray(const ScopedArray&) = delete;
  ScopedArray& operator=(const ScopedArray&) = delete;
  ~ScopedArray() { EXPECT_EQ(SafeArrayDestroy(array_), S_OK); }
  SAFEARRAY* get() const { return array_; }
  SAFEARRAY* release() {
    SAFEARRAY* array = array_;
    array_ = nullptr;
    return array;
  }

 private:
  SAFEARRAY* array_;
};

struct ElementTypeCase {
  VARTYPE vt;
  ULONG elementBytes;
  USHORT feature;  // the FADF_ flag that marks the element type
};

TEST(SafeArrayTest, DescribesItsElementType) {
  const ElementTypeCase cases[] = {
      {VT_I4, 4, FADF_HAVEVARTYPE},
      {VT_UI1, 1, FADF_HAVEVARTYPE},
      {VT_BOOL, 2, FADF_HAVEVARTYPE},
      {VT_R8, 8, FADF_HAVEVARTYPE},
      {VT_BSTR, sizeof(BSTR), FADF_BSTR},
      {VT_VARIANT, sizeof(VARIANT), FADF_VARIANT},
      {VT_UNKNOWN, sizeof(IUnknown*), FADF_UNKNOWN},
      {VT_DISPATCH, sizeof(IDispatch*), FADF_DISPATCH},
  };
  for (const ElementTypeCase& c : cases) {
    SCOPED_TRACE(c.vt);
    ScopedArray array(SafeArrayCreateVector(c.vt, 0, 3));
    ASSERT_NE(array.get(), nullptr);
    EXPECT_EQ(array.get()->cbElements, c.elementBytes);
    EXPECT_EQ(array.get()->fFeatures & c.feature, c.feature);
    EXPECT_EQ(array.get()->cLocks, 0u);
    VARTYPE vt = VT_EMPTY;
    ASSERT_EQ(SafeArrayGetVartype(array.get(), &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
  }
}

TEST(SafeArrayTest, RefusesTypesWithoutValuesAndMissingBounds) {
  SAFEARRAYBOUND bound = {3, 0};
  EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_NULL, 1, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &bound), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 1, nullptr), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 3), nullptr);
}

TEST(SafeArrayTest, VectorBounds) {
  ScopedArray array(SafeArrayCreateVector(VT_I4, 5, 3));
  ASSERT_NE(array.get(), nullptr);
  EXPECT_EQ(SafeArrayGetDim(array.get()), 1u);
  LONG bound = 0;
  ASSERT_EQ(SafeArrayGetLBound(array.get(), 1, &bound), S_OK);
  EXPECT_EQ(bound, 5);
  ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &bound), S_OK);
  EXPECT_EQ(bound, 7);
  EXPECT_EQ(SafeArrayGetLBound(array.get(), 0, &bound), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(array.get(), 2, &bound), DISP_E_BADINDEX);

  ScopedArray empty(SafeArrayCreateVector(VT_I4, 0, 0));
  ASSERT_NE(empty.get(), nullptr);
  ASSERT_EQ(SafeArrayGetUBound(empty.get(), 1, &bound), S_OK);
  EXPECT_EQ(bound, -1);
}

// The descriptor stores its bounds last dimension first; rgIndices[0]
// indexes the first dimension, which varies fastest in the data.
TEST(SafeArrayTest, TwoDimensionsAreStoredReversedAndFirstIndexFastest) {
  SAFEARRAYBOUND bounds[] = {{2, 1}, {3, 10}};
  ScopedArray array(SafeArrayCreate(VT_I4, 2, bounds));
  ASSERT_NE(array.get(), nullptr);
  EXPECT_EQ(SafeArrayGetDim(array.get()), 2u);
  EXPECT_EQ(array.get()->rgsabound[0].cElements, 3u);
  EXPECT_EQ(array.get()->rgsabound[0].lLbound, 10);
  EXPECT_EQ(array.get()->rgsabound[1].cElements, 2u);
  EXPECT_EQ(array.get()->rgsabound[1].lLbound, 1);
  LONG lower = 0;
  LONG upper = 0;
  ASSERT_EQ(SafeArrayGetLBound(array.get(), 1, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  ASSERT_EQ(SafeArrayGetLBound(array.get(), 2, &lower), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), S_OK);
  EXPECT_EQ(lower, 10);
  EXPECT_EQ(upper, 12);
  EXPECT_EQ(SafeArrayGetLBound(array.get(), 3, &lower), DISP_E_BADINDEX);

  for (LONG i = 1; i <= 2; ++i) {
    for (LONG j = 10; j <= 12; ++j) {
      LONG indices[] = {i, j};
      LONG value = 100 * i + j;
      ASSERT_EQ(SafeArrayPutElement(array.get(), indices, &value), S_OK);
    }
  }
  LONG* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data)), S_OK);
  for (LONG i = 1; i <= 2; ++i) {
    for (LONG j = 10; j <= 12; ++j) EXPECT_EQ(data[(i - 1) + 2 * (j - 10)], 100 * i + j) << i << "," << j;
  }
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
}

TEST(SafeArrayTest, IndicesOutOfBoundsAreRejected) {
  SAFEARRAYBOUND bounds[] = {{3, 5}, {2, -1}};
  ScopedArray array(SafeArrayCreate(VT_I4, 2, bounds));
  ASSERT_NE(array.get(), nullptr);
  struct Case {
    LONG first;
    LONG second;
  };
  const Case outside[] = {{4, 0}, {8, 0}, {5, -2}, {5, 1}, {INT_MIN, 0}, {5, INT_MAX}};
  for (const Case& c : outside) {
    SCOPED_TRACE(testing::Message() << c.first << "," << c.second);
    LONG indices[] = {c.first, c.second};
    LONG value = 1;
    EXPECT_EQ(SafeArrayPutElement(array.get(), indices, &value), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetElement(array.get(), indices, &value), DISP_E_BADINDEX);
  }
  LONG corner[] = {7, 0};
  LONG value = 9;
  ASSERT_EQ(SafeArrayPutElement(array.get(), corner, &value), S_OK);
  value = 0;
  ASSERT_EQ(SafeArrayGetElement(array.get(), corner, &value), S_OK);
  EXPECT_EQ(value, 9);
}

TEST(SafeArrayTest, BstrElementsAreCopiedInAndOut) {
  ScopedArray array(SafeArrayCreateVector(VT_BSTR, 0, 2));
  ASSERT_NE(array.get(), nullptr);
  LONG index = 1;
  const std::wstring text(L"x\0y", 3);
  BSTR source = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  ASSERT_EQ(SafeArrayPutElement(array.get(), &index, source), S_OK);
  SysFreeString(source);

  BSTR* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&data)), S_OK);
  EXPECT_EQ(data[0], nullptr);
  EXPECT_EQ(Text(data[1]), text);
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), S_OK);

  BSTR first = nullptr;
  BSTR second = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &first), S_OK);
  ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &second), S_OK);
  EXPECT_NE(first, second);
  EXPECT_EQ(Text(first), text);
  EXPECT_EQ(Text(second), text);
  SysFreeString(first);
  SysFreeString(second);

  BSTR replacement = SysAllocString(L"second");
  ASSERT_EQ(SafeArrayPutElement(array.get(), &index, replacement), S_OK);  // frees the first copy
  SysFreeString(replacement);
  ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &first), S_OK);
  EXPECT_EQ(Text(first), L"second");
  SysFreeString(first);
}

template <typename Object>
void ExpectInterfaceElementsCounted(VARTYPE vt, Object& object, Object& other) {
  SCOPED_TRACE(vt);
  const ULONG before = object.references();
  const ULONG otherBefore = other.references();
  SAFEARRAY* array = SafeArrayCreateVector(vt, 0, 2);
  ASSERT_NE(array, nullptr);
  LONG index = 0;
  ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&object)), S_OK);
  EXPECT_EQ(object.references(), before + 1);
  ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&object)), S_OK);
  EXPECT_EQ(object.references(), before + 1);
  ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&other)), S_OK);
  EXPECT_EQ(object.references(), before);
  EXPECT_EQ(other.references(), otherBefore + 1);

  IUnknown* got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(array, &index, &got), S_OK);
  EXPECT_EQ(got, static_cast<IUnknown*>(&other));
  EXPECT_EQ(other.references(), otherBefore + 2);
  got->Release();

  index = 1;
  ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&object)), S_OK);
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
  EXPECT_EQ(object.references(), before + 2);
  EXPECT_EQ(other.references(), otherBefore + 2);

  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  EXPECT_EQ(object.references(), before);
  EXPECT_EQ(other.references(), otherBefore);
}

TEST(SafeArrayTest, InterfaceElementsHoldOneReferenceEach) {
  CountingUnknown unknown;
  CountingUnknown otherUnknown;
  ExpectInterfaceElementsCounted(VT_UNKNOWN, unknown, otherUnknown);
  CountingDispatch dispatch;
  CountingDispatch otherDispatch;
  ExpectInterfaceElementsCounted(VT_DISPATCH, dispatch, otherDispatch);
}

TEST(SafeArrayTest, VariantElementsAreCopiedAndClearedWithTheArray) {
  CountingUnknown unknown;
  const ULONG before = unknown.references();
  ScopedArray array(SafeArrayCreateVector(VT_VARIANT, 0, 3));
  ASSERT_NE(array.get(), nullptr);

  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"value");
  VARIANT object;
  object.vt = VT_UNKNOWN;
  object.punkVal = &unknown;
  LONG index = 0;
  ASSERT_EQ(SafeArrayPutElement(array.get(), &index, &text), S_OK);
  index = 1;
  ASSERT_EQ(SafeArrayPutElement(array.get(), &index, &object), S_OK);
  EXPECT_EQ(unknown.references(), before + 1);
  EXPECT_EQ(VariantClear(&text), S_OK);

  VARIANT got;
  VariantInit(&got);
  index = 0;
  ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &got), S_OK);
  EXPECT_EQ(got.vt, VT_BSTR);
  EXPECT_EQ(Text(got.bstrVal), L"value");
  EXPECT_EQ(VariantClear(&got), S_OK);
  index = 2;
  ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &got), S_OK);
  EXPECT_EQ(got.vt, VT_EMPTY);

  EXPECT_EQ(SafeArrayDestroy(array.release()), S_OK);
  EXPECT_EQ(unknown.references(), before);
}

TEST(SafeArrayTest, CopyIsDeep) {
  SAFEARRAYBOUND bounds[] = {{2, 3}, {1, -4}};
  ScopedArray array(SafeArrayCreate(VT_BSTR, 2, bounds));
  ASSERT_NE(array.get(), nullptr);
  LONG indices[] = {4, -4};
  BSTR text = SysAllocString(L"copied");
  ASSERT_EQ(SafeArrayPutElement(array.get(), indices, text), S_OK);
  SysFreeString(text);

  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayCopy(array.get(), &raw), S_OK);
  ScopedArray copy(raw);
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get()->pvData, array.get()->pvData);
  EXPECT_EQ(SafeArrayGetDim(copy.get()), 2u);
  VARTYPE vt = VT_EMPTY;
  ASSERT_EQ(SafeArrayGetVartype(copy.get(), &vt), S_OK);
  EXPECT_EQ(vt, VT_BSTR);
  for (UINT dim = 1; dim <= 2; ++dim) {
    LONG original = 0;
    LONG copied = 0;
    ASSERT_EQ(SafeArrayGetLBound(array.get(), dim, &original), S_OK);
    ASSERT_EQ(SafeArrayGetLBound(copy.get(), dim, &copied), S_OK);
    EXPECT_EQ(copied, original);
    ASSERT_EQ(SafeArrayGetUBound(array.get(), dim, &original), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(copy.get(), dim, &copied), S_OK);
    EXPECT_EQ(copied, original);
  }
  BSTR* originalData = nullptr;
  BSTR* copiedData = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array.get(), reinterpret_cast<void**>(&originalData)), S_OK);
  ASSERT_EQ(SafeArrayAccessData(copy.get(), reinterpret_cast<void**>(&copiedData)), S_OK);
  EXPECT_NE(copiedData[1], originalData[1]);
  EXPECT_EQ(Text(copiedData[1]), L"copied");
  EXPECT_EQ(copiedData[0], nullptr);
  EXPECT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(copy.get()), S_OK);

  SAFEARRAY* none = array.get();
  EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
  EXPECT_EQ(none, nullptr);
}

TEST(SafeArrayTest, LocksCountAndBlockDestruction) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
  ASSERT_NE(array, nullptr);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &first), S_OK);
  ASSERT_EQ(SafeArrayAccessData(array, &second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(array->cLocks, 2u);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
  EXPECT_EQ(array->cLocks, 0u);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

}  // namespace
