// The questions that registration asks about a document, against the
// simulated Corvael and Kestrana: the special environments and their keys
// and link-name forms, the state of a document's file, the PDM's exclusion
// by document type, parts that take other documents in, the copy dialog,
// and single property reads.
#include <io.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "components/SpecialComponentManagers.h"
#include "pdm_test_support.h"
#include "registration_support.h"
#include "sim/host/invoke.h"
#include "transfer/PropertyManager.h"

namespace {

using namespace registrationtest;
using sim::host::Variant;

// Builds documents in the simulated host, gives them entries, property sets, paths or save counts,
// and checks the answers of the component managers and the property manager. The Fixture text
// supplies the PDM side: a data folder and two documents, one known by its link name and one by
// its path. Where the route to an answer matters, the tests also compare the requests that reached
// the PDM. Most tests walk a table and create a new document for each row, so nothing carries over
// between rows.
constexpr LONG kEnvironmentEntry = 0x10D02;

class ComponentQuestionsTest : public RegistrationTest {
 protected:
  // Document 5001 can be found by its link name in the data-folder form and 5002 by its path
  // alone. The key test needs this difference to reach both ways of looking up.
  const wchar_t* Fixture() const override {
    return LR"(
[symbols]
DATPATH = C:\Vault\Data

[field types]
FILE_LINKNAME = W

[client]
current document = 5001

[document 5001]
FILE_LINKNAME = $$(DATPATH)\HARNESS\W1.QPT

[document 5002]
path = C:\Work\Frame.qam
)";
  }
  // Sets just the name that the document reports; no file is written.
  static void SetFullFileName(Document* document, const std::wstring& name) {
    document->SetProperty(sim::host::ids::kFullFileName, Variant::String(name));
  }
};

TEST_F(ComponentQuestionsTest, ThePathFormsDoubleEveryDollarAndNameTheDataFolder) {
  // In the link name the path is in capitals, the data folder gives way to its symbol and each
  // dollar is doubled. The macro form doubles once more, so "Prj$1" becomes "PRJ$$1" and then
  // "PRJ$$$$1". The second path lies outside the data folder and keeps its drive.
  const struct {
    const wchar_t* path;
    const wchar_t* linkName;
    const wchar_t* macroForm;
  } cases[] = {
      {L"c:\\vault\\data\\Prj$1\\A.QPT", L"$$(DATPATH)\\PRJ$$1\\A.QPT", L"$$$$(DATPATH)\\PRJ$$$$1\\A.QPT"},
      {L"c:\\work\\b$.qpt", L"C:\\WORK\\B$$.QPT", L"C:\\WORK\\B$$$$.QPT"},
  };
  for (const auto& c : cases) {
    CString linkName = c.path;
    thePIPComponentManager.MakePDMPath(linkName);
    EXPECT_STREQ(linkName, c.linkName);
    // Starts again from the plain path, because the conversion above changed its string in place.
    CString macroForm = c.path;
    theFRMComponentManager.MakePDMPathForMacro(macroForm);
    EXPECT_STREQ(macroForm, c.macroForm);
  }
}

TEST_F(ComponentQuestionsTest, EachKindKnowsItsDocumentsByTheirEntriesOrTheirPropertySet) {
  struct Case {
    const char* name;
    std::function<void(Document&)> prepare;
    // The expected answers of the four managers, in the order in which the loop below asks them.
    int pipe, cable, accelerator, frame;
  };
  const Case cases[] = {
      {"nothing", [](Document&) {}, 0, 0, 0, 0},
      {"harness part in other letter case", [](Document& d) { d.AddTypedEntry(L"harnesspart", kEnvironmentEntry); }, 0,
       1, 0, 0},
      {"an entry of another type does not count",
       [](Document& d) { d.AddTypedEntry(L"FrameDoc", kEnvironmentEntry + 1); }, 0, 0, 0, 0},
      {"the first entry of the type without a name ends the test",
       [](Document& d) {
         d.AddTypedEntry(nullptr, kEnvironmentEntry);
         d.AddTypedEntry(L"Piping Run Environment", kEnvironmentEntry);
       },
       0, 0, 0, 0},
      {"piping run", [](Document& d) { d.AddTypedEntry(L"Piping Runs Environment", kEnvironmentEntry); }, 1, 0, 0, 0},
      {"frame member", [](Document& d) { d.AddTypedEntry(L"FrameMemberDoc", kEnvironmentEntry); }, 0, 0, 0, 1},
      {"design accelerator's set, after a set without name",
       [](Document& d) {
         // A property set without a name must not end the search, so the set added after it still
         // counts.
         d.Properties().AddSet(L"");
         d.Properties().AddSet(L"FDESIGN");
       },
       0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* document = New(DocumentType::kPart);
    c.prepare(*document);
    // Asking all four managers about each document also shows that a kind does not claim the
    // documents of another.
    EXPECT_EQ(thePIPComponentManager.IsSpecialDocument(document), c.pipe);
    EXPECT_EQ(theCABComponentManager.IsSpecialDocument(document), c.cable);
    EXPECT_EQ(theFUNComponentManager.IsSpecialDocument(document), c.accelerator);
    EXPECT_EQ(theFRMComponentManager.IsSpecialDocument(document), c.frame);
  }
}

TEST_F(ComponentQuestionsTest, ASpecialDocumentsKeyComesFromItsLinkNameThenFromItsPath) {
  Document* harness = New(DocumentType::kPart);
  harness->AddTypedEntry(L"HarnessPart", kEnvironmentEntry);
  // Converted, this path is $$(DATPATH)\HARNESS\W1.QPT, the link name of document 5001.
  SetFullFileName(harness, L"C:\\Vault\\Data\\Harness\\W1.qpt");
  // The key lookup asks the kinds in their order and finds the harness by
  // its link name in the data-folder form.
  EXPECT_STREQ(Core()->GetKeyForDocument(harness), L"5001");
  EXPECT_EQ(Requests(), pdmtest::WithStdPartsConfigurationAsked(
                            {L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
                             L"UPPER(N'$$(DATPATH)\\HARNESS\\W1.QPT')\" #ZELKEY)\" -> \"5001\""}));

  Document* frame = New(DocumentType::kAssembly);
  frame->AddTypedEntry(L"FrameDoc", kEnvironmentEntry);
  SetFullFileName(frame, L"C:\\Work\\Frame.qam");
  CString key;
  EXPECT_STREQ(theFRMComponentManager.GetDocumentKey(key, frame), L"5002");
  // These are the requests since the previous check. The link name finds nothing, so the path is
  // tried next. The link name is in capitals, while the path goes out as the document gives it.
  EXPECT_EQ(Requests(), (Lines{L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
                               L"UPPER(N'C:\\WORK\\FRAME.QAM')\" #ZELKEY)\" -> \"\"",
                               L"Prep \"@(ZELKEYfromPath \"C:\\Work\\Frame.qam\")\" -> \"5002\""}));
}

TEST_F(ComponentQuestionsTest, TheFileStateTellsAFileNeverWrittenOrGoneAfterOneSave) {
  struct Case {
    const char* name;
    // The save count decides first: 0 means not written, 1 leaves the decision to the disk, and 2
    // means written without a look at the disk.
    LONG saves;
    bool onDisk;
    int state;
  };
  const Case cases[] = {
      {"never saved", 0, false, CComponentManager::kFileNotWritten},
      {"saved once, file there", 1, true, CComponentManager::kFileWritten},
      {"saved once, file deleted", 1, false, CComponentManager::kFileNotWritten},
      {"saved twice, file deleted: the disk is not looked at", 2, false, CComponentManager::kFileWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* document = New(DocumentType::kPart);
    SetFullFileName(document, Folder() + L"\\State.qpt");
    // The save really puts a file on the disk, so the rows without one have to remove it
    // afterwards.
    ASSERT_EQ(sim::host::Invoke(document, sim::host::ids::kSaveDocument, DISPATCH_METHOD, {}), S_OK);
    if (!c.onDisk) std::filesystem::remove(sim::host::HostFilePath(Folder() + L"\\State.qpt"));
    // Replaces the count that the save above may have changed, so that count and file can be
    // combined freely.
    document->SetSaveCount(c.saves);
    int state = -1;
    EXPECT_EQ(theComponentManager.GetFileState(document, state), S_OK);
    EXPECT_EQ(state, c.state);
  }
  int state = -1;
  EXPECT_EQ(theComponentManager.GetFileState(nullptr, state), E_POINTER);
  Document* unreadable = New(DocumentType::kPart);
  unreadable->FailNextCalls(sim::host::ids::kSaveCount, 1, E_ACCESSDENIED);
  EXPECT_EQ(theComponentManager.GetFileState(unreadable, state), E_ACCESSDENIED);
  // The variable was -1 before the two failing calls, so they do set it: a caller that ignores the
  // result takes the file as written.
  EXPECT_EQ(state, CComponentManager::kFileWritten);
}

TEST_F(ComponentQuestionsTest, TheExclusionNamesAPropertyThatTheDocumentHas) {
  struct Case {
    const char* name;
    const wchar_t* setting;
    int excluded;
  };
  // The setting is split at its first dot: "User Defined Properties.A.B" means property "A.B" in
  // that set. Without a dot the whole text is a property of the user's set.
  const Case cases[] = {
      {"set and property", L"Summary Information.Keywords", 1},
      {"no dot: the user's own set", L"NoPDM", 1},
      {"two dots: the rest is the property's name", L"User Defined Properties.A.B", 1},
      {"a property the document lacks", L"User Defined Properties.Other", 0},
      {"empty: nothing is excluded", L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& model) { model.SetDocumentTypeSetting(L"QPT", L"NoTransferToKESTRANA", c.setting); });
    Document* document = New(DocumentType::kPart);
    document->Properties()
        .AddSet(L"Summary Information", L"F29F85E0-4FF9-1068-AB91-08002B27B3D9")
        ->AddProperty(L"Keywords", CComVariant(L""));
    sim::host::PropertySet* own =
        document->Properties().AddSet(L"User Defined Properties", L"D5CDD505-2E9C-101B-9397-08002B2CF9AE");
    // The value 0 still excludes the document, as does the empty Keywords text above. What counts
    // is that the property exists, not what it holds.
    own->AddProperty(L"NoPDM", CComVariant(0));
    own->AddProperty(L"A.B", CComVariant(L"x"));
    EXPECT_EQ(theComponentManager.IsExcludedFromTransfer(document), c.excluded);
  }
}

TEST_F(ComponentQuestionsTest, OnlyAPartWithReferencesReferencesDocuments) {
  Document* part = New(DocumentType::kPart);
  Document* derived = New(DocumentType::kPart);
  derived->AddReference(part);
  // An assembly takes in documents through its occurrences, but the question is about parts, so
  // its answer is 0.
  Document* assembly = New(DocumentType::kAssembly);
  assembly->AddOccurrence(part);
  EXPECT_EQ(theComponentManager.PartReferencesDocuments(part), 0);
  EXPECT_EQ(theComponentManager.PartReferencesDocuments(derived), 1);
  EXPECT_EQ(theComponentManager.PartReferencesDocuments(assembly), 0);
  EXPECT_EQ(theComponentManager.PartReferencesDocuments(nullptr), 0);
}

TEST_F(ComponentQuestionsTest, TheCopyDialogWithoutKeyOpensNothing) {
  // The name comes in filled, so the empty result cannot be a leftover of the caller's text.
  CString fileName = L"stale";
  EXPECT_STREQ(theComponentManager.RunPDMCopyDialog(fileName, L"", 0), L"");
  EXPECT_EQ(Requests(), Lines{});
}

TEST_F(ComponentQuestionsTest, PropertiesAreFoundByNameThenByDisplayNameWithLetterCase) {
  Document* document = New(DocumentType::kPart);
  sim::host::PropertySet* set =
      document->Properties().AddSet(L"Design Tracking Properties", L"32853F0F-3444-11d1-9E93-0060B03C1CA6");
  // The third argument is the display name, which differs from the name so that the table can tell
  // the two lookups apart.
  set->AddProperty(L"Part Number", CComVariant(L"P-100"), L"Teilenummer");
  set->AddProperty(L"Mass", CComVariant(2.5));
  document->Properties().AddSet(L"Private")->AddProperty(L"Note", CComVariant(L"n"));
  struct Case {
    const char* name;
    const wchar_t* set;
    const wchar_t* property;
    HRESULT hr;
    const wchar_t* text;  // the value as text when read
  };
  // An unknown property and an empty property name give different errors, E_INVALIDARG and E_FAIL.
  const Case cases[] = {
      {"by name, set by its format identifier", L"Design Tracking Properties", L"Part Number", S_OK, L"P-100"},
      {"by display name", L"Design Tracking Properties", L"Teilenummer", S_OK, L"P-100"},
      {"display name in other letter case", L"Design Tracking Properties", L"teilenummer", E_INVALIDARG, nullptr},
      {"a set the add-in does not know, by its own name", L"Private", L"Note", S_OK, L"n"},
      {"empty property name", L"Private", L"", E_FAIL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CComVariant value;
    EXPECT_EQ(thePropertyManager.GetProperty(document, c.set, c.property, &value), c.hr);
    // Reading bstrVal is valid for a text value alone, so rows that expect an error skip it.
    if (c.text != nullptr) {
      EXPECT_STREQ(value.bstrVal, c.text);
    }
  }
  EXPECT_EQ(thePropertyManager.GetProperty(nullptr, L"Private", L"Note", nullptr), E_POINTER);

  // The standard-parts rules' comparison.
  const auto equal = [&](const wchar_t* property, const wchar_t* text) {
    return thePropertyManager.IsPropertyEqual(document, L"Design Tracking Properties", property, text);
  };
  EXPECT_TRUE(equal(L"Part Number", L"P-100"));
  EXPECT_FALSE(equal(L"Part Number", L"p-100"));
  // An empty text to compare with matches a property that exists, whatever it holds.
  EXPECT_TRUE(equal(L"Part Number", L""));
  // Mass holds a number, and a value that is not text counts as equal to any text.
  EXPECT_TRUE(equal(L"Mass", L"anything"));
  // A missing property is unequal even to the empty text, so existence is checked before the text.
  EXPECT_FALSE(equal(L"Missing", L""));
  EXPECT_FALSE(thePropertyManager.IsPropertyEqual(nullptr, L"Private", L"Note", L"n"));
}

}  // namespace
