// Attribute sets of the simulated host, as an add-in calls them: sets and
// attributes keep their identity, a name that exists answers the existing set
// but refuses a second attribute, and deleted objects leave their collection
// and answer E_FAIL while someone still holds them.
#include "sim/host/attributes.h"

#include <gtest/gtest.h>

#include "sim/host/document.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

constexpr LONG kText = 14595;

// Calls that return an object; the test keeps its reference.
Ref<IDispatch> CallForObject(IDispatch* target, DISPID id, WORD kind, std::initializer_list<Variant> arguments,
                             HRESULT expected = S_OK) {
  Variant result;
  EXPECT_EQ(Invoke(target, id, kind, arguments, &result), expected);
  return result.Type() == VT_DISPATCH ? Ref<IDispatch>(result.pdispVal) : Ref<IDispatch>();
}

class AttributeSetsTest : public testing::Test {
 protected:
  Ref<IDispatch> Sets() {
    Variant sets;
    EXPECT_EQ(GetProperty(document_.get(), ids::kAttributeSets, &sets), S_OK);
    return Ref<IDispatch>(sets.pdispVal);
  }
  Ref<IDispatch> AddSet(const wchar_t* name) {
    return CallForObject(Sets().get(), ids::kAttributeSetsAdd, DISPATCH_METHOD,
                         {Variant::String(name), Variant::Bool(false)});
  }
  Ref<IDispatch> AddAttribute(IDispatch* set, const wchar_t* name, const wchar_t* value, HRESULT expected = S_OK) {
    return CallForObject(set, ids::kAttributeSetAdd, DISPATCH_METHOD,
                         {Variant::String(name), Variant::Int(kText), Variant::String(value)}, expected);
  }
  LONG CountOf(IDispatch* collection) {
    Variant count;
    EXPECT_EQ(GetProperty(collection, ids::kCount, &count), S_OK);
    return count.lVal;
  }

  Ref<Document> document_ = Make<Document>(DocumentType::kPart, L"Bracket.crvprt", L"");
};

TEST_F(AttributeSetsTest, SetsAndAttributesAreFoundByNameAsTheSameObjects) {
  const Ref<IDispatch> set = AddSet(L"ZELDKestrana");
  EXPECT_EQ(AddSet(L"zeldkestrana").get(), set.get()) << "an existing name answers its set";
  EXPECT_EQ(CountOf(Sets().get()), 1);
  EXPECT_EQ(CallForObject(Sets().get(), ids::kItem, DISPATCH_PROPERTYGET, {Variant::String(L"ZELDKestrana")}).get(),
            set.get());

  const Ref<IDispatch> attribute = AddAttribute(set.get(), L"ZELD_ZELKEY", L"1001");
  AddAttribute(set.get(), L"ZELD_ZELKEY", L"1002", E_INVALIDARG);
  EXPECT_EQ(CountOf(set.get()), 1);
  EXPECT_EQ(CallForObject(set.get(), ids::kItem, DISPATCH_PROPERTYGET, {Variant::String(L"ZELD_ZELKEY")}).get(),
            attribute.get());
  Variant value;
  EXPECT_EQ(GetProperty(attribute.get(), ids::kAttributeValue, &value), S_OK);
  EXPECT_EQ(value.Text(), L"1001");
  const Attribute* stored = AttributeSetsOf(*document_)->FindSet(L"ZELDKestrana")->FindAttribute(L"ZELD_ZELKEY");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ValueType(), kText);
}

TEST_F(AttributeSetsTest, DeletedObjectsLeaveTheirCollectionAndAnswerFailure) {
  const Ref<IDispatch> set = AddSet(L"ZELDKestrana");
  const Ref<IDispatch> key = AddAttribute(set.get(), L"ZELD_ZELKEY", L"1001");
  const Ref<IDispatch> mark = AddAttribute(set.get(), L"ZELD_UNKNOWN", L"iComponent");

  EXPECT_EQ(Invoke(key.get(), ids::kAttributeDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(CountOf(set.get()), 1);
  Variant value;
  EXPECT_EQ(GetProperty(key.get(), ids::kAttributeValue, &value), E_FAIL);
  CallForObject(set.get(), ids::kItem, DISPATCH_PROPERTYGET, {Variant::String(L"ZELD_ZELKEY")}, E_INVALIDARG);

  // A set goes with the attributes it still holds.
  EXPECT_EQ(Invoke(set.get(), ids::kAttributeSetDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(CountOf(Sets().get()), 0);
  EXPECT_EQ(GetProperty(mark.get(), ids::kAttributeValue, &value), E_FAIL);
  EXPECT_EQ(Invoke(set.get(), ids::kCount, DISPATCH_PROPERTYGET, {}), E_FAIL);

  const Ref<IDispatch> again = AddSet(L"ZELDKestrana");
  EXPECT_NE(again.get(), set.get()) << "a new set, empty";
  EXPECT_EQ(CountOf(again.get()), 0);
}

}  // namespace
}  // namespace sim::host
