// Host collections: Count, the default member by 1-based index or name, and
// item by name, read live.
#include "sim/host/collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

constexpr DISPID kName = 0x20;

Ref<DispatchObject> MakeNamed(const wchar_t* name) {
  Ref<DispatchObject> item = Make<DispatchObject>();
  item->DefineProperty(kName, VT_BSTR, Access::kRead, Variant::String(name));
  return item;
}

std::wstring NameOf(IDispatch* item) { return static_cast<DispatchObject*>(item)->Property(kName).Text(); }

class CollectionTest : public testing::Test {
 protected:
  void SetUp() override {
    collection_->Add(first_.get());
    collection_->Add(second_.get());
  }

  Ref<DispatchObject> first_ = MakeNamed(L"C:\\Work\\Gear.qpt");
  Ref<DispatchObject> second_ = MakeNamed(L"C:\\Work\\Shaft.qpt");
  Ref<Collection> collection_ = Make<Collection>(NameOf);
};

struct ItemCase {
  const char* name;
  DISPID id;
  WORD kind;
  std::function<Variant()> key;
  HRESULT expected;
  int item;  // 1 or 2 on success
};

class CollectionItemTest : public CollectionTest, public testing::WithParamInterface<ItemCase> {};

TEST_P(CollectionItemTest, FindsTheItem) {
  const ItemCase& c = GetParam();
  Variant key = c.key();
  Variant result;
  ASSERT_EQ(c.expected, Invoke(collection_.get(), c.id, c.kind, {key}, &result));
  if (FAILED(c.expected)) return;
  ASSERT_EQ(VT_DISPATCH, result.Type());
  EXPECT_EQ(static_cast<IDispatch*>(c.item == 1 ? first_.get() : second_.get()), result.pdispVal);
}

VARIANT g_heldIndex = {};  // the target of a by-reference VARIANT key

INSTANTIATE_TEST_SUITE_P(
    Keys, CollectionItemTest,
    testing::Values(
        ItemCase{"IndexOneIsTheFirst", ids::kItem, DISPATCH_PROPERTYGET, [] { return Variant::Int(1); }, S_OK, 1},
        ItemCase{"IndexAsAMethodCall", ids::kItem, DISPATCH_METHOD, [] { return Variant::Int(2); }, S_OK, 2},
        ItemCase{"IndexZero", ids::kItem, DISPATCH_PROPERTYGET, [] { return Variant::Int(0); }, E_INVALIDARG, 0},
        ItemCase{"IndexPastCount", ids::kItem, DISPATCH_PROPERTYGET, [] { return Variant::Int(3); }, E_INVALIDARG, 0},
        ItemCase{"NegativeIndex", ids::kItem, DISPATCH_PROPERTYGET, [] { return Variant::Int(-1); }, E_INVALIDARG, 0},
        ItemCase{"IndexAsVtInt", ids::kItem, DISPATCH_PROPERTYGET,
                 [] {
                   Variant v;
                   v.vt = VT_INT;
                   v.intVal = 2;
                   return v;
                 },
                 S_OK, 2},
        ItemCase{"IndexInAVariantByReference", ids::kItem, DISPATCH_PROPERTYGET,
                 [] {
                   g_heldIndex.vt = VT_I4;
                   g_heldIndex.lVal = 2;
                   return Variant::VariantRef(&g_heldIndex);
                 },
                 S_OK, 2},
        ItemCase{"NameThroughTheDefaultMember", ids::kItem, DISPATCH_PROPERTYGET,
                 [] { return Variant::String(L"C:\\Work\\Shaft.qpt"); }, S_OK, 2},
        ItemCase{"IndexOfAnotherType", ids::kItem, DISPATCH_PROPERTYGET, [] { return Variant::Double(1.0); },
                 DISP_E_TYPEMISMATCH, 0},
        ItemCase{"NameIgnoresCase", ids::kItemByName, DISPATCH_PROPERTYGET,
                 [] { return Variant::String(L"c:\\work\\GEAR.QPT"); }, S_OK, 1},
        ItemCase{"NameAsAMethodCall", ids::kItemByName, DISPATCH_METHOD,
                 [] { return Variant::String(L"C:\\Work\\Shaft.qpt"); }, S_OK, 2},
        ItemCase{"UnknownName", ids::kItemByName, DISPATCH_PROPERTYGET,
                 [] { return Variant::String(L"C:\\Work\\Gear"); }, E_INVALIDARG, 0}),
    [](const testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

TEST_F(CollectionTest, CountFollowsTheItems) {
  Variant count;
  ASSERT_EQ(S_OK, GetProperty(collection_.get(), ids::kCount, &count));
  EXPECT_EQ(VT_I4, count.Type());
  EXPECT_EQ(2, count.lVal);

  ASSERT_TRUE(collection_->Remove(first_.get()));
  EXPECT_FALSE(collection_->Remove(first_.get()));
  ASSERT_EQ(S_OK, GetProperty(collection_.get(), ids::kCount, &count));
  EXPECT_EQ(1, count.lVal);
  Variant item;
  ASSERT_EQ(S_OK, Invoke(collection_.get(), ids::kItem, DISPATCH_PROPERTYGET, {Variant::Int(1)}, &item));
  EXPECT_EQ(static_cast<IDispatch*>(second_.get()), item.pdispVal);
}

TEST_F(CollectionTest, HoldsOneReferencePerItem) {
  const ULONG held = first_->RefCountForTesting();
  collection_->Remove(first_.get());
  EXPECT_EQ(held - 1, first_->RefCountForTesting());
}

}  // namespace
}  // namespace sim::host
