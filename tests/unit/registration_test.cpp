// Registration of host documents without key against the simulated Corvael
// and Kestrana: the manager chosen by the document's kind, the PDM's
// new-document protocol each one runs with its fields and entity type, and
// the records the PDM makes.
#include "registration_support.h"

#include "components/CustomComponentManager.h"
#include "components/SpecialComponentManagers.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace registrationtest;

// The type given to each typed entry in the cases; the rows differ only in the entry's name, which
// decides the kind.
constexpr DWORD kEnvironmentEntry = 0x10D02;

// Adds a transfer file to the base fixture's text and reduces the transcript to the protocol steps
// the cases compare.
class DocumentRegistrationTest : public RegistrationTest {
 protected:
  // The parts' transfer file names no field: a kind that needs its field
  // list gets an empty one.
  void SetUp() override {
    // The text must be complete before the base SetUp runs, because that starts the PDM client
    // with Fixture(). The base text is fetched by its qualified name: a plain virtual call would
    // return fixture_ itself, which is still being built.
    const std::wstring file = Folder() + L"\\Transfer\\qpt.txt";
    fixture_ = std::wstring(RegistrationTest::Fixture()) + L"\n[configuration QPT]\nTransferDataFile = " + file +
               L"\n\n[file " + file + L"]\n| [Summary Information]\n";
    RegistrationTest::SetUp();
  }
  const wchar_t* Fixture() const override { return fixture_.c_str(); }
  // The new-document protocol's start and set steps, as the PDM received them.
  Lines ProtocolSteps() {
    // Requests() empties the transcript, so a second call returns only what came after the first.
    Lines steps;
    for (const std::wstring& line : Requests()) {
      // rfind with position 0 tests whether the line starts with the text. The cut drops the
      // leading "Call " and everything from the empty last argument on, so that the quoted method
      // name and its argument remain, as in "StartNewModal" "DTY:QPT".
      if (line.rfind(L"Call \"StartNewModal\"", 0) == 0 || line.rfind(L"Call \"SetNewModal\"", 0) == 0)
        steps.push_back(line.substr(5, line.rfind(L" \"\" -> ") - 5));
    }
    return steps;
  }

  // Kept as a member because Fixture() returns a pointer into it.
  std::wstring fixture_;
};

// Registers one document per row and compares the result, the file name, the steps sent and the
// record made. The rows share one PDM and one host, so their order matters: the number in a new
// file name counts up per pattern.
TEST_F(DocumentRegistrationTest, EachKindRunsItsOwnProtocolAndTheRecordCarriesItsEntityType) {
  // The new-document protocol of a PDM document type, its file type (the
  // custom standard parts send none) and the fields the kind adds.
  const auto steps = [](const wchar_t* docType, const wchar_t* fileType, bool withFileExtension, Lines fields) {
    Lines lines = {std::wstring(L"\"StartNewModal\" \"") + docType + L"\"",
                   std::wstring(L"\"SetNewModal\" \"FILE_TYPE=") + fileType + L"\""};
    if (withFileExtension) lines.push_back(std::wstring(L"\"SetNewModal\" \"FILE_EXT=") + fileType + L"\"");
    lines.push_back(L"\"SetNewModal\" \"Symbol:UpdatePropsInApp=TRUE\"");
    // The added fields bring quotes of their own and are wrapped in another pair, so they appear
    // with doubled quotes, unlike the fixed steps above.
    for (const std::wstring& field : fields) lines.push_back(L"\"SetNewModal\" \"" + field + L"\"");
    return lines;
  };
  // Special documents send their path in the creation macro's form.
  const auto below = [](Document& d, const wchar_t* path) {
    // With DATPATH at C:\Vault\Data, the path C:\Vault\Data\Cables\W$1.qpt is sent as
    // $$$$(DATPATH)\CABLES\W$$$$1.QPT: the data folder becomes the symbol, letters turn to upper
    // case and a dollar sign is written four times. A path outside that folder is sent in full.
    d.SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(path));
  };
  struct Case {
    const char* name;
    DocumentType type;
    std::function<void(Document&)> prepare;
    int result;
    const wchar_t* fileName;  // below the folder; nullptr for none
    Lines steps;
    const wchar_t* entityType;  // of the record made; nullptr for none
    bool keyKept;
  };
  // The mark is passed as a VARIANT so that the rows can try the text "1" and the number 1; only
  // the text makes a custom standard part.
  const auto libraxis = [](Document& d, const VARIANT& mark) {
    d.Properties().AddSet(L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81")->AddProperty(L"IsCustomPart", mark);
  };
  // P1 to P6, A1, A2 and C1 are given out in row order. A row added or moved in between shifts the
  // expected names of the rows after it. Special documents without a path still send
  // FILE_LINKNAME, with nothing after the equals sign.
  const Case cases[] = {
      {"plain part", DocumentType::kPart, [](Document&) {}, 1, L"\\Parts\\P1.qpt", steps(L"DTY:QPT", L"QPT", true, {}),
       nullptr, true},
      {"plain assembly", DocumentType::kAssembly, [](Document&) {}, 1, L"\\Assemblies\\A1.qam",
       steps(L"DTY:QAM", L"QAM", true, {}), nullptr, true},
      {"drawing: no PDM record of its own here",
       DocumentType::kDrawing,
       [](Document&) {},
       0,
       nullptr,
       {},
       nullptr,
       false},
      {"presentation", DocumentType::kPresentation, [](Document&) {}, 0, nullptr, {}, nullptr, false},
      {"custom standard part", DocumentType::kPart, [&](Document& d) { libraxis(d, CComVariant(L"1")); }, 1,
       L"\\Custom\\C1.qpt", steps(L"QPT", L"QPT", false, {L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FUN\""}),
       L"ZEL.DOC.ENG.GEN.FUN", false},
      {"the custom mark as a number is none", DocumentType::kPart, [&](Document& d) { libraxis(d, CComVariant(1)); }, 1,
       L"\\Parts\\P2.qpt", steps(L"DTY:QPT", L"QPT", true, {}), nullptr, true},
      {"cable and harness, entry name in other letter case", DocumentType::kPart,
       [&](Document& d) {
         d.AddTypedEntry(L"harnesspart", kEnvironmentEntry);
         below(d, L"C:\\Vault\\Data\\Cables\\W$1.qpt");
       },
       1, L"\\Parts\\P3.qpt",
       steps(L"DTY:QPT", L"QPT", true,
             {L"\"FILE_LINKNAME=$$$$(DATPATH)\\CABLES\\W$$$$1.QPT\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.CAB\""}),
       L"ZEL.DOC.ENG.GEN.CAB", false},
      {"tube and pipe outside the data folder", DocumentType::kAssembly,
       [&](Document& d) {
         d.AddTypedEntry(L"Piping Segment", kEnvironmentEntry);
         // Not below C:\Vault\Data, so no symbol takes the folder's place: the link name is
         // C:\WORK\RUN$$$$A.QAM.
         below(d, L"C:\\Work\\Run$A.qam");
       },
       1, L"\\Assemblies\\A2.qam",
       steps(L"DTY:QAM", L"QAM", true,
             {L"\"FILE_LINKNAME=C:\\WORK\\RUN$$$$A.QAM\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.PIP\""}),
       L"ZEL.DOC.ENG.GEN.PIP", false},
      {"frame", DocumentType::kPart, [](Document& d) { d.AddTypedEntry(L"FrameMemberDoc", kEnvironmentEntry); }, 1,
       L"\\Parts\\P4.qpt",
       steps(L"DTY:QPT", L"QPT", true, {L"\"FILE_LINKNAME=\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FRM\""}),
       L"ZEL.DOC.ENG.GEN.FRM", false},
      {"design accelerator", DocumentType::kPart, [](Document& d) { d.Properties().AddSet(L"FDesign"); }, 1,
       L"\\Parts\\P5.qpt",
       steps(L"DTY:QPT", L"QPT", true, {L"\"FILE_LINKNAME=\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FUN\""}),
       L"ZEL.DOC.ENG.GEN.FUN", false},
      {"design-accelerator drawing: no dialog",
       DocumentType::kDrawing,
       [](Document& d) { d.Properties().AddSet(L"fdesign"); },
       1,
       nullptr,
       {},
       nullptr,
       false},
      {"a frame is never a custom standard part", DocumentType::kPart,
       [&](Document& d) {
         // Carries the marks of both kinds. The frame wins, which shows in the type DTY:QPT, the
         // entity type ending in FRM and the name P6 instead of a second one from the Custom
         // folder.
         d.AddTypedEntry(L"SkeletonDoc", kEnvironmentEntry);
         libraxis(d, CComVariant(L"1"));
       },
       1, L"\\Parts\\P6.qpt",
       steps(L"DTY:QPT", L"QPT", true, {L"\"FILE_LINKNAME=\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FRM\""}),
       L"ZEL.DOC.ENG.GEN.FRM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* document = New(c.type);
    // Must come before the registration, which picks the manager by what the document holds at
    // that moment.
    c.prepare(*document);
    // Starts with a leftover text to prove that the call empties the name when no record is made,
    // as for the drawings and the presentation.
    CString fileName = L"stale";
    EXPECT_EQ(theComponentManager.RegisterDocument(document, nullptr, 0, fileName), c.result);
    const std::wstring expectedName = c.fileName == nullptr ? L"" : Folder() + c.fileName;
    EXPECT_EQ(std::wstring(fileName), expectedName);
    EXPECT_EQ(ProtocolSteps(), c.steps);
    // Without a file name there is no record to look up, so the remaining checks do not apply.
    if (c.fileName == nullptr) continue;
    // The record lies in the fixture's copy of the model and is good only until the next RecordOf
    // call replaces that copy.
    const sim::pdm::Record* record = RecordOf(expectedName);
    ASSERT_NE(record, nullptr);
    // For the plain kinds the field must be missing from the record, not merely empty.
    EXPECT_EQ(record->Field(L"ENTITY_TYPE"),
              c.entityType == nullptr ? std::nullopt : std::optional<std::wstring>(c.entityType));
    // Plain documents keep the new key; the other kinds leave that to their callers.
    EXPECT_EQ(std::wstring(theDocumentInfoMap[document].GetKey()), c.keyKept ? record->key : L"");
  }
}

}  // namespace

namespace {

using namespace registrationtest;

// Attachments made for the active document. Record 6001 has a description and 6002 has none, and
// the scripted dialog names Housing.pdf as the new file.
class SecondaryDocumentTest : public RegistrationTest {
 protected:
  const wchar_t* Fixture() const override {
    return LR"(
[symbols]
DATPATH = C:\Vault\Data

[field types]
FILE_LINKNAME = W

[client]
current document = 6001

[document 6001]
path = C:\Work\Housing.qpt
SHORT_DESC = Housing

[document 6002]
path = C:\Work\Plain.qpt

[dialogs]
ConfirmNewAttachmentModal = C:\Work\Housing.pdf
)";
  }
  // The entries that the attachment protocol's set steps carried.
  Lines SetEntries() {
    Lines entries;
    for (const std::wstring& line : Requests()) {
      // The head ends with the argument's opening quote and the cut at the end takes its closing
      // one. An entry that brings its own quotes therefore comes out as "TITLE=Drawing sheet",
      // quotes included, and can be compared directly with the list's entries.
      const std::wstring head = L"Call \"SetNewAttachmentModal\" \"";
      if (line.rfind(head, 0) == 0)
        entries.push_back(line.substr(head.size(), line.rfind(L"\" \"\" -> ") - head.size()));
    }
    return entries;
  }
  static std::vector<std::wstring> Entries(const CStringList& list) {
    std::vector<std::wstring> entries;
    // GetNext returns the entry at the position and moves the position on; it becomes null after
    // the last entry, so an empty list gives an empty vector.
    for (POSITION position = list.GetHeadPosition(); position != nullptr;) entries.emplace_back(list.GetNext(position));
    return entries;
  }
};

// The list serves as input and output: the caller's entry stays first, then the helper adds the
// secondary type and the description from record 6001. The test follows these entries from the
// list to the requests and into the new record.
TEST_F(SecondaryDocumentTest, AnAttachmentOfTheActiveDocumentCarriesTheSecondaryTypeAndItsDescription) {
  Document* housing = nullptr;
  // The opened file has the path of record 6001, whose key is passed below.
  ASSERT_EQ(host_.User().OpenDocument(L"C:\\Work\\Housing.qpt", &housing), S_OK);
  CStringList entries;
  entries.AddTail(L"\"TITLE=Drawing sheet\"");
  CString fileName;
  EXPECT_EQ(theSecondaryDocumentHelper.CreateSecondaryDocument(fileName, L"DTY:PDF", &entries, 1, L"6001"), 0);
  EXPECT_STREQ(fileName, L"C:\\Work\\Housing.pdf");
  EXPECT_EQ(Entries(entries),
            (std::vector<std::wstring>{L"\"TITLE=Drawing sheet\"", L"\"ENTITY_TYPE=ZEL.DOC.SECONDARY\"",
                                       L"\"SHORT_DESC=Housing\""}));
  // Fetched once before the loop, because reading the requests clears them.
  const Lines sent = SetEntries();
  // Looks for each entry among those sent and does not compare the lists as a whole, so the
  // protocol may send further entries of its own.
  for (const std::wstring& entry : Entries(entries))
    EXPECT_NE(std::find(sent.begin(), sent.end(), entry), sent.end()) << std::string(entry.begin(), entry.end());
  const sim::pdm::Record* record = RecordOf(L"C:\\Work\\Housing.pdf");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Field(L"ENTITY_TYPE"), std::optional<std::wstring>(L"ZEL.DOC.SECONDARY"));
  // The host's window must accept input again once the dialog is over.
  EXPECT_TRUE(IsWindowEnabled(host_.App().MainWindow()));
}

// Three calls with results 1, E_FAIL and 0. The type entry is added in all of them, and the list
// is emptied in between so that each check sees the entries of one call.
TEST_F(SecondaryDocumentTest, WithoutDescriptionOrKeyOrActiveDocument) {
  CStringList entries;
  CString fileName;
  // No active document at all.
  EXPECT_EQ(theSecondaryDocumentHelper.CreateSecondaryDocument(fileName, L"DTY:PDF", &entries, 1, L""), 1);
  EXPECT_EQ(Entries(entries), std::vector<std::wstring>{L"\"ENTITY_TYPE=ZEL.DOC.SECONDARY\""});
  // An active document the PDM does not know: refused, the clause stays.
  entries.RemoveAll();
  // A new part becomes the active document, but no key is passed and none was set for it.
  New(DocumentType::kPart);
  EXPECT_EQ(theSecondaryDocumentHelper.CreateSecondaryDocument(fileName, L"DTY:PDF", &entries, 1, L""), E_FAIL);
  EXPECT_EQ(Entries(entries), std::vector<std::wstring>{L"\"ENTITY_TYPE=ZEL.DOC.SECONDARY\""});
  // No request has been read since SetUp, so this covers both calls above: neither of them started
  // the attachment protocol.
  EXPECT_EQ(RequestsHolding(L"StartNewAttachmentModal"), Lines{});
  // Known, without a description: no description entry.
  entries.RemoveAll();
  // Plain.qpt belongs to record 6002, which has no SHORT_DESC. The attachment is still made, and
  // the entry is left out instead of being sent empty.
  ASSERT_EQ(host_.User().OpenDocument(L"C:\\Work\\Plain.qpt", nullptr), S_OK);
  EXPECT_EQ(theSecondaryDocumentHelper.CreateSecondaryDocument(fileName, L"DTY:PDF", &entries, 1, L"6002"), 0);
  EXPECT_EQ(Entries(entries), std::vector<std::wstring>{L"\"ENTITY_TYPE=ZEL.DOC.SECONDARY\""});
}

}  // namespace
