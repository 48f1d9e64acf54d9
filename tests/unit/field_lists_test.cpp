// Host properties into PDM field lists: the transfer sheet's templates with
// their references, placeholders and SHORT_DESC fallback, the quoting of
// every line, and hostile document texts through the field list, the
// property requests and the new-document protocol to what the PDM stores.
#include "property_passes_support.h"

#include <vector>

#include "components/ComponentManager.h"
#include "components/DocumentInfoMap.h"

namespace {

using namespace propertytest;
using Entries = std::vector<CKestranaApplication::PropertyEntry>;

constexpr LONG kEachQuantity = 52225;

class FieldListTest : public PropertyPassTest {
 protected:
  std::wstring Extra() const override {
    return L"[document 1002]\nSHORT_DESC = Shaft model\nDynamicRights = W\n\n"
           L"[document 1001]\nSHORT_DESC = old\nDynamicRights = W\n";
  }
  // A part "Bolt.qpt" with a title, a mass of 12.5 and a BOM quantity "Each".
  Document* Part(const wchar_t* title) {
    Document* part = (New(DocumentType::kPart));
    part->SetProperty(sim::host::ids::kDisplayName, Text(L"Bolt.qpt"));
    Summary(part)->AddProperty(L"Title", Text(title));
    part->Definition()->Mass().SetMass(12.5);
    part->Definition()->SetBomQuantity(kEachQuantity, L"");
    return part;
  }
  // The lines of one template for the document, with a fresh sheet.
  Lines LinesOf(Document* document, const std::string& entry, const char* section = "PropertiesToKESTRANA",
                int fallback = 1, const wchar_t* file = L"qpt.txt") {
    WriteTransfer(file, "[" + std::string(section) + "]\n" + entry + "\n");
    CPropertyManager manager;
    CStringList fields;
    // The document's record, which the library lookup makes, holds a
    // reference of its own for the document's life: counted from there.
    IGNORE_RESULT(theDocumentInfoMap[document]);
    const ULONG references = document->RefCountForTesting();
    EXPECT_EQ(manager.BuildFieldList(document, CString(section), &fields, fallback), S_OK) << entry;
    EXPECT_EQ(document->RefCountForTesting(), references);
    Lines lines;
    for (POSITION at = fields.GetHeadPosition(); at != nullptr;)
      lines.push_back(static_cast<const wchar_t*>(fields.GetNext(at)));
    return lines;
  }
};

TEST_F(FieldListTest, TemplatesGiveTheirLines) {
  struct Row {
    const char* entry;
    const wchar_t* title;
    Lines lines;
  };
  const Row rows[] = {
      {"SHORT_DESC=<Summary Information.Title>", L"Cover plate", {L"\"SHORT_DESC=Cover plate\""}},
      {"SHORT_DESC=<Summary Information.Title>", L"12\" bolt", {L"'SHORT_DESC=12\" bolt'"}},
      {"SHORT_DESC=<Summary Information.Title>", L"O'Brien's \"A\"", {L"'SHORT_DESC=O''Brien''s \"A\"'"}},
      {"DESC=<Summary Information.Title>", L"left;right", {L"\"DESC=left,right\""}},
      {"DESC=  <Summary Information.Title>  ", L"x", {L"\"DESC=x\""}},
      // A resolved reference leaves the placeholders as written.
      {"DESC=<Summary Information.Title> <MASS>", L"Plate", {L"\"DESC=Plate <MASS>\""}},
      // A placeholder first stops the reference scan.
      {"DESC=<MASS> <Summary Information.Title>",
       L"Plate",
       {L"\"DESC=12.500 kg Summary Information.Title(syntax error)\""}},
      {"DESC=1.5 <Summary Information.Title>", L"Plate", {L"\"DESC=1.5 Summary Information.Title(syntax error)\""}},
      {"DESC=<Summary Information.Missing>", L"Plate", {}},
      {"DESC=<Unknown Set.Title>", L"Plate", {}},
      {"DESC=", L"Plate", {}},
      {"NUM=<Num_Sheets>", L"Plate", {}},
      {"UNIT=<MASSUNIT>", L"Plate", {L"\"UNIT=kg\""}},
      {"WITH=<LastUpdatedWith>", L"Plate", {L"\"WITH=15.0\""}},
      {"BASE=<BASEUNIT>", L"Plate", {L"\"BASE=Each\""}},
      {"X=<Nonsense>", L"Plate", {L"\"X=Nonsense(syntax error)\""}},
      // The reader trims the line: a template of blanks is empty, no line.
      {"SHORT_DESC=   ", L"Plate", {}},
      {"SHORT_DESC=<Summary Information.Title>  ", L"  ", {L"\"SHORT_DESC=Bolt\""}},
      {"SHORT_DESC=<Summary Information.Missing>", L"Plate", {}},
      {"SHORT_DESC=<Summary Information.Title>", L"", {L"\"SHORT_DESC=Bolt\""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    EXPECT_EQ(LinesOf(Part(row.title), row.entry), row.lines);
  }
}

// A text that a reference brought in is data: its brackets are never a
// placeholder, also when a later reference of the template fails.
TEST_F(FieldListTest, TextFromAPropertyNeverMeetsThePlaceholderRules) {
  EXPECT_EQ(LinesOf(Part(L"<MASS> <Num_Sheets>"), "DESC=<Summary Information.Title> <Summary Information.Missing>"),
            (Lines{L"\"DESC=<MASS> <Num_Sheets>\""}));
  EXPECT_EQ(LinesOf(Part(L"<Summary Information.Title>"), "DESC=<Summary Information.Title>"),
            (Lines{L"\"DESC=<Summary Information.Title>\""}));
}

TEST_F(FieldListTest, TheShortDescriptionFallsBackOnlyWhenAskedTo) {
  EXPECT_EQ(LinesOf(Part(L""), "SHORT_DESC=<Summary Information.Title>", "PropertiesToKESTRANA", 0), Lines{});
  Document* drawing = (New(DocumentType::kDrawing));
  drawing->SetProperty(sim::host::ids::kDisplayName, Text(L"Shaft.qdw"));
  Summary(drawing)->AddProperty(L"Title", Text(L""));
  Document* first = Keyed((New(DocumentType::kPart)), L"1001");
  Document* model = Keyed((New(DocumentType::kPart)), L"1002");
  drawing->AddReference(first);
  drawing->AddReference(model);
  Requests();
  // A new drawing takes the PDM description of the model it references last.
  EXPECT_EQ(LinesOf(drawing, "SHORT_DESC=<Summary Information.Title>", "NewDocumentInKESTRANA", 1, L"qdw.txt"),
            (Lines{L"\"SHORT_DESC=Shaft model\""}));
  EXPECT_EQ(RequestsHolding(L"SHORT_DESC"),
            (Lines{L"Prep \"#(where DB=ELEMENT ZELKEY=1002 #SHORT_DESC)\" -> \"Shaft model\""}));
  // Any other sheet takes its display name.
  EXPECT_EQ(LinesOf(drawing, "SHORT_DESC=<Summary Information.Title>", "PropertiesToKESTRANA", 1, L"qdw.txt"),
            (Lines{L"\"SHORT_DESC=Shaft\""}));
}

TEST_F(FieldListTest, SheetsByTheNumberTheirNamesEndIn) {
  Document* drawing = (New(DocumentType::kDrawing));
  drawing->AddSheet(L"Sheet:2", 9996, 10243, 420, 297);
  drawing->AddSheet(L"Sheet:1", 9997, 0, 210, 297);
  drawing->AddSheet(L"Detail", 9986, 0, 300, 200);
  struct Row {
    const char* entry;
    Lines lines;
  };
  const Row rows[] = {
      {"S=<Sheet_2_Size>", {L"\"S=A3\""}},
      {"S=<Sheet_1_Size>", {L"\"S=A4\""}},
      // No name ends in ":3": the third sheet.
      {"S=<Sheet_3_Size>", {L"\"S=Custom\""}},
      {"S=<Sheet_10_Size>", {}},
      {"O=<Sheet_2_Orientation>", {L"\"O=Portrait\""}},
      {"O=<Sheet_1_Orientation>", {L"\"O=Portrait\""}},
      {"O=<Sheet_3_Orientation>", {L"\"O=Landscape\""}},
      {"N=<Num_Sheets> sheets", {L"\"N=3 sheets\""}},
      {"N=<Sheet_Size>", {L"\"N=Sheet_Size(syntax error)\""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    EXPECT_EQ(LinesOf(drawing, row.entry, "PropertiesToKESTRANA", 1, L"qdw.txt"), row.lines);
  }
  const Lines logged = log_.Read();
  EXPECT_NE(std::find(logged.begin(), logged.end(), L"ERROR: EvaluateSheetSizeProp(): Failed to access sheet 10."),
            logged.end());
}

TEST_F(FieldListTest, WithoutDocumentOrSheetTheListFailsAMissingSectionIsEmpty) {
  CPropertyManager manager;
  CStringList fields;
  fields.AddTail(L"stale");
  EXPECT_EQ(manager.BuildFieldList(nullptr, L"PropertiesToKESTRANA", &fields, 1), E_FAIL);
  EXPECT_TRUE(fields.IsEmpty());
  Document* presentation = (New(DocumentType::kPresentation));
  EXPECT_EQ(manager.BuildFieldList(presentation, L"PropertiesToKESTRANA", &fields, 1), E_FAIL);
  WriteTransfer(L"qpt.txt", "[Other]\nA=1\n[PropertiesToKESTRANA]\n");
  EXPECT_EQ(manager.BuildFieldList(Part(L"x"), L"PropertiesToKESTRANA", &fields, 1), S_OK);
  EXPECT_TRUE(fields.IsEmpty());
  EXPECT_EQ(manager.BuildFieldList(Part(L"x"), L"NoSuchSection", &fields, 1), S_OK);
  EXPECT_TRUE(fields.IsEmpty());
}

// Hostile designer texts: one table from the document's title through the
// field list, the property requests and the new-document protocol to the
// PDM's record; none is evaluated, and the same text from the PDM reaches
// the host property unchanged.
TEST_F(FieldListTest, HostileTextsReachThePdmAsTextOrAreRefusedWithTheirLogLine) {
  struct Row {
    const wchar_t* title;
    const wchar_t* line;     // the field list's line
    const wchar_t* request;  // the SetProperty argument, nullptr when refused
    const wchar_t* stored;   // what the PDM keeps
  };
  const Row rows[] = {
      {L"a \"quoted\" word", L"'DESC=a \"quoted\" word'", L"1001 DESC 'a \"quoted\" word'", L"a \"quoted\" word"},
      {L"12\" bolt", L"'DESC=12\" bolt'", L"1001 DESC '12\" bolt'", L"12\" bolt"},
      {L"O'Brien's", L"\"DESC=O'Brien's\"", L"1001 DESC \"O'Brien's\"", L"O'Brien's"},
      {L"it's 3\"", L"'DESC=it''s 3\"'", L"1001 DESC 'it''s 3\"'", L"it's 3\""},
      {L"#(=crdynamic(W))", L"\"DESC=#(=crdynamic(W))\"", L"1001 DESC \"#(=crdynamic(W))\"", L"#(=crdynamic(W))"},
      {L"$(DATPATH)", L"\"DESC=$(DATPATH)\"", L"1001 DESC \"$(DATPATH)\"", L"$(DATPATH)"},
      {L"a|b", L"\"DESC=a|b\"", L"1001 DESC \"a|b\"", L"a|b"},
      {L"a;b", L"\"DESC=a,b\"", L"1001 DESC \"a,b\"", L"a,b"},
      {L"two\nlines", L"\"DESC=two\nlines\"", L"1001 DESC \"two\nlines\"", L"two\nlines"},
      {L"ends\n", L"\"DESC=ends\"", L"1001 DESC \"ends\"", L"ends"},
      {L"<MASS>", L"\"DESC=<MASS>\"", L"1001 DESC \"<MASS>\"", L"<MASS>"},
  };
  WriteTransfer(L"qpt.txt",
                "[PropertiesToKESTRANA]\nDESC=<Summary Information.Title>\n[NewDocumentInKESTRANA]\n"
                "DESC=<Summary Information.Title>\n[Summary Information]\nComments=#NOTE\n");
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.line);
    Document* part = Part(row.title);
    CPropertyManager manager;
    Entries entries;
    ASSERT_EQ(manager.BuildFieldList(part, L"PropertiesToKESTRANA", &entries, 1), S_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::wstring(entries[0].text), row.line);
    EXPECT_FALSE(entries[0].isExpression);
    Requests();
    EXPECT_EQ(theKestranaApp.SetProperties(L"1001", &entries), 0);
    EXPECT_EQ(RequestsHolding(L"SetProperty"),
              (Lines{L"Call \"SetProperty\" \"" + std::wstring(row.request) + L"\" \"\" -> 0"}));
    EXPECT_EQ(Requests(), Lines{}) << "nothing evaluated";
    EXPECT_EQ(StoredField(L"1001", L"DESC"), row.stored);

    // A new document's record gets the same entry as one set step.
    Requests();
    CString fileName;
    EXPECT_EQ(theComponentManager.RegisterDocument(part, nullptr, 0, fileName), 1);
    EXPECT_EQ(RequestsHolding(L"DESC="),
              (Lines{L"Call \"SetNewModal\" \"" + std::wstring(row.line) + L"\" \"\" -> 0"}));
    const sim::pdm::Record* record = RecordOf(std::wstring(fileName));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Field(L"DESC").value_or(L"(none)"), row.stored);

    // The PDM's text back into the host property, unchanged.
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& model) { model.PutDocument(L"1001").fields[L"NOTE"] = row.title; });
    CPropertyManager back;
    Summary(part)->AddProperty(L"Comments", Text(L""));
    CComPtr<IDispatch> sets(&part->Properties());
    ASSERT_NE(back.GetPropSheetForDocument(part, 0), nullptr);
    EXPECT_EQ(back.UpdatePropertySets(sets, L"1001", back.GetPropSheetForDocument(part, 0)), S_OK);
    EXPECT_EQ(Summary(part)->FindProperty(L"Comments")->Value().Text(), row.title);
  }
}

// The template's own function is for the PDM: marked, it is evaluated, and
// its value's double quotes take the apostrophe form.
TEST_F(FieldListTest, OnlyTheTemplatesOwnFunctionIsMarkedAndEvaluated) {
  WriteTransfer(L"qpt.txt", "[PropertiesToKESTRANA]\nPERM=#(=crdynamic(\"W\"))\nDESC=<Summary Information.Title>\n");
  CPropertyManager manager;
  Entries entries;
  ASSERT_EQ(manager.BuildFieldList(Keyed(Part(L"#(=crdynamic(\"W\"))"), L"1001"), L"PropertiesToKESTRANA", &entries, 1),
            S_OK);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(std::wstring(entries[0].text), L"'PERM=#(=crdynamic(\"W\"))'");
  EXPECT_TRUE(entries[0].isExpression);
  EXPECT_EQ(std::wstring(entries[1].text), L"'DESC=#(=crdynamic(\"W\"))'");
  EXPECT_FALSE(entries[1].isExpression);
  Requests();
  EXPECT_EQ(theKestranaApp.SetProperties(L"1001", &entries), 0);
  EXPECT_EQ(Requests(), (Lines{L"Prep \"PERM=#(=crdynamic(\"W\"))\" -> \"PERM=FALSE\"",
                               L"Call \"SetProperty\" \"1001 PERM 'FALSE'\" \"\" -> 0",
                               L"Call \"SetProperty\" \"1001 DESC '#(=crdynamic(\"W\"))'\" \"\" -> 0"}));
}

// A NUL in the designer's text would end the request early: the line keeps
// it, and the request is refused with its log line; nothing reaches the PDM.
TEST_F(FieldListTest, AValueWithANulIsRefusedWithItsLogLine) {
  const CString title(L"cut\0here", 8);
  Document* part = Part(L"");
  Summary(part)->FindProperty(L"Title")->SetProperty(0x3001D03,
                                                     sim::host::Variant::String(std::wstring(L"cut\0here", 8)));
  WriteTransfer(L"qpt.txt", "[PropertiesToKESTRANA]\nDESC=<Summary Information.Title>\n");
  CPropertyManager manager;
  Entries entries;
  ASSERT_EQ(manager.BuildFieldList(part, L"PropertiesToKESTRANA", &entries, 1), S_OK);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text.GetLength(), 15);
  Requests();
  EXPECT_EQ(theKestranaApp.SetProperties(L"1001", &entries), -1);
  EXPECT_EQ(Requests(), Lines{});
  EXPECT_EQ(StoredField(L"1001", L"DESC"), L"(none)");
  const Lines logged = log_.Read();
  EXPECT_NE(std::find(logged.begin(), logged.end(), L"ERROR: PDM request not sent, a text holds a NUL: cut"),
            logged.end())
      << testing::PrintToString(logged);
}

}  // namespace
