// The attribute helper against the simulated host's attribute sets: adding
// creates a set only once, reads and deletes report the host's failure of a
// missing set or attribute, a set goes when its last attribute goes, every
// failing step comes back as its HRESULT, and the host objects' reference
// counts are where they started.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <string>
#include <vector>

#include "core/base/AttributeHelper.h"
#include "core/base/HostDispatch.h"
#include "sim/host/attributes.h"
#include "sim/host/document.h"
#include "sim/host/host_ids.h"
#include "sim/host/ref.h"

namespace {

using sim::host::Attribute;
using sim::host::AttributeSet;
using sim::host::AttributeSets;
using sim::host::DispatchObject;
using sim::host::Ref;

constexpr wchar_t kSet[] = L"ZELDKestrana";
constexpr wchar_t kKey[] = L"ZELD_ZELKEY";
constexpr wchar_t kUnknown[] = L"ZELD_UNKNOWN";

CComVariant Text(const wchar_t* text) { return CComVariant(text); }

// The reference counts of every host object that one operation may touch,
// read before it, so that a test can check they are back afterwards.
class CountsBefore {
 public:
  // Walks all three levels, the collection, its sets and their attributes. It must be built just
  // before the operation under test: objects made later are not noted, and references taken
  // earlier count as part of the starting state.
  explicit CountsBefore(AttributeSets& sets) {
    Note(&sets);
    for (std::size_t s = 0; s < sets.Count(); ++s) {
      auto* set = static_cast<AttributeSet*>(static_cast<DispatchObject*>(sets.At(s)));
      Note(set);
      for (std::size_t a = 0; a < set->Count(); ++a) Note(static_cast<DispatchObject*>(set->At(a)));
    }
  }
  // Objects that the operation deleted keep only the test's reference.
  ::testing::AssertionResult AreBack() const {
    for (const Held& held : held_) {
      const ULONG now = held.object->RefCountForTesting();
      // Only a higher count is a leak. An attribute held once by its set is noted as 2, with the
      // test's reference. After its deletion it has 1, which passes, while a reference left behind
      // by the helper on a surviving attribute gives 3 and fails.
      if (now > held.count) {
        return ::testing::AssertionFailure() << "an object holds " << now << " references, had " << held.count;
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  struct Held {
    Ref<DispatchObject> object;
    ULONG count;
  };
  void Note(DispatchObject* object) {
    // Counted before the test's own reference is taken.
    const ULONG count = object->RefCountForTesting();
    // The added 1 stands for the reference that this entry itself takes. That reference also keeps
    // a deleted object alive, so its count can still be read in AreBack.
    held_.push_back({Ref<DispatchObject>(object), count + 1});
  }
  std::vector<Held> held_;
};

// A part document and an occurrence, each with its attribute sets, read the
// way the add-in reads them.
class AttributeHelperTest : public ::testing::Test {
 protected:
  AttributeHelperTest()
      : document_(sim::host::Make<sim::host::Document>(sim::host::DocumentType::kPart, L"Bracket.crvprt",
                                                       L"C:\\Work\\Bracket.crvprt")),
        occurrence_(sim::host::Make<DispatchObject>()) {
    // A bare dispatch object has no attribute sets until they are attached, whereas the document
    // is used without this step.
    sim::host::AttachAttributeSets(*occurrence_);
  }

  // The owner's attribute sets as the host hands them out.
  CComPtr<IDispatch> SetsOf(DispatchObject& owner) {
    CComPtr<IDispatch> sets;
    // Goes through the property read that a client would make, so the helper under test receives
    // the same kind of handle as in the add-in.
    EXPECT_EQ(hostcall::GetObject(&owner, sim::host::ids::kAttributeSets, sets), S_OK);
    return sets;
  }
  // Direct access to the simulated object, for arranging and checking a test without going through
  // the helper.
  AttributeSets& Sets() { return *sim::host::AttributeSetsOf(*document_); }
  CComPtr<IDispatch> DocumentSets() { return SetsOf(*document_); }

  Ref<sim::host::Document> document_;
  Ref<DispatchObject> occurrence_;
};

// The other tests depend on this identity: they change the sets through the handle and check them
// through AttributeSetsOf, which only works when both are one object.
TEST_F(AttributeHelperTest, HostObjectsHandOutTheSameAttributeSetsOnEveryRead) {
  for (DispatchObject* owner : {static_cast<DispatchObject*>(document_.get()), occurrence_.get()}) {
    const CComPtr<IDispatch> first = SetsOf(*owner);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, SetsOf(*owner));
    EXPECT_EQ(first.p, static_cast<IDispatch*>(sim::host::AttributeSetsOf(*owner)));
  }
}

TEST_F(AttributeHelperTest, AddCreatesTheSetOnceAndEachAttributeInIt) {
  for (DispatchObject* owner : {static_cast<DispatchObject*>(document_.get()), occurrence_.get()}) {
    AttributeSets& sets = *sim::host::AttributeSetsOf(*owner);
    const CComPtr<IDispatch> handle = SetsOf(*owner);
    // Taken after the handle, whose reference is therefore part of the starting count. No set
    // exists yet, so only the collection is noted here.
    const CountsBefore counts(sets);

    EXPECT_EQ(theAttributeHelper.AddAttribute(handle, kSet, kKey, Text(L"1001"), CAttributeHelper::kStringValueType),
              S_OK);
    ASSERT_EQ(sets.Count(), 1u);
    AttributeSet* set = sets.FindSet(kSet);
    ASSERT_NE(set, nullptr);
    // The set was made after the counts were taken, so they do not cover it. Its own count is read
    // here to check that the second add leaves no reference on it.
    const ULONG setReferences = set->RefCountForTesting();

    EXPECT_EQ(theAttributeHelper.AddAttribute(handle, kSet, kUnknown, Text(L"iComponent"),
                                              CAttributeHelper::kStringValueType),
              S_OK);
    EXPECT_EQ(sets.Count(), 1u) << "the second attribute joins the set of the first";
    EXPECT_EQ(sets.FindSet(kSet), set);
    ASSERT_EQ(set->Count(), 2u);
    for (const auto& [name, value] : {std::pair{kKey, L"1001"}, std::pair{kUnknown, L"iComponent"}}) {
      const Attribute* attribute = set->FindAttribute(name);
      ASSERT_NE(attribute, nullptr) << name;
      // Written as a number instead of the helper's constant, so a change of that constant does
      // not pass unnoticed.
      EXPECT_EQ(attribute->ValueType(), 14595);
      EXPECT_EQ(attribute->Value().Text(), value);
      EXPECT_EQ(attribute->RefCountForTesting(), 1u) << "only the set holds " << name;
    }
    EXPECT_EQ(set->RefCountForTesting(), setReferences);
    EXPECT_TRUE(counts.AreBack());
  }
}

TEST_F(AttributeHelperTest, AddReturnsTheFailingStepAndAddsNothingAfterIt) {
  const CComPtr<IDispatch> sets = DocumentSets();
  const CountsBefore counts(Sets());
  // Only one call is made to fail. The first add stops at creating the set and leaves the
  // collection empty, and the next add can then succeed with the same arguments.
  Sets().FailNextCalls(sim::host::ids::kAttributeSetsAdd, 1, E_ACCESSDENIED);
  EXPECT_EQ(theAttributeHelper.AddAttribute(sets, kSet, kKey, Text(L"1001"), CAttributeHelper::kStringValueType),
            E_ACCESSDENIED);
  EXPECT_EQ(Sets().Count(), 0u);

  // The set exists; a second attribute of the same name is the host's refusal.
  ASSERT_EQ(theAttributeHelper.AddAttribute(sets, kSet, kKey, Text(L"1001"), CAttributeHelper::kStringValueType), S_OK);
  EXPECT_EQ(theAttributeHelper.AddAttribute(sets, kSet, kKey, Text(L"1002"), CAttributeHelper::kStringValueType),
            E_INVALIDARG);
  // The refused add must not overwrite: the value is still 1001, not 1002.
  EXPECT_EQ(Sets().FindSet(kSet)->FindAttribute(kKey)->Value().Text(), L"1001");
  EXPECT_TRUE(counts.AreBack());

  EXPECT_EQ(theAttributeHelper.AddAttribute(nullptr, kSet, kKey, Text(L"1001"), CAttributeHelper::kStringValueType),
            E_POINTER);
}

TEST_F(AttributeHelperTest, ReadAnswersTheValueOrTheHostsFailureOfTheLookup) {
  // Filled directly on the host objects, so a fault in AddAttribute cannot disturb the test of
  // reading.
  Sets().AddSet(kSet)->AddAttribute(kKey, CAttributeHelper::kStringValueType, Text(L"1001"));
  Sets().AddSet(L"Other")->AddAttribute(kUnknown, CAttributeHelper::kStringValueType, Text(L"iComponent"));
  Attribute* key = Sets().FindSet(kSet)->FindAttribute(kKey);
  struct Case {
    const wchar_t* set;
    const wchar_t* attribute;
    HRESULT expected;
    const wchar_t* value;
  };
  const Case cases[] = {
      {kSet, kKey, S_OK, L"1001"},
      {L"zeldkestrana", L"zeld_zelkey", S_OK, L"1001"},  // the host ignores letter case
      {L"Missing", kKey, E_INVALIDARG, L""},
      {kSet, kUnknown, E_INVALIDARG, L""},  // in another set only
      {L"", kKey, E_INVALIDARG, L""},
  };
  const CComPtr<IDispatch> sets = DocumentSets();
  for (const Case& c : cases) {
    const CountsBefore counts(Sets());
    const int valueReads = key->CallCountForTesting(sim::host::ids::kAttributeValue);
    // Starts with a text so that a failed read can be seen to clear the output. An untouched
    // variant would still be VT_BSTR and fail the check for VT_EMPTY below.
    CComVariant value(L"stale");
    EXPECT_EQ(theAttributeHelper.GetAttributeValue(sets, c.set, c.attribute, &value), c.expected) << c.set;
    EXPECT_EQ(std::wstring(value.vt == VT_BSTR ? value.bstrVal : L""), c.value) << c.set;
    if (FAILED(c.expected)) {
      EXPECT_EQ(value.vt, VT_EMPTY) << c.set;
      // The failed lookup must end the call. An unchanged read count shows that it did not go on
      // to the one attribute that the set holds.
      EXPECT_EQ(key->CallCountForTesting(sim::host::ids::kAttributeValue), valueReads) << "no attribute was read";
    }
    EXPECT_TRUE(counts.AreBack()) << c.set;
  }

  // Here the lookup succeeds and only the read of the value fails, which is the step the table
  // above does not reach.
  key->FailNextCalls(sim::host::ids::kAttributeValue, 1, E_FAIL);
  CComVariant value;
  EXPECT_EQ(theAttributeHelper.GetAttributeValue(sets, kSet, kKey, &value), E_FAIL);
  // A missing output pointer and a missing collection both answer E_POINTER, which keeps them
  // apart from the E_INVALIDARG of a failed lookup.
  EXPECT_EQ(theAttributeHelper.GetAttributeValue(sets, kSet, kKey, nullptr), E_POINTER);
  EXPECT_EQ(theAttributeHelper.GetAttributeValue(nullptr, kSet, kKey, &value), E_POINTER);
}

TEST_F(AttributeHelperTest, DeleteRemovesTheSetWithItsLastAttributeOnly) {
  struct Case {
    const char* name;
    std::vector<const wchar_t*> attributes;  // in the set before the delete
    const wchar_t* deleted;
    HRESULT expected;
    bool setRemains;
    std::size_t attributesLeft;
  };
  // The set may go only after a successful delete that leaves it empty. With two attributes one is
  // left and the set stays; a failed delete must leave the set and its other attribute alone.
  const Case cases[] = {
      {"the only attribute", {kKey}, kKey, S_OK, false, 0},
      {"one of two", {kKey, kUnknown}, kKey, S_OK, true, 1},
      {"a missing attribute", {kUnknown}, kKey, E_INVALIDARG, true, 1},
      {"from a missing set", {}, kKey, E_INVALIDARG, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each row, so a set that one row leaves behind cannot change the result of
    // the next.
    const Ref<sim::host::Document> document =
        sim::host::Make<sim::host::Document>(sim::host::DocumentType::kAssembly, L"Frame.crvasm", L"");
    AttributeSets& sets = *sim::host::AttributeSetsOf(*document);
    // An empty list means that the set itself is missing, not that it exists without attributes.
    if (!c.attributes.empty()) {
      AttributeSet* set = sets.AddSet(kSet);
      for (const wchar_t* name : c.attributes) set->AddAttribute(name, CAttributeHelper::kStringValueType, Text(L"x"));
    }
    const CComPtr<IDispatch> handle = SetsOf(*document);
    const CountsBefore counts(sets);

    EXPECT_EQ(theAttributeHelper.DeleteAttribute(handle, kSet, c.deleted), c.expected);
    AttributeSet* set = sets.FindSet(kSet);
    EXPECT_EQ(set != nullptr, c.setRemains);
    // The set is looked up again by name after the delete, because the helper may have removed it
    // and its contents can be checked only if it is still there.
    if (set != nullptr) {
      EXPECT_EQ(set->Count(), c.attributesLeft);
      EXPECT_EQ(set->FindAttribute(c.deleted), nullptr);
    }
    EXPECT_TRUE(counts.AreBack());
  }
}

// Each host step of a delete that fails is the result, also the read of the
// set's count, which must not leave the add-in as a raised error.
TEST_F(AttributeHelperTest, DeleteReturnsTheHresultOfTheStepThatFailed) {
  struct Case {
    const char* name;
    DISPID failing;
    bool onSet;  // else on the attribute
    bool attributeRemains;
    bool setRemains;
  };
  // The rows follow from the order of a delete: look up the set, delete the attribute, read the
  // set's count, delete the set. A failure in the first two leaves everything in place. A failure
  // in the last two comes after the attribute has gone, which is not undone, so an empty set
  // remains.
  const Case cases[] = {
      {"attribute delete", sim::host::ids::kAttributeDelete, false, true, true},
      {"count of the set", sim::host::ids::kCount, true, false, true},
      {"set delete", sim::host::ids::kAttributeSetDelete, true, false, true},
      {"set lookup", sim::host::ids::kItem, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ref<DispatchObject> occurrence = sim::host::Make<DispatchObject>();
    AttributeSets& sets = sim::host::AttachAttributeSets(*occurrence);
    AttributeSet* set = sets.AddSet(kSet);
    Attribute* attribute = set->AddAttribute(kKey, CAttributeHelper::kStringValueType, Text(L"1001"));
    // The lookup row is decided first, because a set is looked up in the collection and onSet can
    // only tell the set from the attribute.
    DispatchObject* failing = c.failing == sim::host::ids::kItem ? static_cast<DispatchObject*>(&sets)
                              : c.onSet                          ? static_cast<DispatchObject*>(set)
                                                                 : attribute;
    failing->FailNextCalls(c.failing, 1, E_ACCESSDENIED);
    // Reading the handle asks the occurrence, not the object that was told to fail, so the single
    // failure is still waiting for the helper.
    const CComPtr<IDispatch> handle = SetsOf(*occurrence);
    const CountsBefore counts(sets);

    // The set holds exactly one attribute, so without the failure the delete would run through
    // every step, including the removal of the set.
    EXPECT_EQ(theAttributeHelper.DeleteAttribute(handle, kSet, kKey), E_ACCESSDENIED);
    EXPECT_EQ(sets.FindSet(kSet) != nullptr, c.setRemains);
    if (sets.FindSet(kSet) != nullptr) {
      // Asks the set by name whether the attribute is still in it. The attribute pointer from
      // above would not tell, since the object outlives its removal while counts holds a
      // reference.
      EXPECT_EQ(set->FindAttribute(kKey) != nullptr, c.attributeRemains);
    }
    EXPECT_TRUE(counts.AreBack());
  }
  EXPECT_EQ(theAttributeHelper.DeleteAttribute(nullptr, kSet, kKey), E_POINTER);
}

}  // namespace
