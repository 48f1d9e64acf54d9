// Registration of host documents without key against the simulated Corvael
// and Kestrana: the manager chosen by the document's kind, the PDM's
// new-document protocol each one runs with its fields and entity type, and
// the records the PDM makes.
#include "registration_support.h"

#include "components/CustomComponentManager.h"
#include "components/SpecialComponentManagers.h"

#include <functional>
#include <optional>

namespace {

using namespace registrationtest;

constexpr DWORD kEnvironmentEntry = 0x10D02;

class DocumentRegistrationTest : public RegistrationTest {
 protected:
  // The new-document protocol's start and set steps, as the PDM received them.
  Lines ProtocolSteps() {
    Lines steps;
    for (const std::wstring& line : Requests()) {
      if (line.rfind(L"Call \"StartNewModal\"", 0) == 0 || line.rfind(L"Call \"SetNewModal\"", 0) == 0)
        steps.push_back(line.substr(5, line.rfind(L" \"\" -> ") - 5));
    }
    return steps;
  }
};

TEST_F(DocumentRegistrationTest, EachKindRunsItsOwnProtocolAndTheRecordCarriesItsEntityType) {
  // The new-document protocol of a PDM document type, its file type (the
  // custom standard parts send none) and the fields the kind adds.
  const auto steps = [](const wchar_t* docType, const wchar_t* fileType, bool withFileExtension, Lines fields) {
    Lines lines = {std::wstring(L"\"StartNewModal\" \"") + docType + L"\"",
                   std::wstring(L"\"SetNewModal\" \"FILE_TYPE=") + fileType + L"\""};
    if (withFileExtension) lines.push_back(std::wstring(L"\"SetNewModal\" \"FILE_EXT=") + fileType + L"\"");
    lines.push_back(L"\"SetNewModal\" \"Symbol:UpdatePropsInApp=TRUE\"");
    for (const std::wstring& field : fields) lines.push_back(L"\"SetNewModal\" \"" + field + L"\"");
    return lines;
  };
  // Special documents send their path in the creation macro's form.
  const auto below = [](Document& d, const wchar_t* path) {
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
  const auto libraxis = [](Document& d, const VARIANT& mark) {
    d.Properties().AddSet(L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81")->AddProperty(L"IsCustomPart", mark);
  };
  const Case cases[] = {
      {"plain part", DocumentType::kPart, [](Document&) {}, 1, L"\\Parts\\P1.qpt",
       steps(L"DTY:QPT", L"QPT", true, {}), nullptr, true},
      {"plain assembly", DocumentType::kAssembly, [](Document&) {}, 1, L"\\Assemblies\\A1.qam",
       steps(L"DTY:QAM", L"QAM", true, {}), nullptr, true},
      {"drawing: no PDM record of its own here", DocumentType::kDrawing, [](Document&) {}, 0, nullptr, {}, nullptr,
       false},
      {"presentation", DocumentType::kPresentation, [](Document&) {}, 0, nullptr, {}, nullptr, false},
      {"custom standard part", DocumentType::kPart, [&](Document& d) { libraxis(d, CComVariant(L"1")); }, 1,
       L"\\Custom\\C1.qpt", steps(L"QPT", L"QPT", false, {L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FUN\""}),
       L"ZEL.DOC.ENG.GEN.FUN", false},
      {"the custom mark as a number is none", DocumentType::kPart,
       [&](Document& d) { libraxis(d, CComVariant(1)); }, 1, L"\\Parts\\P2.qpt", steps(L"DTY:QPT", L"QPT", true, {}),
       nullptr, true},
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
         below(d, L"C:\\Work\\Run$A.qam");
       },
       1, L"\\Assemblies\\A2.qam",
       steps(L"DTY:QAM", L"QAM", true, {L"\"FILE_LINKNAME=C:\\WORK\\RUN$$$$A.QAM\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.PIP\""}),
       L"ZEL.DOC.ENG.GEN.PIP", false},
      {"frame", DocumentType::kPart, [](Document& d) { d.AddTypedEntry(L"FrameMemberDoc", kEnvironmentEntry); }, 1,
       L"\\Parts\\P4.qpt",
       steps(L"DTY:QPT", L"QPT", true, {L"\"FILE_LINKNAME=\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FRM\""}),
       L"ZEL.DOC.ENG.GEN.FRM", false},
      {"design accelerator", DocumentType::kPart, [](Document& d) { d.Properties().AddSet(L"FDesign"); }, 1,
       L"\\Parts\\P5.qpt",
       steps(L"DTY:QPT", L"QPT", true, {L"\"FILE_LINKNAME=\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FUN\""}),
       L"ZEL.DOC.ENG.GEN.FUN", false},
      {"design-accelerator drawing: no dialog", DocumentType::kDrawing,
       [](Document& d) { d.Properties().AddSet(L"fdesign"); }, 1, nullptr, {}, nullptr, false},
      {"a frame is never a custom standard part", DocumentType::kPart,
       [&](Document& d) {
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
    c.prepare(*document);
    CString fileName = L"stale";
    EXPECT_EQ(theComponentManager.RegisterDocument(document, nullptr, 0, fileName), c.result);
    const std::wstring expectedName = c.fileName == nullptr ? L"" : Folder() + c.fileName;
    EXPECT_EQ(std::wstring(fileName), expectedName);
    EXPECT_EQ(ProtocolSteps(), c.steps);
    if (c.fileName == nullptr) continue;
    const sim::pdm::Record* record = RecordOf(expectedName);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Field(L"ENTITY_TYPE"), c.entityType == nullptr ? std::nullopt
                                                                     : std::optional<std::wstring>(c.entityType));
    // Plain documents keep the new key; the other kinds leave that to their callers.
    EXPECT_EQ(std::wstring(theDocumentInfoMap[document].GetKey()), c.keyKept ? record->key : L"");
  }
}

}  // namespace
