// Library parts against the simulated Corvael and Kestrana: which library
// takes a document (its folder, the library's rule or the default rules,
// its exclusion), the answer kept in the document's record, the link name
// the PDM knows the part by, its key, and the PDM record that registration
// makes of it in each of the libraries' modes.
#include "pdm_test_support.h"
#include "registration_support.h"

#include "components/StdPartManager.h"

#include <functional>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace registrationtest;

constexpr wchar_t kLibraryPartSubType[] = L"{9C88D3AF-C3EB-11D3-B79E-0060B0F159EF}";
constexpr wchar_t kDesignTracking[] = L"32853F0F-3444-11d1-9E93-0060B03C1CA6";
constexpr wchar_t kLibraryStore[] = L"B9600981-DEE8-4547-8D7C-E525B3A1727A";

// Four libraries below this program's folder: 1 takes what the default
// rules take unless its kind is "Special"; 2, inside 1's folder, takes any
// part of the library store's families and is registered without the PDM's
// dialog; 3 makes no PDM records; 4 takes the vendor "DIN" only.
class StdPartTest : public RegistrationTest {
 protected:
  StdPartTest() {
    const std::wstring f = Folder();
    fixture_ =
        LR"(
[symbols]
DATPATH = C:\Vault\Data
QRTPATH = )" +
        f +
        LR"(\Config

[field types]
FILE_LINKNAME = W
FILE_NAME = W

[client]
current document = 4000

[document 4000]
FILE_NAME = Seed

[configuration Corvael]
StdPartPath_1 = )" +
        f +
        LR"(\Lib
StdPartPath_2 = )" +
        f +
        LR"(\Lib\Std
StdPartPath_3 = )" +
        f +
        LR"(\Bolts\
StdPartPath_4 = )" +
        f +
        LR"(\Vendor

[folder )" +
        f +
        LR"(\Lib\Std]
[folder )" +
        f +
        LR"(\Bolts]
[folder )" +
        f +
        LR"(\Vendor]

[file )" +
        f +
        LR"(\Config\Brovane\Corvael\StdPartsConfig.ini]
| [Lib]
| Number=1
| ExcludeProperty=Custom.Kind
| ExcludePropertyValue=Special
| [Std]
| Number=2
| Property=Libraxis Store Component Properties.Family
| NewDefinitions=NewStdPartInKESTRANA
| Mode=2
| UpdateNames=0
| [Bolts]
| Number=3
| Mode=0
| OnSaveCounter=1
| [Vendor]
| Number=4
| Property=Design Tracking Properties.Vendor
| PropertyValue=DIN
| UpdateProperties=0
)";
  }
  const wchar_t* Fixture() const override { return fixture_.c_str(); }

  void SetUp() override {
    // The libraries are read once for the add-in's life: each test reads its own.
    theStdPartManager.UnloadForTesting();
    RegistrationTest::SetUp();
    NameNewDocuments(L"STDQPT", L"\\Records\\S{n}.qpt");
    NameNewDocuments(L"QAM", L"\\Records\\A{n}.qam");
  }
  void TearDown() override {
    RegistrationTest::TearDown();
    theStdPartManager.UnloadForTesting();
  }

  // A document opened from its file below this program's folder.
  Document* Open(const std::wstring& below) {
    Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(Folder() + below, &document), S_OK);
    return document;
  }
  static void AddProperty(Document* document, const wchar_t* set, const wchar_t* formatId, const wchar_t* name,
                          const VARIANT& value) {
    sim::host::PropertySet* found = document->Properties().FindSet(formatId);
    if (found == nullptr) found = document->Properties().AddSet(set, formatId);
    found->AddProperty(name, value);
  }
  static void SetSubType(Document* document, const wchar_t* subType) {
    document->SetProperty(sim::host::ids::kSubType, sim::host::Variant::String(subType));
  }
  // The link-name prefix of a library: its folder macro as the PDM gets it.
  static std::wstring Macro(int library) { return L"##(INI:Corvael:StdPartPath_" + std::to_wstring(library) + L")"; }
  // The new-document protocol's steps, as the PDM received them.
  Lines ProtocolSteps() {
    Lines steps;
    for (const std::wstring& line : Requests()) {
      for (const wchar_t* step : {L"Call \"StartNewModal\"", L"Call \"SetNewModal\"", L"Prep \"@(=calldbpproc("}) {
        if (line.rfind(step, 0) == 0) steps.push_back(line);
      }
    }
    return steps;
  }

  std::wstring fixture_;
};

TEST_F(StdPartTest, TheFirstLibraryWhoseFolderAndRulesTakeTheDocumentIsItsLibrary) {
  struct Case {
    const char* name;
    DocumentType type;
    const wchar_t* below;
    std::function<void(Document&)> prepare;
    int library;
    int libraryPart;
  };
  // Each rule keeps its own copy of the value.
  const auto family = [](CComVariant value) {
    return [value](Document& d) {
      AddProperty(&d, L"Libraxis Store Component Properties", kLibraryStore, L"Family", value);
    };
  };
  const auto designTracking = [](const wchar_t* name, CComVariant value) {
    return [name, value](Document& d) { AddProperty(&d, L"Design Tracking Properties", kDesignTracking, name, value); };
  };
  const auto kind = [](const wchar_t* value) {
    return [value](Document& d) { d.Properties().AddSet(L"Custom")->AddProperty(L"Kind", CComVariant(value)); };
  };
  const auto both = [](std::function<void(Document&)> a, std::function<void(Document&)> b) {
    return [a, b](Document& d) {
      a(d);
      b(d);
    };
  };
  const Case cases[] = {
      {"below no library folder", DocumentType::kPart, L"\\Work\\Plate.qpt", family(CComVariant(L"Screws")), 0, 0},
      {"the library-part subtype in braces", DocumentType::kPart, L"\\Lib\\Pin.qpt",
       designTracking(L"Document SubType", CComVariant(kLibraryPartSubType)), 1, 1},
      {"the subtype in other letter case", DocumentType::kPart, L"\\Lib\\Pin2.qpt",
       designTracking(L"Document SubType", CComVariant(L"{9c88d3af-c3eb-11d3-b79e-0060b0f159ef}")), 1, 1},
      {"the bare subtype, without its brace, is none", DocumentType::kPart, L"\\Lib\\Pin3.qpt",
       designTracking(L"Document SubType", CComVariant(L"9C88D3AF-C3EB-11D3-B79E-0060B0F159EF")), 0, 0},
      {"any family value, even an empty one, by the default rules", DocumentType::kPart, L"\\Lib\\Washer.qpt",
       family(CComVariant(L"")), 1, 0},
      {"the protocol mark", DocumentType::kAssembly, L"\\Lib\\Kit.qam",
       [](Document& d) { d.Properties().AddSet(L"MSCProtocol")->AddProperty(L"MSCProtocol1", CComVariant(7)); }, 1, 0},
      {"no mark at all", DocumentType::kPart, L"\\Lib\\Plain.qpt", [](Document&) {}, 0, 0},
      {"excluded by its kind", DocumentType::kPart, L"\\Lib\\Special.qpt",
       both(family(CComVariant(L"Screws")), kind(L"Special")), 0, 0},
      {"another kind is not excluded", DocumentType::kPart, L"\\Lib\\Usual.qpt",
       both(family(CComVariant(L"Screws")), kind(L"special")), 1, 0},
      // Library 2's folder lies inside library 1's: library 1 is asked first.
      {"inside both folders: the first library wins", DocumentType::kPart, L"\\Lib\\Std\\M8.qpt",
       family(CComVariant(L"Screws")), 1, 0},
      {"inside both, excluded from the first: the second takes it", DocumentType::kPart, L"\\Lib\\Std\\M10.qpt",
       both(family(CComVariant(L"Screws")), kind(L"Special")), 2, 0},
      {"the vendor's rule counts letter case", DocumentType::kPart, L"\\Vendor\\Nut.qpt",
       designTracking(L"Vendor", CComVariant(L"din")), 0, 0},
      {"the vendor's rule", DocumentType::kPart, L"\\Vendor\\Nut2.qpt", designTracking(L"Vendor", CComVariant(L"DIN")),
       4, 0},
      {"a number is no text: any value holds", DocumentType::kPart, L"\\Vendor\\Nut3.qpt",
       designTracking(L"Vendor", CComVariant(3)), 4, 0},
      {"a library's own rule leaves the default rules out", DocumentType::kPart, L"\\Vendor\\Pin.qpt",
       designTracking(L"Document SubType", CComVariant(kLibraryPartSubType)), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* document = Open(c.below);
    ASSERT_NE(document, nullptr);
    c.prepare(*document);
    // The host's own subtype says library part for each: a first
    // identification takes the flag from the property rules alone.
    SetSubType(document, kLibraryPartSubType);
    int libraryPart = -1;
    EXPECT_EQ(theStdPartManager.GetLibraryNumber(document, &libraryPart), c.library);
    EXPECT_EQ(libraryPart, c.libraryPart);
    EXPECT_EQ(theDocumentInfoMap[document].GetStdPartLibrary(), c.library == 0 ? -1 : c.library);
  }
}

TEST_F(StdPartTest, TheAnswerIsKeptWhileTheRecordLivesAndTheFlagReadFromTheHost) {
  Document* pin = Open(L"\\Lib\\Pin.qpt");
  AddProperty(pin, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Pins"));
  Document* plate = Open(L"\\Lib\\Plate.qpt");
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(pin), 1);
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(plate), 0);
  Requests();

  // Neither the marks nor the file name are read again.
  AddProperty(plate, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Plates"));
  pin->Rename(L"C:\\Elsewhere\\Pin.qpt", L"Pin");
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(pin), 1);
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(plate), 0);
  EXPECT_EQ(Requests(), Lines{});

  // For a known library the flag comes from the host's subtype.
  int libraryPart = -1;
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(pin, &libraryPart), 1);
  EXPECT_EQ(libraryPart, 0);
  SetSubType(pin, kLibraryPartSubType);
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(pin, &libraryPart), 1);
  EXPECT_EQ(libraryPart, 1);
  // A host that cannot name the subtype makes no library part, and nothing
  // of its failure reaches the host.
  pin->FailNextCalls(sim::host::ids::kSubType, 1, E_FAIL);
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(pin, &libraryPart), 1);
  EXPECT_EQ(libraryPart, 0);

  // A document without a file yet is asked again once it has one.
  Document* unsaved = New(DocumentType::kPart);
  AddProperty(unsaved, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Pins"));
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(unsaved), 0);
  EXPECT_EQ(theDocumentInfoMap[unsaved].GetStdPartLibrary(), 0);
  unsaved->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(Folder() + L"\\Lib\\New.qpt"));
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(unsaved), 1);

  // While the host opens a document its record names the file.
  Document* opening = New(DocumentType::kPart);
  AddProperty(opening, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Pins"));
  theDocumentInfoMap[opening].SetFileName((Folder() + L"\\Lib\\Std\\Opening.qpt").c_str());
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(opening), 1);
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(nullptr), 0);
}

TEST_F(StdPartTest, TheLinkNameStandsForTheLibraryFolderAndKeepsEveryHash) {
  struct Case {
    const char* name;
    std::wstring path;
    int library;
    std::wstring linkName;
  };
  const Case cases[] = {
      {"below the folder", Folder() + L"\\Lib\\Std\\Screws\\M8.qpt", 2, Macro(2) + L"\\SCREWS\\M8.QPT"},
      {"a hash below the folder is there four times", Folder() + L"\\Lib\\Std\\M#8.qpt", 2, Macro(2) + L"\\M####8.QPT"},
      {"the nearer folder of another library", Folder() + L"\\Lib\\Std\\M8.qpt", 1, Macro(1) + L"\\STD\\M8.QPT"},
      {"outside the folder: only upper case", L"C:\\Work\\M#8.qpt", 2, L"C:\\WORK\\M#8.QPT"},
      {"a folder configured with its backslash", Folder() + L"\\Bolts\\B1.qpt", 3, Macro(3) + L"B1.QPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theStdPartManager.LoadConfiguration();
    CString path = c.path.c_str();
    theStdPartManager.MakePDMPath(path, c.library);
    EXPECT_EQ(std::wstring(path.GetString()), c.linkName);
  }
}

TEST_F(StdPartTest, AKeyIsFoundByTheLinkNameOfTheFileOrTheDocument) {
  client_.Core().EditModel([](sim::pdm::PdmModel& model) {
    // As the PDM stored what the new-document protocol sent it.
    model.PutDocument(L"7001").fields[L"FILE_LINKNAME"] = Macro(2) + L"\\M####8.QPT";
    model.PutDocument(L"7002").fields[L"FILE_LINKNAME"] = Macro(1) + L"\\PIN.QPT";
  });
  CString key = L"stale";
  EXPECT_STREQ(theStdPartManager.GetKeyFromPath(key, (Folder() + L"\\Lib\\Pin.qpt").c_str()), L"7002");
  // Only the folder decides, and the first library (by number) whose
  // folder holds the file.
  EXPECT_STREQ(theStdPartManager.GetKeyFromPath(key, (Folder() + L"\\Lib\\Std\\M#8.qpt").c_str()), L"");
  EXPECT_STREQ(theStdPartManager.GetKeyFromPath(key, L"C:\\Work\\Pin.qpt"), L"");
  Requests();

  Document* screw = Open(L"\\Lib\\Std\\m#8.qpt");
  AddProperty(screw, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Screws"));
  screw->Properties().AddSet(L"Custom")->AddProperty(L"Kind", CComVariant(L"Special"));
  EXPECT_STREQ(Core()->GetKeyForDocument(screw), L"7001");
  EXPECT_EQ(RequestsHolding(L"FILE_LINKNAME"),
            Lines{L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE UPPER(N'" + Macro(2) +
                  L"%M####8.QPT')\" #ZELKEY)\" -> \"7001\""});
  EXPECT_STREQ(theStdPartManager.GetDocumentKey(key, nullptr, 2), L"");
}

TEST_F(StdPartTest, TheLibrariesSettingsAreReadByNumber) {
  theStdPartManager.LoadConfiguration();
  struct Row {
    int library, properties, names, counter;
  };
  for (const Row& row : {Row{1, 1, 1, 0}, Row{2, 1, 0, 0}, Row{3, 1, 1, 1}, Row{4, 0, 1, 0}, Row{9, 0, 0, 0}}) {
    SCOPED_TRACE(row.library);
    EXPECT_EQ(theStdPartManager.GetUpdateProperties(row.library), row.properties);
    EXPECT_EQ(theStdPartManager.GetUpdateNames(row.library), row.names);
    EXPECT_EQ(theStdPartManager.GetOnSaveCounter(row.library), row.counter);
  }
}

TEST_F(StdPartTest, ALibraryPartsRecordCarriesItsLinkNameAndTheStandardEntityType) {
  const auto start = [](const wchar_t* docType) {
    return std::wstring(L"Call \"StartNewModal\" \"") + docType + L"\" \"\" -> 0";
  };
  // Each entry in its own double quotes, as the PDM receives it.
  const auto set = [](const std::wstring& entry) { return L"Call \"SetNewModal\" \"\"" + entry + L"\"\" \"\" -> 0"; };
  struct Case {
    const char* name;
    DocumentType type;
    const wchar_t* below;
    bool libraryPartSubType;
    bool excludedFromTheFirst;
    std::wstring linkName;
    const wchar_t* docType;  // of the protocol; nullptr for none
    bool withDialog;
    bool cancelled;
    int created;  // CreateStdPartInPDM's answer
  };
  const Case cases[] = {
      {"a library part, with the PDM's dialog", DocumentType::kPart, L"\\Lib\\Pin.qpt", true, false,
       Macro(1) + L"\\PIN.QPT", L"STDQPT", true, false, 2},
      {"another part of the library", DocumentType::kPart, L"\\Lib\\Plate#1.qpt", false, false,
       Macro(1) + L"\\PLATE####1.QPT", L"QPT", true, false, 2},
      {"an assembly of the library", DocumentType::kAssembly, L"\\Lib\\Kit.qam", false, false, Macro(1) + L"\\KIT.QAM",
       L"QAM", true, false, 2},
      {"the designer cancels", DocumentType::kPart, L"\\Lib\\Cancelled.qpt", true, false, Macro(1) + L"\\CANCELLED.QPT",
       L"STDQPT", true, true, 1},
      {"a library that registers without the dialog", DocumentType::kPart, L"\\Lib\\Std\\Fine.qpt", true, true,
       Macro(2) + L"\\FINE.QPT", L"STDQPT", false, false, 2},
      {"a library that makes no records", DocumentType::kPart, L"\\Bolts\\B1.qpt", true, false, L"", nullptr, true,
       false, 0},
      {"a presentation of the library", DocumentType::kPresentation, L"\\Lib\\Show.qpn", false, false, L"", nullptr,
       true, false, 0},
  };
  // Opened first, so that the host's references on each, which the add-in
  // must leave as they are, no longer change.
  std::vector<Document*> documents;
  for (const Case& c : cases) documents.push_back(Open(c.below));
  for (Document* document : documents) Track(document);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Document* document = documents[i];
    ASSERT_NE(document, nullptr);
    // The first library whose folder holds it takes it by the default
    // rules (library 2 by its own, once the first excludes it).
    AddProperty(document, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Parts"));
    if (c.excludedFromTheFirst) document->Properties().AddSet(L"Custom")->AddProperty(L"Kind", CComVariant(L"Special"));
    if (c.libraryPartSubType) SetSubType(document, kLibraryPartSubType);
    // Without its dialog the PDM names the record itself.
    const std::wstring silentName = Folder() + L"\\Records\\Silent.qpt";
    client_.Core().EditModel([&](sim::pdm::PdmModel& model) {
      if (c.cancelled) model.Dialogs().ScriptAnswer(L"ConfirmNewModal", L"!");
      if (!c.withDialog) model.Dialogs().ScriptAnswer(L"SaveNewModalNoDialog", silentName);
    });
    const int library = theStdPartManager.GetLibraryNumber(document);
    ASSERT_NE(library, 0);
    Requests();
    EXPECT_EQ(theStdPartManager.CreateStdPartInPDM(document, library), c.created);
    const Lines steps = ProtocolSteps();
    if (c.docType == nullptr) {
      EXPECT_EQ(steps, Lines{});
      continue;
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], start(c.docType));
    EXPECT_EQ(Lines(steps.end() - 3, steps.end() - 1),
              (Lines{set(L"FILE_LINKNAME=" + c.linkName), set(L"ENTITY_TYPE=ZEL.DOC.ENG.STD")}));
    EXPECT_NE(steps.back().find(c.withDialog ? L"\"ConfirmNewModal\"" : L"\"SaveNewModalNoDialog\""),
              std::wstring::npos)
        << std::string(steps.back().begin(), steps.back().end());
    EXPECT_TRUE(IsWindowEnabled(host_.App().MainWindow()));
    if (c.created != 2) {
      EXPECT_EQ(std::wstring(theDocumentInfoMap[document].GetKey()), L"");
      continue;
    }
    // The PDM's new record is the document's key, found by its link name.
    const std::wstring key = theDocumentInfoMap[document].GetKey().GetString();
    EXPECT_FALSE(key.empty());
    model_ = client_.Core().ModelForTesting();
    const sim::pdm::Record* record = model_.FindRecord(sim::pdm::Folder::kDocuments, key);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Field(L"ENTITY_TYPE"), std::optional<std::wstring>(L"ZEL.DOC.ENG.STD"));
  }
}

// Registration hands a library part to its library: the record is made
// for the file where it lies, which keeps its name, and the key is kept.
TEST_F(StdPartTest, RegistrationMakesALibraryPartsRecordAndLeavesItsFileAlone) {
  Document* pin = Track(Open(L"\\Lib\\Pin.qpt"));
  AddProperty(pin, L"Design Tracking Properties", kDesignTracking, L"Document SubType",
              CComVariant(kLibraryPartSubType));
  SetSubType(pin, kLibraryPartSubType);
  Requests();
  CString fileName = L"stale";
  EXPECT_EQ(theComponentManager.RegisterDocument(pin, nullptr, 0, fileName), 1);
  EXPECT_STREQ(fileName, L"stale");
  EXPECT_EQ(pin->FullFileName(), Folder() + L"\\Lib\\Pin.qpt");
  EXPECT_EQ(RequestsHolding(L"StartNewModal"), Lines{L"Call \"StartNewModal\" \"STDQPT\" \"\" -> 0"});
  const sim::pdm::Record* record = RecordOf(Folder() + L"\\Records\\S1.qpt");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Field(L"FILE_LINKNAME"), std::optional<std::wstring>(Macro(1) + L"\\PIN.QPT"));
  EXPECT_EQ(record->Field(L"ENTITY_TYPE"), std::optional<std::wstring>(L"ZEL.DOC.ENG.STD"));
  EXPECT_EQ(std::wstring(theDocumentInfoMap[pin].GetKey()), record->key);
  // Found again by its link name.
  theDocumentInfoMap[pin].SetKey(CString());
  EXPECT_EQ(std::wstring(Core()->GetKeyForDocument(pin)), record->key);
}

// The host may fail to name a part's subtype: the part is then registered
// as a plain part of its library, and the failure stays with the add-in.
TEST_F(StdPartTest, APartWhoseSubtypeTheHostCannotNameIsRegisteredAsAPlainPart) {
  Document* pin = Track(Open(L"\\Lib\\Pin.qpt"));
  AddProperty(pin, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Pins"));
  SetSubType(pin, kLibraryPartSubType);
  pin->FailAlways(sim::host::ids::kSubType, E_FAIL);
  int libraryPart = -1;
  ASSERT_EQ(theStdPartManager.GetLibraryNumber(pin, &libraryPart), 1);
  Requests();
  EXPECT_EQ(theStdPartManager.GetLibraryNumber(pin, &libraryPart), 1);
  EXPECT_EQ(libraryPart, 0);
  EXPECT_EQ(theStdPartManager.CreateStdPartInPDM(pin, 1), 2);
  EXPECT_EQ(RequestsHolding(L"StartNewModal"), Lines{L"Call \"StartNewModal\" \"QPT\" \"\" -> 0"});
  EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty());
}

// A hand-over of a new assembly that places a new part and a library part:
// the library part is registered where it lies and counted, and stays
// placed as it was; the new part is saved under its new name and swapped in.
TEST_F(StdPartTest, AHandOverRegistersALibraryPartWhereItLies) {
  Document* top = New(DocumentType::kAssembly);
  Document* plate = New(DocumentType::kPart);
  Document* pin = Open(L"\\Lib\\Pin.qpt");
  AddProperty(pin, L"Libraxis Store Component Properties", kLibraryStore, L"Family", CComVariant(L"Pins"));
  SetSubType(pin, kLibraryPartSubType);
  top->AddOccurrence(plate);
  top->AddOccurrence(pin);
  ASSERT_EQ(host_.User().ActivateDocument(top), S_OK);
  Track(top);
  Track(pin);
  IDispatch* document = top;
  int count = 0;
  ULONGLONG withoutKey = 0;
  EXPECT_EQ(theComponentManager.TransferComponents(&document, count, withoutKey), S_OK);
  EXPECT_EQ(withoutKey, 3u);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Placed(top), (Lines{Folder() + L"\\Parts\\P1.qpt", Folder() + L"\\Lib\\Pin.qpt"}));
  EXPECT_FALSE(pin->IsClosed());
  const sim::pdm::Record* record = RecordOf(Folder() + L"\\Records\\S1.qpt");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Field(L"FILE_LINKNAME"), std::optional<std::wstring>(Macro(1) + L"\\PIN.QPT"));
  EXPECT_EQ(std::wstring(theDocumentInfoMap[pin].GetKey()), record->key);
  EXPECT_FALSE(theKestranaApp.IsTransferringComponents());
}

}  // namespace
