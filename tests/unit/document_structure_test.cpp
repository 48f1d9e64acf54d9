// The structure of a PDM document as the save sends it: the children that
// the host document's type gives, each with its use count, sent as a start
// record, one element per child in ascending key order and an end record.
// An assembly and a drawing with title blocks against the simulated
// Corvael and Kestrana.
#include "components/DocumentStructure.h"
#include "registration_support.h"
#include "sim/host/structure_members.h"

namespace {

using namespace registrationtest;
using sim::host::Occurrence;
using sim::host::Variant;
namespace ids = sim::host::ids;

class DocumentStructureTest : public RegistrationTest {
 protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    client_.Core().EditModel([](sim::pdm::PdmModel& model) {
      const std::pair<const wchar_t*, const wchar_t*> keyed[] = {
          {L"100", L"\\Top.qam"},   {L"201", L"\\Bolt.qpt"},     {L"202", L"\\Nut.qpt"},   {L"203", L"\\Glue.qpt"},
          {L"204", L"\\Jig.qpt"},   {L"205", L"\\Shared.qpt"},   {L"301", L"\\Calc.xlsx"}, {L"400", L"\\Top.dwg"},
          {L"601", L"\\Frame.dwg"}, {L"602", L"\\Unlinked.dwg"},
      };
      for (const auto& [key, file] : keyed) model.SetPath(model.PutDocument(key), Folder() + file);
      model.PutDocument(L"302").fields[L"FILE_LINKNAME"] = L"$$(DATPATH)\\GEO.SAT";
    });
  }

  Document* Open(const wchar_t* file) {
    Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(Folder() + file, &document), S_OK);
    return document;
  }
  void Place(Document* assembly, Document* part, int times) {
    for (int i = 0; i < times; ++i) assembly->AddOccurrence(part);
  }
  // Collects and sends; the structure's records as the PDM received them.
  Lines Sent(const wchar_t* key, Document* document, HRESULT expected = S_OK) {
    CDocumentStructure structure(key);
    EXPECT_EQ(structure.Collect(document), expected);
    Requests();
    EXPECT_EQ(structure.Send(), 0);
    return RequestsHolding(L"DocumentStructure");
  }
  static std::wstring Start(const wchar_t* key) {
    return std::wstring(L"Call \"DocumentStructureStart\" \"") + key + L"\" \"\" -> 0";
  }
  static std::wstring Element(const wchar_t* key, const wchar_t* child, int count) {
    return std::wstring(L"Call \"DocumentStructureElement\" \"") + key + L" " + child + L" " + std::to_wstring(count) +
           L"\" \"\" -> 0";
  }
  static std::wstring End(const wchar_t* key) {
    return std::wstring(L"Call \"DocumentStructureEnd\" \"") + key + L" 0 \" \"\" -> 0";
  }
};

TEST_F(DocumentStructureTest, AnAssemblySendsEachChildOnceWithItsCountInKeyOrder) {
  Document* top = Open(L"\\Top.qam");
  Document* bolt = Open(L"\\Bolt.qpt");
  Document* nut = Open(L"\\Nut.qpt");
  Document* glue = Open(L"\\Glue.qpt");
  Document* jig = Open(L"\\Jig.qpt");
  Document* shared = Open(L"\\Shared.qpt");
  Place(top, nut, 1);
  Place(top, bolt, 3);
  // A definition of the zero-count kind: listed, never counted.
  Place(top, glue, 2);
  glue->Definition()->SetProperty(ids::kDefinitionStructureKind, Variant::Int(51971));
  // A reference component: listed with 0 while the document type does not
  // count reference components.
  top->AddOccurrence(jig)->SetProperty(ids::kOccurrenceIntegerProperty, Variant::Int(51972));
  // Occurrences that name their child by their own file.
  for (int i = 0; i < 2; ++i) top->AddOccurrence(shared)->SetProperty(ids::kOccurrenceKeyedByFile, Variant::Bool(true));
  top->AddReferencedFile(Folder() + L"\\Calc.xlsx");
  top->AddReferencedFile(L"C:\\Vault\\Data\\Geo.sat");
  top->AddReferencedFile(Folder() + L"\\Readme");

  EXPECT_EQ(Sent(L"100", top),
            (Lines{Start(L"100"), Element(L"100", L"201", 3), Element(L"100", L"202", 1), Element(L"100", L"203", 0),
                   Element(L"100", L"204", 0), Element(L"100", L"205", 2), Element(L"100", L"301", 0),
                   Element(L"100", L"302", 1), End(L"100")}));
}

TEST_F(DocumentStructureTest, TheDocumentTypesSettingsCountReferenceComponentsAndSpreadsheets) {
  client_.Core().EditModel([](sim::pdm::PdmModel& model) {
    model.SetDocumentTypeSetting(L"QAM", L"RefCompsInStructure", L"1");
    model.SetConfiguration(L"CRV_COMMON", L"XLSCompsInStructure", L"1");
  });
  Document* top = Open(L"\\Top.qam");
  Document* jig = Open(L"\\Jig.qpt");
  Document* bolt = Open(L"\\Bolt.qpt");
  top->AddOccurrence(jig)->SetProperty(ids::kOccurrenceIntegerProperty, Variant::Int(51972));
  top->AddOccurrence(jig)->SetProperty(ids::kOccurrenceIntegerProperty, Variant::Int(51972));
  // Without the setting, an ordinary occurrence of a child that is also a
  // reference component counts alone.
  top->AddOccurrence(bolt)->SetProperty(ids::kOccurrenceIntegerProperty, Variant::Int(51972));
  top->AddOccurrence(bolt);
  top->AddReferencedFile(Folder() + L"\\Calc.xlsx");

  EXPECT_EQ(Sent(L"100", top), (Lines{Start(L"100"), Element(L"100", L"201", 2), Element(L"100", L"204", 2),
                                      Element(L"100", L"301", 1), End(L"100")}));
}

class DrawingStructureTest : public DocumentStructureTest {
 protected:
  void SetUp() override {
    DocumentStructureTest::SetUp();
    top_ = Open(L"\\Top.qam");
    bolt_ = Open(L"\\Bolt.qpt");
    drawing_ = Open(L"\\Top.dwg");
    drawing_->AddReference(bolt_);
    drawing_->AddReference(top_);
    sim::host::DrawingSource& source = sim::host::DrawingSourceOf(*drawing_);
    sim::host::DrawingSheet* first = source.AddSheet();
    first->AddItem(3);
    first->AddTitleBlock(L"502");
    sim::host::DrawingSheet* second = source.AddSheet();
    second->AddTitleBlock(L"501");
    // Not read: a name that differs in case, a value that does not count.
    second->AddItem(7)->AddEntry(L"zeld_title", sim::host::SheetItem::TitleValue(1, L"503"));
    second->AddItem(7)->AddEntry(L"ZELD_TITLE", sim::host::SheetItem::TitleValue(0, L"504"));
    // An empty key is no child.
    second->AddTitleBlock(L"");
    source.AddExternalFile(Folder() + L"\\Frame.dwg", true);
    source.AddExternalFile(Folder() + L"\\Unlinked.dwg", false);
  }
  Document* top_ = nullptr;
  Document* bolt_ = nullptr;
  Document* drawing_ = nullptr;
};

TEST_F(DrawingStructureTest, ADrawingSendsItsModelsTitleBlockKeysAndLinkedFilesOnceEach) {
  drawing_->SetProperty(ids::kIsDwgDrawing, Variant::Bool(true));
  EXPECT_EQ(Sent(L"400", drawing_),
            (Lines{Start(L"400"), Element(L"400", L"100", 1), Element(L"400", L"201", 1), Element(L"400", L"501", 1),
                   Element(L"400", L"502", 1), Element(L"400", L"601", 1), End(L"400")}));
}

TEST_F(DrawingStructureTest, WithoutItsSourceADrawingSendsItsModelsOnly) {
  EXPECT_EQ(Sent(L"400", drawing_),
            (Lines{Start(L"400"), Element(L"400", L"100", 1), Element(L"400", L"201", 1), End(L"400")}));
}

TEST_F(DrawingStructureTest, ADrawingWhoseSourceFlagCannotBeReadIsNotSent) {
  drawing_->FailNextCalls(ids::kIsDwgDrawing, 1, E_ACCESSDENIED);
  CDocumentStructure structure(L"400");
  EXPECT_EQ(structure.Collect(drawing_), E_ACCESSDENIED);
}

TEST_F(DocumentStructureTest, ADocumentWithoutChildrenStillSendsItsStartAndEnd) {
  Document* bolt = Open(L"\\Bolt.qpt");
  EXPECT_EQ(Sent(L"201", bolt), (Lines{Start(L"201"), End(L"201")}));
}

TEST_F(DocumentStructureTest, CollectFailsForNoDocumentAndForAnAssemblyWhoseOccurrencesCannotBeWalked) {
  CDocumentStructure structure(L"100");
  EXPECT_EQ(structure.Collect(nullptr), E_FAIL);
  Document* top = Open(L"\\Top.qam");
  top->Definition()->FailNextCalls(ids::kDefinitionOccurrences, 1, E_FAIL);
  EXPECT_EQ(structure.Collect(top), E_FAIL);
  top->FailNextCalls(ids::kReferencedFiles, 1, E_ACCESSDENIED);
  EXPECT_EQ(structure.Collect(top), E_ACCESSDENIED);
}

// Every record is sent whatever the PDM answered to one before it, so that
// no structure stays open there, and the first failure is the answer.
TEST_F(DocumentStructureTest, TheSendReportsTheFirstFailedRequestAndStillEndsTheStructure) {
  Document* top = Open(L"\\Top.qam");
  Place(top, Open(L"\\Bolt.qpt"), 1);
  Place(top, Open(L"\\Nut.qpt"), 1);
  CDocumentStructure structure(L"100");
  ASSERT_EQ(structure.Collect(top), S_OK);
  client_.Core().FailMatchingRequest(
      sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kCall, L"DocumentStructureElement"), E_FAIL);
  Requests();
  EXPECT_LT(structure.Send(), 0);
  const Lines sent = RequestsHolding(L"DocumentStructure");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent.front(), Start(L"100"));
  EXPECT_EQ(sent.back(), End(L"100"));
}

}  // namespace
