// What the component operations take from the designer's selection or pick,
// the placement of a file by its Joinpins, and the highlight of the
// components a hand-over asks the PDM about, against the simulated Corvael
// with the add-in active.
#include <vector>

#include "registration_support.h"
#include "sim/host/components.h"
#include "sim/host/joinpins.h"
#include "sim/host/selection.h"

namespace {

using namespace registrationtest;
using sim::host::HighlightSet;
using sim::host::Occurrence;
using sim::host::Ref;

// Builds a small assembly tree and lets a test play the designer. Objects go into Top's selection
// before the call, while a pick or a cancel is prepared beforehand and carried out only when the
// operation starts its interaction. The same part sits in Top and inside the subassembly, so tests
// can tell the top level from deeper ones.
class ComponentSelectionTest : public RegistrationTest {
 protected:
  // The active assembly places the part twice and the subassembly once;
  // the subassembly places the part too.
  void SetUp() override {
    RegistrationTest::SetUp();
    sub_ = New(DocumentType::kAssembly);
    part_ = New(DocumentType::kPart);
    // Placed before Top exists, so the subassembly already contains its part when Top takes it in.
    subPart_ = sub_->AddOccurrence(part_);
    top_ = New(DocumentType::kAssembly);
    first_ = top_->AddOccurrence(part_);
    second_ = top_->AddOccurrence(part_);
    subOccurrence_ = top_->AddOccurrence(sub_);
    // The operations under test work on the active document, and creating and placing the others
    // must not decide which one that is.
    ASSERT_EQ(host_.User().ActivateDocument(top_), S_OK);
    Track(top_);
    Track(part_);
  }

  sim::host::SelectSet& Selection() { return sim::host::SelectSetOf(*top_); }
  // The designer picks once the pick has begun: a click queued earlier
  // would be taken by the message loop of the PDM request for the prompt.
  void PickWhenAsked(std::vector<IDispatch*> objects) {
    // The function runs when the next interaction is made, after this method has returned, so it
    // keeps its own copy of the object list. The list holds plain pointers, so the caller must
    // keep the objects alive until the pick.
    host_.App().MadeInteractions().PrepareNext(
        [this, objects](sim::host::Interaction&) { host_.User().Pick(objects); });
  }
  void CancelWhenAsked() {
    // Ends the interaction without picking anything, as a designer does who breaks off the
    // command.
    host_.App().MadeInteractions().PrepareNext([this](sim::host::Interaction&) { host_.User().EndInteraction(); });
  }
  // Brings every object to the same interface pointer type, so that it can be compared with what
  // the operations return and put into a CComPtr.
  static IDispatch* AsDispatch(sim::host::DispatchObject* object) { return object; }
  // The method is const while App() needs a host that is not; the cast bridges that, and only a
  // count is read through it.
  std::size_t Interactions() const { return const_cast<sim::host::Corvael&>(host_).App().MadeInteractions().Count(); }

  Document* top_ = nullptr;
  Document* sub_ = nullptr;
  Document* part_ = nullptr;
  Occurrence* first_ = nullptr;
  Occurrence* second_ = nullptr;
  Occurrence* subOccurrence_ = nullptr;
  Occurrence* subPart_ = nullptr;
};

// --- The occurrence the replace commands work on --------------------------

TEST_F(ComponentSelectionTest, OneSelectedOccurrenceIsTakenWithoutAskingAnythingElseIsPicked) {
  // A plain dispatch object without anything of an occurrence plays the face. The Ref keeps it
  // alive while the selection and the prepared pick use its plain pointer.
  const Ref<sim::host::DispatchObject> face = sim::host::Make<sim::host::DispatchObject>();
  struct Case {
    const char* name;
    std::vector<IDispatch*> selected;
    bool picks;
    IDispatch* expected;
  };
  // Only a selection of exactly one occurrence is taken as it is. With first_ and second_ both
  // selected the designer is asked all the same, and the pick of second_ decides.
  const Case cases[] = {
      {"one occurrence", {first_}, false, first_},
      {"two occurrences", {first_, second_}, true, second_},
      {"a face", {face.get()}, true, second_},
      {"nothing", {}, true, second_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection().Clear();
    for (IDispatch* object : c.selected) Selection().Select(object);
    // Interactions add up over the cases, so each case compares with the count before its own
    // call.
    const std::size_t interactionsBefore = Interactions();
    if (c.picks) PickWhenAsked({second_});
    CComPtr<IDispatch> occurrence;
    EXPECT_EQ(theComponentManager.PickComponentOccurrence(occurrence), S_OK);
    EXPECT_EQ(occurrence.p, c.expected);
    // An assertion and not just an expectation, because the index below is valid only if a new
    // interaction was made. With n interactions before the call, the new one is At(n).
    ASSERT_EQ(Interactions(), interactionsBefore + (c.picks ? 1 : 0));
    if (c.picks) {
      EXPECT_EQ(host_.App().MadeInteractions().At(interactionsBefore).Select().Filters(), std::vector<LONG>{0x4103});
    }
  }
  Selection().Clear();
}

TEST_F(ComponentSelectionTest, ACancelledPickOrAPickedFaceGivesNoOccurrence) {
  CancelWhenAsked();
  CComPtr<IDispatch> occurrence;
  // A cancelled pick is no error: the result is S_OK and only the empty pointer tells it. A caller
  // that looks at the result alone would go on with nothing.
  EXPECT_EQ(theComponentManager.PickComponentOccurrence(occurrence), S_OK);
  EXPECT_FALSE(occurrence);

  const Ref<sim::host::DispatchObject> face = sim::host::Make<sim::host::DispatchObject>();
  PickWhenAsked({face.get()});
  // A picked object that is no occurrence does fail, and the out value stays empty instead of
  // holding the face.
  EXPECT_EQ(theComponentManager.PickComponentOccurrence(occurrence), E_NOINTERFACE);
  EXPECT_FALSE(occurrence);
}

// --- The definition and document of a selected object ---------------------

TEST_F(ComponentSelectionTest, TheSelectedObjectGivesItsComponentsDefinition) {
  // Made directly around the native occurrence in the subassembly, so the expected definition is
  // that of the part and not of the subassembly.
  const Ref<sim::host::OccurrenceProxy> proxy = sim::host::Make<sim::host::OccurrenceProxy>(nullptr, subPart_);
  const Ref<sim::host::DispatchObject> face = sim::host::Make<sim::host::DispatchObject>();
  IDispatch* const partDefinition = part_->Definition();
  IDispatch* const subDefinition = sub_->Definition();
  struct Case {
    const char* name;
    IDispatch* selected;
    IDispatch* expected;  // null: the out value is left as it was
  };
  const Case cases[] = {
      {"an occurrence", subOccurrence_, subDefinition},
      {"an occurrence proxy", proxy.get(), partDefinition},
      {"a definition", partDefinition, partDefinition},
      {"a face", face.get(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Selection().Clear();
    Selection().Select(c.selected);
    // Preset with Top, which is in no case the expected definition. An out value left alone can
    // thus be told from one that was cleared or set; for the face Top must still be there
    // afterwards.
    CComPtr<IDispatch> definition = AsDispatch(top_);
    EXPECT_EQ(theComponentManager.GetSelectedOccurrence(definition, 1), S_OK);
    EXPECT_EQ(definition.p, c.expected != nullptr ? c.expected : AsDispatch(top_));
  }
  Selection().Clear();
}

TEST_F(ComponentSelectionTest, APositionBeyondTheSelectionSucceedsAndLeavesTheValueAPositionBelowOneFails) {
  Selection().Select(first_);
  Selection().Select(second_);
  CComPtr<IDispatch> definition;
  // Positions count from 1. With two objects selected, 3 lies beyond the end and succeeds without
  // a value, 0 fails, and 2 gives the definition of second_. S_OK alone therefore does not mean
  // that something was found.
  EXPECT_EQ(theComponentManager.GetSelectedOccurrence(definition, 3), S_OK);
  EXPECT_FALSE(definition);
  EXPECT_EQ(theComponentManager.GetSelectedOccurrence(definition, 0), E_FAIL);
  EXPECT_FALSE(definition);
  EXPECT_EQ(theComponentManager.GetSelectedOccurrence(definition, 2), S_OK);
  EXPECT_EQ(definition.p, AsDispatch(part_->Definition()));
  Selection().Clear();
}

TEST_F(ComponentSelectionTest, TheSelectedComponentsDocumentIsItsDefinitionsDocument) {
  // Preset to show the difference from GetSelectedOccurrence: with nothing selected this method
  // fails and also clears the out value, so no old document stays in it.
  CComPtr<IDispatch> document = AsDispatch(top_);
  EXPECT_EQ(theComponentManager.GetSelectedComponentDocument(document), E_FAIL);
  EXPECT_FALSE(document);

  Selection().Select(subOccurrence_);
  EXPECT_EQ(theComponentManager.GetSelectedComponentDocument(document), S_OK);
  EXPECT_EQ(document.p, AsDispatch(sub_));
  document.Release();
  Selection().Clear();
}

// --- Placement by Joinpins ---------------------------------------------------

class JoinpinPlacementTest : public ComponentSelectionTest {
 protected:
  void SetUp() override {
    // The base comes first, because it creates top_, whose Joinpins are set next.
    ComponentSelectionTest::SetUp();
    // A part that offers Axis or Flange finds its counterpart here, while one that offers only Rim
    // does not; the two placement tests differ in just that.
    sim::host::ConstraintsOf(*top_).SetJoinpins({L"Flange", L"Axis"});
  }
  // A part file whose document offers the Joinpins; open, not active.
  std::wstring PartOffering(const wchar_t* name, std::vector<std::wstring> joinpins) {
    const std::wstring path = Folder() + L"\\" + name + L".qpt";
    Document* pinned = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(path, &pinned), S_OK);
    sim::host::ConstraintsOf(*pinned).SetJoinpins(std::move(joinpins));
    // Placement goes into the active document, so Top is made active again after the part was
    // opened.
    EXPECT_EQ(host_.User().ActivateDocument(top_), S_OK);
    return path;
  }
  // Counts only Top's direct occurrences. The fixture leaves three: the part twice and the
  // subassembly once.
  std::size_t Occurrences() { return top_->Definition()->Occurrences().Count(); }
};

TEST_F(JoinpinPlacementTest, AConnectedComponentStaysSelectedAndTheHostsCommandFollows) {
  const std::wstring path = PartOffering(L"Pinned", {L"Axis"});
  ASSERT_EQ(theComponentManager.PlaceComponentUsingJoinpins(path.c_str()), S_OK);
  // Three from the fixture and the new one make four, so the new occurrence is At(3) in a
  // collection counted from 0.
  ASSERT_EQ(Occurrences(), 4u);
  IDispatch* placed = top_->Definition()->Occurrences().At(3);
  EXPECT_EQ(static_cast<Occurrence*>(static_cast<sim::host::DispatchObject*>(placed))->Placed()->FullFileName(), path);
  // Axis is the only Joinpin both sides share, so exactly one constraint connects them.
  EXPECT_EQ(sim::host::ConstraintsOf(*top_).Count(), 1u);
  // The selection must hold the new component and nothing else, since the command started by the
  // host follows with that selection in place.
  ASSERT_EQ(Selection().Count(), 1u);
  EXPECT_EQ(Selection().At(0), placed);
  EXPECT_EQ(host_.App().StartedCommands(), std::vector<LONG>{2352});
  Selection().Clear();
}

TEST_F(JoinpinPlacementTest, AComponentThatNoJoinpinConnectsIsTakenOutAgain) {
  const std::wstring path = PartOffering(L"Loose", {L"Rim"});
  // Taken before the call, because undoing the placement must remove the document reference as
  // well as the occurrence. A check of the occurrences alone would miss a reference left in the
  // assembly.
  const std::size_t referencesBefore = top_->References().Count();
  EXPECT_EQ(theComponentManager.PlaceComponentUsingJoinpins(path.c_str()), E_FAIL);
  EXPECT_EQ(Occurrences(), 3u);
  EXPECT_EQ(top_->References().Count(), referencesBefore);
  EXPECT_EQ(Selection().Count(), 0u);
  // No command may start after a failed placement, as there is no selected component for it to
  // work on.
  EXPECT_TRUE(host_.App().StartedCommands().empty());
}

TEST_F(JoinpinPlacementTest, NothingIsPlacedIntoAPartOrWithoutAFileName) {
  const std::wstring path = PartOffering(L"Pinned", {L"Axis"});
  // Top is still active here, so the empty name alone causes the failure. The next call has a
  // valid path but a part as the active document, so there only the document's kind can be the
  // cause.
  EXPECT_EQ(theComponentManager.PlaceComponentUsingJoinpins(CString()), E_FAIL);
  ASSERT_EQ(host_.User().ActivateDocument(part_), S_OK);
  EXPECT_EQ(theComponentManager.PlaceComponentUsingJoinpins(path.c_str()), E_FAIL);
  EXPECT_EQ(part_->Definition()->Occurrences().Count(), 0u);
  EXPECT_EQ(Occurrences(), 3u);
  // Both refusals come before the host is asked at all. Unchanged counts would not prove this,
  // since a component could have been placed and taken out again.
  EXPECT_EQ(top_->Definition()->Occurrences().CallCountForTesting(sim::host::ids::kOccurrencesAddUsingJoinpins), 0);
  ASSERT_EQ(host_.User().ActivateDocument(top_), S_OK);
}

// --- The highlight of a hand-over -------------------------------------------

class HighlightTest : public ComponentSelectionTest {
 protected:
  // Gives null unless there is exactly one set, so At(0) is not reached on an empty collection.
  // Callers check the pointer before they use it.
  HighlightSet* OnlySet() {
    sim::host::HighlightSets& sets = sim::host::HighlightSetsOf(*top_);
    EXPECT_EQ(sets.Count(), 1u);
    return sets.Count() == 1 ? static_cast<HighlightSet*>(static_cast<sim::host::DispatchObject*>(sets.At(0)))
                             : nullptr;
  }
  // Turns the held references into plain pointers, so the lit objects can be compared with a
  // simple list, their order included.
  static std::vector<IDispatch*> Lit(const HighlightSet& set) {
    std::vector<IDispatch*> lit;
    for (const auto& object : set.Lit()) lit.push_back(object.get());
    return lit;
  }
};

TEST_F(HighlightTest, AComponentLightsUpRedAtTheTopLevelOnlyWhileItIsOn) {
  // Begins the span in which highlighting is possible: it adds one set to the document, and the
  // later calls light and clear components in that set until EndHighlight.
  ASSERT_EQ(theComponentManager.BeginHighlight(top_), S_OK);
  // Held: the host lets a deleted set go once nobody holds it.
  const Ref<HighlightSet> set = OnlySet();
  ASSERT_TRUE(set);
  EXPECT_EQ(std::vector<LONG>({set->Red(), set->Green(), set->Blue()}), std::vector<LONG>({255, 0, 0}));

  // The last argument switches the light on with 1 and off with 0. The component is named by its
  // document, and every occurrence of it directly in the assembly is lit.
  EXPECT_EQ(theComponentManager.HighlightComponent(top_, part_, 1), S_OK);
  // The part's two occurrences of the top; the one inside the subassembly
  // is not looked at.
  EXPECT_EQ(Lit(*set), (std::vector<IDispatch*>{first_, second_}));
  EXPECT_EQ(theComponentManager.HighlightComponent(top_, part_, 0), S_OK);
  EXPECT_TRUE(set->Lit().empty());

  EXPECT_EQ(theComponentManager.EndHighlight(), S_OK);
  EXPECT_TRUE(set->IsDeleted());
  EXPECT_EQ(sim::host::HighlightSetsOf(*top_).Count(), 0u);
  // These two members are the state shared between begin and end. Both must be empty afterwards,
  // or a later call would work with a deleted set or with the former document.
  EXPECT_FALSE(theComponentManager.m_pHighlightSet);
  EXPECT_FALSE(theComponentManager.m_pTransferDocument);
}

TEST_F(HighlightTest, OnlyTheHandedOverDocumentsComponentsAreLitAndOnlyInsideAHandOver) {
  // Without a begin there is no set to light anything in, so the call fails instead of making one
  // itself.
  EXPECT_EQ(theComponentManager.HighlightComponent(top_, part_, 1), E_FAIL);
  ASSERT_EQ(theComponentManager.BeginHighlight(top_), S_OK);
  // Held: the host lets a deleted set go once nobody holds it.
  const Ref<HighlightSet> set = OnlySet();
  ASSERT_TRUE(set);
  // The subassembly does place the part, but it is not the document given to BeginHighlight, so
  // the call must fail and light nothing in Top's set.
  EXPECT_EQ(theComponentManager.HighlightComponent(sub_, part_, 1), E_FAIL);
  EXPECT_EQ(theComponentManager.HighlightComponent(top_, nullptr, 1), E_FAIL);
  EXPECT_TRUE(set->Lit().empty());
  EXPECT_EQ(theComponentManager.EndHighlight(), S_OK);
  // A second end finds nothing to end.
  EXPECT_EQ(theComponentManager.EndHighlight(), E_POINTER);
  EXPECT_EQ(theComponentManager.BeginHighlight(nullptr), E_POINTER);
}

TEST_F(HighlightTest, AHandOverLeavesNoHighlightSetBehind) {
  // The hand-over swaps the part for its registered copy and closes it.
  tracked_.erase(part_);
  IDispatch* document = top_;
  int count = 0;
  ULONGLONG withoutKey = 0;
  EXPECT_EQ(theComponentManager.TransferComponents(&document, count, withoutKey), S_OK);
  sim::host::HighlightSets& sets = sim::host::HighlightSetsOf(*top_);
  // Exactly one set was added during the whole hand-over and none is left. The call count is
  // needed beside the final count, which would also be 0 if no set had ever been made.
  EXPECT_EQ(sets.CallCountForTesting(sim::host::ids::kHighlightSetsAdd), 1);
  EXPECT_EQ(sets.Count(), 0u);
  EXPECT_FALSE(theComponentManager.m_pHighlightSet);
}

}  // namespace
