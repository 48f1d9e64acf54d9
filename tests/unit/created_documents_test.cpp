// The tracker of documents that host commands create, against the simulated
// Corvael and Kestrana: the keyless documents of the active edit document
// before and after a command, the mark on what is new (but not on what the
// file chosen in the PDM brings along), and a document the host releases.
#include "lifecycle/IComponentManager.h"
#include "lifecycle/PlaceFromPDMState.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "core/base/AttributeHelper.h"
#include "registration_support.h"

namespace {

using namespace registrationtest;

// The component manager is a global that keeps its snapshot between calls, so it is reset on both
// sides of each test. The usual order in the tests is TakeSnapshot, then the simulated command,
// then MarkNewDocuments, with assembly_ as the active document whose contents are compared.
class CreatedDocumentsTest : public RegistrationTest {
 protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    theIComponentManager.Reset();
    assembly_ = New(DocumentType::kAssembly);
  }
  void TearDown() override {
    theIComponentManager.Reset();
    RegistrationTest::TearDown();
  }
  // A component of the active assembly, as a command places it.
  Document* Place(DocumentType type = DocumentType::kPart) {
    Document* component = New(type);
    assembly_->AddOccurrence(component);
    // The assembly is activated again after the component is made, because the snapshot and the
    // marking both look at whichever document is active at that moment.
    EXPECT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
    return component;
  }
  Document* OpenFile(const wchar_t* path) {
    Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(path, &document), S_OK);
    // Opening a file may move the activity to it, so the assembly is made active again before the
    // test goes on.
    EXPECT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
    return document;
  }

  Document* assembly_ = nullptr;
};

TEST_F(CreatedDocumentsTest, WhatACommandAddedIsMarkedAndWhatWasThereIsNot) {
  Document* before = Place();
  theIComponentManager.TakeSnapshot();
  Document* added = Place();
  EXPECT_EQ(theIComponentManager.MarkNewDocuments(), S_OK);
  // One keyless component stood before the command and two stand after it, so the count is 2 - 1 =
  // 1.
  EXPECT_EQ(theIComponentManager.GetNewDocumentCount(), 1);
  EXPECT_TRUE(theIComponentManager.IsIComponent(added));
  EXPECT_FALSE(theIComponentManager.IsIComponent(before));
  // WasPresentBefore answers from the snapshot and IsIComponent from the mark on the document, so
  // the two are checked separately and must give opposite answers here.
  EXPECT_TRUE(theIComponentManager.WasPresentBefore(before));
  EXPECT_FALSE(theIComponentManager.WasPresentBefore(added));
  // Registered: the mark goes, and its set with it.
  EXPECT_EQ(theIComponentManager.UnmarkIComponent(added), S_OK);
  EXPECT_FALSE(theIComponentManager.IsIComponent(added));
}

TEST_F(CreatedDocumentsTest, AsManyKeylessDocumentsAsBeforeMarkNothingEvenWhenOneWasReplaced) {
  Document* first = New(DocumentType::kPart);
  assembly_->AddReference(first);
  ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
  theIComponentManager.TakeSnapshot();
  Document* replacement = New(DocumentType::kPart);
  // The old part leaves as the new one enters, so there is one keyless document before and one
  // after. The difference of 0 ends the marking, and the replacement stays unmarked although the
  // snapshot doesn't hold it.
  assembly_->ReplaceReference(first, replacement);
  ASSERT_EQ(host_.User().ActivateDocument(assembly_), S_OK);
  EXPECT_EQ(theIComponentManager.MarkNewDocuments(), S_OK);
  EXPECT_EQ(theIComponentManager.GetNewDocumentCount(), 0);
  EXPECT_FALSE(theIComponentManager.IsIComponent(replacement));
}

TEST_F(CreatedDocumentsTest, FewerKeylessDocumentsAfterwardsCountNegative) {
  Document* parts[] = {Place(), Place(), Place()};
  theIComponentManager.TakeSnapshot();
  // Giving a document a key takes it out of the keyless ones. Three were counted in the snapshot
  // and one is left, so the result is 1 - 3 = -2, and callers must be ready for a negative count.
  for (Document* part : {parts[0], parts[1]}) Core()->SetKeyForDocument(part, L"7001");
  EXPECT_EQ(theIComponentManager.MarkNewDocuments(), S_OK);
  EXPECT_EQ(theIComponentManager.GetNewDocumentCount(), -2);
}

TEST_F(CreatedDocumentsTest, AChosenFileThatIsNotOpenIsOpenedUnseenAndClosedAgain) {
  // The number of open documents is compared before and after, since a document left open by the
  // lookup would show only there.
  const std::size_t open = host_.App().Documents().Count();
  EXPECT_EQ(theIComponentManager.FindDocumentByPath(L"C:\\Lib\\Loose.qpt"), S_OK);
  EXPECT_EQ(host_.App().Documents().Count(), open);
  // An empty path is refused with E_FAIL and not taken as an empty choice.
  EXPECT_EQ(theIComponentManager.FindDocumentByPath(L""), E_FAIL);
}

TEST_F(CreatedDocumentsTest, WhatTheChosenFileBringsAlongStaysUnmarked) {
  // The file chosen in the PDM is open already: it stays open.
  Document* chosen = OpenFile(L"C:\\Lib\\Chosen.qam");
  Document* inner = OpenFile(L"C:\\Lib\\Inner.qpt");
  chosen->AddOccurrence(inner);
  // This call comes before the snapshot because it is what tells the manager which documents
  // belong to the chosen file, here inner.
  EXPECT_EQ(theIComponentManager.FindDocumentByPath(L"C:\\Lib\\Chosen.qam"), S_OK);
  EXPECT_FALSE(chosen->IsClosed());

  theIComponentManager.TakeSnapshot();
  Document* placed = Place(DocumentType::kAssembly);
  Document* other = OpenFile(L"C:\\Work\\Other.qpt");
  // Neither inner nor other was in the active assembly at the snapshot, and both now arrive
  // through placed. The only difference is that inner also belongs to the chosen file, so that
  // alone keeps it unmarked. That other is marked shows that the search goes below the first
  // level.
  placed->AddOccurrence(inner);
  placed->AddOccurrence(other);
  EXPECT_EQ(theIComponentManager.MarkNewDocuments(), S_OK);
  EXPECT_TRUE(theIComponentManager.IsIComponent(placed));
  EXPECT_TRUE(theIComponentManager.IsIComponent(other));
  EXPECT_FALSE(theIComponentManager.IsIComponent(inner));
}

TEST_F(CreatedDocumentsTest, OnlyTheMarksExactValueCounts) {
  Document* part = Place();
  CComPtr<IDispatch> sets;
  ASSERT_EQ(theIComponentManager.GetDefinitionAttributeSets(part, sets), S_OK);
  // The attribute is added by hand with the value "IComponent", which resembles the mark but is
  // not equal to it, so a test for the attribute's mere presence would wrongly answer true.
  ASSERT_EQ(theAttributeHelper.AddAttribute(sets, L"ZELDKestrana", L"ZELD_UNKNOWN", CComVariant(L"IComponent"),
                                            CAttributeHelper::kStringValueType),
            S_OK);
  EXPECT_FALSE(theIComponentManager.IsIComponent(part));
  // Drawings carry no mark.
  Document* drawing = New(DocumentType::kDrawing);
  // Marking a drawing must fail openly with E_FAIL, so that a caller doesn't take it as marked.
  EXPECT_EQ(theIComponentManager.MarkAsIComponent(drawing), E_FAIL);
  EXPECT_FALSE(theIComponentManager.IsIComponent(drawing));
}

TEST_F(CreatedDocumentsTest, ADocumentTheHostReleasedIsNoLongerOneThatWasThereBefore) {
  Document* before = Place();
  theIComponentManager.TakeSnapshot();
  EXPECT_EQ(theIComponentManager.MarkNewDocuments(), S_OK);
  ASSERT_TRUE(theIComponentManager.WasPresentBefore(before));
  // The host lets go of it; a document it makes later may take its address.
  CComObject<CZELDApplicationEvents>* sink = nullptr;
  ASSERT_EQ(CComObject<CZELDApplicationEvents>::CreateInstance(&sink), S_OK);
  // CreateInstance returns an object with a reference count of zero. This pointer takes the first
  // reference and destroys the sink at the end of the test.
  CComPtr<CZELDApplicationEvents> held(sink);
  LONG code = 0;
  // The manager recognises documents by address, so the release event has to remove the entry.
  // Otherwise a new document at the same address would pass for one that was there before the
  // command.
  EXPECT_EQ(sink->OnReleaseDocument(before, nullptr, 4097, &code), S_OK);
  EXPECT_FALSE(theIComponentManager.WasPresentBefore(before));
}

TEST_F(CreatedDocumentsTest, ThePlacementStateStartsAndResetsAtZero) {
  PlaceFromPDMState* state = GetPlaceFromPDMState();
  ASSERT_EQ(state, GetPlaceFromPDMState());
  // Both flags are raised first, so that Reset has something to clear and the zeros below can't be
  // just the starting values.
  state->m_bPlacingChosenFile = 1;
  state->m_bPlaceCommandStarted = 1;
  state->Reset();
  EXPECT_EQ(state->m_bPlacingChosenFile, 0);
  EXPECT_EQ(state->m_bPlaceCommandStarted, 0);
}

}  // namespace
