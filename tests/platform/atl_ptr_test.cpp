// The ATL subset's smart pointers and value wrappers: CComPtr, CComQIPtr,
// CComBSTR and CComVariant take and give back exactly the references and
// strings they should.
#include <atlbase.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "atl_test_support.h"

namespace {

// ---------------------------------------------------------------------------
// CComPtr

TEST(CComPtrTest, HoldsOneReferenceFromConstructionToDestruction) {
  CountingObject object;
  {
    CComPtr<IDispatch> held(&object);
    EXPECT_EQ(object.references(), 1);
    CComPtr<IDispatch> copy(held);
    EXPECT_EQ(object.references(), 2);
    CComPtr<IDispatch> moved(std::move(copy));
    EXPECT_EQ(object.addRefs(), 2);
    EXPECT_EQ(copy.p, nullptr);
  }
  EXPECT_EQ(object.addRefs(), 2);
  EXPECT_EQ(object.releases(), 2);
  EXPECT_TRUE(object.destroyed());
}

TEST(CComPtrTest, AssignmentTakesTheNewReferenceBeforeGivingBackTheOld) {
  std::string log;
  CountingObject first("first", &log);
  CountingObject second("second", &log);
  CComPtr<IDispatch> held(&first);
  log.clear();

  held = &second;
  EXPECT_EQ(log, "+second -first ");

  // The pointer holds the only reference: assigning it to itself must not
  // let the count reach 0 in between.
  log.clear();
  held = held.p;
  EXPECT_EQ(log, "+second -second ");
  EXPECT_FALSE(second.destroyed());

  CComPtr<IDispatch> other(&first);
  held = other;
  EXPECT_EQ(first.references(), 2);
  EXPECT_EQ(second.references(), 0);
  held = nullptr;
  EXPECT_EQ(first.references(), 1);
}

TEST(CComPtrTest, AttachAndDetachMoveTheReferenceWithoutCounting) {
  CountingObject object;
  object.AddRef();  // the reference that Attach takes over
  CComPtr<IDispatch> held;
  held.Attach(&object);
  IDispatch* detached = held.Detach();
  EXPECT_EQ(detached, static_cast<IDispatch*>(&object));
  EXPECT_EQ(held.p, nullptr);
  EXPECT_EQ(object.addRefs(), 1);
  EXPECT_EQ(object.releases(), 0);
  detached->Release();
}

TEST(CComPtrTest, AddressOfReleasesTheHeldPointerSoThatAnOutParameterCannotLeak) {
  CountingObject first;
  CountingObject second;
  CComPtr<IDispatch> held(&first);
  ASSERT_EQ(second.QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(&held)), S_OK);
  EXPECT_EQ(first.references(), 0);
  EXPECT_EQ(second.references(), 1);
}

TEST(CComPtrTest, CopyToAndQueryInterfaceHandOutOneReference) {
  CountingObject object;
  CComPtr<IDispatch> held(&object);
  IDispatch* copy = nullptr;
  EXPECT_EQ(held.CopyTo(&copy), S_OK);
  EXPECT_EQ(object.references(), 2);
  copy->Release();
  EXPECT_EQ(held.CopyTo(nullptr), E_POINTER);

  ITestThing* thing = nullptr;
  EXPECT_EQ(held.QueryInterface(&thing), S_OK);
  EXPECT_EQ(thing, static_cast<ITestThing*>(&object));
  EXPECT_EQ(object.references(), 2);
  thing->Release();

  CComPtr<IDispatch> empty;
  EXPECT_EQ(empty.QueryInterface(&thing), E_POINTER);
  EXPECT_EQ(thing, nullptr);
}

TEST(CComPtrTest, IsEqualObjectComparesTheObjectsIdentity) {
  CountingObject object;
  CountingObject other;
  const struct {
    const char* name;
    IDispatch* held;
    IUnknown* compared;
    bool equal;
  } cases[] = {
      {"same object through another interface", &object, static_cast<ITestThing*>(&object), true},
      {"another object", &object, other.identity(), false},
      {"null with null", nullptr, nullptr, true},
      {"object with null", &object, nullptr, false},
      {"null with object", nullptr, object.identity(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CComPtr<IDispatch> held(c.held);
    EXPECT_EQ(held.IsEqualObject(c.compared), c.equal);
  }
  EXPECT_EQ(object.references(), 0);
  EXPECT_EQ(other.references(), 0);
}

TEST(CComPtrTest, ComparesByPointer) {
  CountingObject object;
  CComPtr<IDispatch> held(&object);
  CComPtr<IDispatch> same(&object);
  CComPtr<IDispatch> empty;
  EXPECT_TRUE(held == same);
  EXPECT_TRUE(held == static_cast<IDispatch*>(&object));
  EXPECT_TRUE(empty == nullptr);
  EXPECT_FALSE(held == nullptr);
  EXPECT_TRUE(!empty);
  EXPECT_FALSE(!held);
  EXPECT_TRUE(empty < held);
  held.Release();
  EXPECT_EQ(held.p, nullptr);
  EXPECT_EQ(object.references(), 1);
}

// ---------------------------------------------------------------------------
// CComQIPtr

TEST(CComQIPtrTest, QueriesAnotherInterfaceAndAddRefsTheSameOne) {
  CountingObject thing;
  CountingObject notAThing("plain", nullptr, /*isThing=*/false);
  {
    CComQIPtr<ITestThing> queried(static_cast<IDispatch*>(&thing));
    EXPECT_EQ(queried.p, static_cast<ITestThing*>(&thing));
    EXPECT_EQ(thing.references(), 1);
    EXPECT_EQ(thing.queries(), 1);

    CComQIPtr<ITestThing> same(static_cast<ITestThing*>(&thing));
    EXPECT_EQ(thing.queries(), 1);
    EXPECT_EQ(thing.references(), 2);

    CComQIPtr<ITestThing> refused(static_cast<IDispatch*>(&notAThing));
    EXPECT_EQ(refused.p, nullptr);
    EXPECT_EQ(notAThing.references(), 0);

    CComQIPtr<ITestThing> fromNull(static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(fromNull.p, nullptr);
  }
  EXPECT_EQ(thing.references(), 0);
}

TEST(CComQIPtrTest, AssignmentQueriesTheNewObjectBeforeReleasingTheOld) {
  std::string log;
  CountingObject first("first", &log);
  CountingObject second("second", &log);
  CComQIPtr<ITestThing> held(static_cast<IDispatch*>(&first));
  log.clear();
  held = static_cast<IDispatch*>(&second);
  EXPECT_EQ(log, "+second -first ");
  EXPECT_EQ(held.p, static_cast<ITestThing*>(&second));

  CountingObject plain("plain", &log, /*isThing=*/false);
  held = static_cast<IDispatch*>(&plain);
  EXPECT_EQ(held.p, nullptr);
  EXPECT_EQ(second.references(), 0);
}

// ---------------------------------------------------------------------------
// CComBSTR

TEST(CComBSTRTest, ConstructsFromStringsAndLengths) {
  const wchar_t withNull[] = {L'a', L'\0', L'b'};
  const struct {
    const char* name;
    CComBSTR value;
    unsigned length;
    bool isNull;
  } cases[] = {
      {"from a string", CComBSTR(L"abc"), 3, false},
      {"from null", CComBSTR(static_cast<LPCOLESTR>(nullptr)), 0, true},
      {"from the empty string", CComBSTR(L""), 0, false},
      {"from a length with an embedded null", CComBSTR(3, withNull), 3, false},
      {"of a length", CComBSTR(4), 4, false},
      {"default", CComBSTR(), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.Length(), c.length);
    EXPECT_EQ(c.value.m_str == nullptr, c.isNull);
    if (!c.isNull) {
      EXPECT_EQ(c.value.m_str[c.length], L'\0');
    }
  }
}

TEST(CComBSTRTest, CopiesKeepEmbeddedNulls) {
  const wchar_t withNull[] = {L'x', L'\0', L'y'};
  CComBSTR source(3, withNull);

  CComBSTR assigned;
  ASSERT_EQ(assigned.AssignBSTR(source), S_OK);
  EXPECT_EQ(assigned.Length(), 3u);
  EXPECT_TRUE(assigned == source);

  BSTR copy = nullptr;
  ASSERT_EQ(source.CopyTo(&copy), S_OK);
  EXPECT_EQ(SysStringLen(copy), 3u);
  EXPECT_NE(copy, source.m_str);
  SysFreeString(copy);
  EXPECT_EQ(source.CopyTo(nullptr), E_POINTER);

  CComBSTR constructed(source);
  EXPECT_EQ(constructed.Length(), 3u);
  EXPECT_NE(constructed.m_str, source.m_str);
}

TEST(CComBSTRTest, AppendsIncludingToItself) {
  CComBSTR text;
  EXPECT_EQ(text.Append(L"ab"), S_OK);
  EXPECT_EQ(text.Append(L"cdef", 2), S_OK);
  EXPECT_TRUE(text == L"abcd");
  EXPECT_EQ(text.Append(text), S_OK);
  EXPECT_TRUE(text == L"abcdabcd");
  EXPECT_EQ(text.AppendBSTR(nullptr), S_OK);
  EXPECT_EQ(text.Length(), 8u);
  text += L"!";
  text += CComBSTR(L"?");
  EXPECT_TRUE(text == L"abcdabcd!?");
  EXPECT_EQ(text.Append(L"x", -1), E_INVALIDARG);

  CComBSTR empty;
  EXPECT_EQ(empty.Append(L""), S_OK);
  EXPECT_NE(empty.m_str, nullptr);
}

TEST(CComBSTRTest, EqualityComparesCharactersAndCountsNullAsEmpty) {
  const wchar_t withNull[] = {L'a', L'\0', L'b'};
  const struct {
    const char* name;
    CComBSTR left;
    CComBSTR right;
    bool equal;
  } cases[] = {
      {"same text", CComBSTR(L"abc"), CComBSTR(L"abc"), true},
      {"other text", CComBSTR(L"abc"), CComBSTR(L"abd"), false},
      {"prefix", CComBSTR(L"ab"), CComBSTR(L"abc"), false},
      {"null and empty", CComBSTR(), CComBSTR(L""), true},
      {"embedded null against its prefix", CComBSTR(3, withNull), CComBSTR(L"a"), false},
      {"case matters", CComBSTR(L"ABC"), CComBSTR(L"abc"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
  }
  EXPECT_TRUE(CComBSTR() == nullptr);
  EXPECT_TRUE(CComBSTR(L"") == L"");
  EXPECT_FALSE(CComBSTR(L"a") == nullptr);
}

TEST(CComBSTRTest, OwnershipMovesWithAttachDetachAndTheAddress) {
  CComBSTR text(L"first");
  BSTR detached = text.Detach();
  EXPECT_EQ(text.m_str, nullptr);
  text.Attach(detached);
  EXPECT_EQ(text.m_str, detached);
  text.Attach(SysAllocString(L"second"));  // frees "first"
  EXPECT_TRUE(text == L"second");

  CComBSTR filled;
  *&filled = SysAllocString(L"out");
  EXPECT_TRUE(filled == L"out");

  BSTR copy = text.Copy();
  EXPECT_EQ(SysStringLen(copy), 6u);
  SysFreeString(copy);
  text.Empty();
  EXPECT_EQ(text.m_str, nullptr);
  EXPECT_EQ(CComBSTR().Copy(), nullptr);

  CComBSTR moved(std::move(filled));
  EXPECT_EQ(filled.m_str, nullptr);
  EXPECT_TRUE(moved == L"out");
  filled = moved;
  EXPECT_TRUE(filled == L"out");
  EXPECT_NE(filled.m_str, moved.m_str);
  filled = L"again";
  EXPECT_TRUE(filled == L"again");
}

// ---------------------------------------------------------------------------
// CComVariant

TEST(CComVariantTest, ConstructorsGiveTheTypeAndValue) {
  const struct {
    const char* name;
    CComVariant value;
    VARTYPE vt;
  } cases[] = {
      {"LONG", CComVariant(static_cast<LONG>(-7)), VT_I4},
      {"int", CComVariant(42), VT_I4},
      {"true", CComVariant(true), VT_BOOL},
      {"false", CComVariant(false), VT_BOOL},
      {"string", CComVariant(L"text"), VT_BSTR},
      {"double", CComVariant(2.5), VT_R8},
      {"short", CComVariant(static_cast<short>(3)), VT_I2},
      {"error", CComVariant(5, VT_ERROR), VT_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.vt, c.vt);
  }
  EXPECT_EQ(cases[0].value.lVal, -7);
  EXPECT_EQ(cases[1].value.lVal, 42);
  EXPECT_EQ(cases[2].value.boolVal, VARIANT_TRUE);
  EXPECT_EQ(cases[3].value.boolVal, VARIANT_FALSE);
  EXPECT_STREQ(cases[4].value.bstrVal, L"text");
  EXPECT_EQ(cases[5].value.dblVal, 2.5);
  EXPECT_EQ(cases[6].value.iVal, 3);
  EXPECT_EQ(cases[7].value.scode, 5);
}

TEST(CComVariantTest, ObjectsAreAddRefedOnceAndReleasedOnce) {
  CountingObject object;
  {
    CComVariant dispatch(static_cast<IDispatch*>(&object));
    EXPECT_EQ(dispatch.vt, VT_DISPATCH);
    CComVariant unknown(object.identity());
    EXPECT_EQ(unknown.vt, VT_UNKNOWN);
    CComVariant copied(dispatch);
    CComVariant fromVariant(static_cast<const VARIANT&>(dispatch));
    EXPECT_EQ(object.references(), 4);
    EXPECT_EQ(copied.Clear(), S_OK);
    EXPECT_EQ(copied.vt, VT_EMPTY);
    EXPECT_EQ(object.references(), 3);
    CComVariant moved(std::move(fromVariant));
    EXPECT_EQ(fromVariant.vt, VT_EMPTY);
    EXPECT_EQ(object.references(), 3);
    unknown = 5;  // gives the object back
    EXPECT_EQ(object.references(), 2);
  }
  EXPECT_EQ(object.addRefs(), 4);
  EXPECT_EQ(object.releases(), 4);
}

TEST(CComVariantTest, ChangeTypeConvertsOrLeavesTheValueAlone) {
  CComVariant number(12);
  ASSERT_EQ(number.ChangeType(VT_BSTR), S_OK);
  EXPECT_EQ(number.vt, VT_BSTR);
  EXPECT_STREQ(number.bstrVal, L"12");

  CComVariant text(L"not a number");
  EXPECT_TRUE(FAILED(text.ChangeType(VT_I4)));
  EXPECT_EQ(text.vt, VT_BSTR);
  EXPECT_STREQ(text.bstrVal, L"not a number");

  CComVariant target;
  CComVariant source(L"34");
  ASSERT_EQ(target.ChangeType(VT_I4, &source), S_OK);
  EXPECT_EQ(target.lVal, 34);
  EXPECT_EQ(source.vt, VT_BSTR);
}

TEST(CComVariantTest, DetachAttachAndCopyMoveValuesWithoutLeaks) {
  CountingObject object;
  CComVariant held(static_cast<IDispatch*>(&object));
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_BSTR;
  out.bstrVal = SysAllocString(L"cleared by Detach");
  ASSERT_EQ(held.Detach(&out), S_OK);
  EXPECT_EQ(held.vt, VT_EMPTY);
  EXPECT_EQ(out.vt, VT_DISPATCH);
  EXPECT_EQ(object.references(), 1);

  CComVariant attached(L"replaced");
  ASSERT_EQ(attached.Attach(&out), S_OK);
  EXPECT_EQ(out.vt, VT_EMPTY);
  EXPECT_EQ(attached.vt, VT_DISPATCH);
  EXPECT_EQ(object.references(), 1);

  CComVariant copy;
  ASSERT_EQ(copy.Copy(&attached), S_OK);
  EXPECT_EQ(object.references(), 2);
  EXPECT_EQ(copy.Copy(nullptr), E_POINTER);
  EXPECT_EQ(held.Detach(nullptr), E_POINTER);
}

TEST(CComVariantTest, EqualityComparesTypeAndValue) {
  CountingObject object;
  CountingObject other;
  const struct {
    const char* name;
    CComVariant left;
    CComVariant right;
    bool equal;
  } cases[] = {
      {"same number", CComVariant(5), CComVariant(5), true},
      {"other number", CComVariant(5), CComVariant(6), false},
      {"same number of another type", CComVariant(5), CComVariant(5.0), false},
      {"same text in two strings", CComVariant(L"abc"), CComVariant(L"abc"), true},
      {"other text", CComVariant(L"abc"), CComVariant(L"abd"), false},
      {"same object", CComVariant(static_cast<IDispatch*>(&object)), CComVariant(static_cast<IDispatch*>(&object)),
       true},
      {"other object", CComVariant(static_cast<IDispatch*>(&object)), CComVariant(static_cast<IDispatch*>(&other)),
       false},
      {"empty", CComVariant(), CComVariant(), true},
      {"booleans", CComVariant(true), CComVariant(false), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left == static_cast<const VARIANT&>(c.right), c.equal);
  }
}

TEST(CComVariantTest, AssignmentsReplaceTheValue) {
  CComVariant value(L"text");
  value = 3;
  EXPECT_EQ(value.vt, VT_I4);
  value = true;
  EXPECT_EQ(value.vt, VT_BOOL);
  value = L"again";
  EXPECT_EQ(value.vt, VT_BSTR);
  value = CComBSTR(L"bstr");
  EXPECT_STREQ(value.bstrVal, L"bstr");
  value = 1.5;
  EXPECT_EQ(value.vt, VT_R8);
  CComVariant other(L"copied");
  value = other;
  EXPECT_TRUE(value == other);
  EXPECT_NE(value.bstrVal, other.bstrVal);
  value = static_cast<const VARIANT&>(other);
  EXPECT_TRUE(value == other);
}

}  // namespace
