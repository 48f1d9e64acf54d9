// The table-driven family managers against the simulated Corvael and
// Kestrana: what a document is to each of them, the link names of a
// member's standard place, the PDM records of factories and members with
// the swap of their registered files (while the host fires its save events
// back), and the failures that must not go unnoticed.
#include "registration_support.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <optional>

#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "sim/host/dialog_hookup.h"
#include "sim/host/dialog_script.h"
#include "sim/host/families.h"
#include "sim/host/host_dialog.h"
#include "lifecycle/base/PressButtonHook.h"
#include "resource.h"

namespace {

using namespace registrationtest;
using sim::host::FamilyFactory;

// The dispatch id that the recorder's handler is defined under. It has to be the id the host fires
// for a save, because an event with another id does not run that handler and leaves no entry in
// busy.
constexpr int kSaveEvent = 0x3000612;

// Records, for every save event the host fires, whether a family manager
// was busy with it: those saves are the registration's own.
class SaveEventRecorder : public sim::host::DispatchObject {
 public:
  SaveEventRecorder() {
    Define(kSaveEvent, DISPATCH_METHOD,
           {sim::host::Param{VT_DISPATCH}, sim::host::Param{VT_I4}, sim::host::Param{VT_DISPATCH},
            sim::host::Param{VT_BYREF | VT_I4}},
           [this](const sim::host::Arguments&, sim::host::Variant&) {
             // The sum tells three states apart: 0 when both managers are idle, 1 when exactly one
             // is working, 2 when both are. A test that expects 1 therefore also rules out that
             // the other manager was busy at the same time.
             busy.push_back(theVaripieceManager.m_bBusy + theVarigroupManager.m_bBusy);
             return S_OK;
           });
  }
  // One entry per save event, in the order of firing. It is filled while the call under test is
  // still running and read by the test afterwards.
  std::vector<int> busy;
};

// The fixture works on the global managers and on theDocumentInfoMap, which is keyed by document.
// Tests that classify or register documents leave entries there, so they empty the map before the
// documents of the next test come into being.
class FamilyTest : public RegistrationTest {
 protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    // {n} is a number that the simulated PDM counts up separately for each document type. The
    // first new VARIPIECE becomes \Pdm\F1.qpt and the first VARIPIECEUSER \Pdm\U1.qpt, even within
    // one test. The expected paths further down rest on these patterns.
    NameNewDocuments(L"VARIPIECE", L"\\Pdm\\F{n}.qpt");
    NameNewDocuments(L"VARIPIECESTD", L"\\Pdm\\S{n}.qpt");
    NameNewDocuments(L"VARIPIECEUSER", L"\\Pdm\\U{n}.qpt");
    NameNewDocuments(L"VARIGROUP", L"\\Pdm\\G{n}.qam");
    NameNewDocuments(L"VARIGROUPMEMBER", L"\\Pdm\\M{n}.qam");
  }

  // A document opened from its file (the file itself is not read).
  Document* Open(const std::wstring& belowFolder) {
    Document* opened = nullptr;
    // The argument begins with a backslash, because it is appended straight to the test's folder.
    EXPECT_EQ(host_.User().OpenDocument(Folder() + belowFolder, &opened), S_OK);
    return opened;
  }
  // A PDM record for the document's file.
  void Key(Document* document, const wchar_t* key, const wchar_t* fileType) {
    client_.Core().EditModel([&](sim::pdm::PdmModel& model) {
      sim::pdm::Record& record = model.PutDocument(key);
      // The path ties the record to the document, so the document must have its final file name
      // before Key is called. A record made for a name that changes later would no longer match.
      model.SetPath(record, document->FullFileName());
      record.fields[L"FILE_TYPE"] = fileType;
    });
  }
  // Changes the PDM's side only. A manager that has already run Init keeps the values it read, so
  // this has to come before the Init, or before the first call that leads to one.
  void Configure(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    client_.Core().EditModel([&](sim::pdm::PdmModel& model) { model.SetConfiguration(section, key, value); });
  }
  // A member folder that exists, configured for the family.
  std::wstring ConfigureMemberFolder(const wchar_t* section, const wchar_t* belowFolder = L"\\Families") {
    const std::wstring folder = Folder() + belowFolder;
    // The folder is really created, since a manager treats a configured folder that does not exist
    // as if none were configured.
    std::filesystem::create_directories(sim::host::HostFilePath(folder));
    Configure(section, L"PATH0", folder);
    return folder;
  }
  // A part factory with two rows. The index given to MakeFamilyMember picks the row: 0 is
  // M6X20.qpt and 1 is M8X30.qpt, and the row's file name becomes the last part of the member's
  // standard place.
  FamilyFactory* MakeFactory(Document* factory) {
    return sim::host::MakeFamilyFactory(host_, factory, {L"Screw", L"DIN-912"},
                                        {{L"M6X20.qpt", L"Screw M6x20"}, {L"M8X30.qpt", L"Screw M8x30"}});
  }
  // The assembly counterpart. The second name, GB-100, is what GetFactoryPartNumber reads back,
  // and the text of row 0, "Gearbox one", ends up as the member's SHORT_DESC in the PDM.
  FamilyFactory* MakeGroupFactory(Document* factory) {
    return sim::host::MakeFamilyFactory(host_, factory, {L"Gearbox", L"GB-100"},
                                        {{L"GB1.qam", L"Gearbox one"}, {L"GB2.qam", L"Gearbox two"}});
  }
  // The word ERROR and the text must stand in the same log line, so an error about something else
  // together with a harmless mention of the text does not count. The comparison is case-sensitive.
  bool LoggedError(const std::wstring& text) {
    for (const std::wstring& line : log_.Read())
      if (line.find(L"ERROR") != std::wstring::npos && line.find(text) != std::wstring::npos) return true;
    return false;
  }
  // Takes its argument by value and changes that copy. It builds the expected FILE_LINKNAME, which
  // the managers send in capitals.
  static std::wstring Upper(std::wstring text) {
    for (wchar_t& ch : text) ch = static_cast<wchar_t>(std::towupper(ch));
    return text;
  }
  // The new-document protocol's start and set steps since the last look.
  Lines ProtocolSteps() {
    // Requests() hands out what has gathered since its last call, so looking uses the requests up,
    // including those filtered out here. This is why tests call Requests() without using its
    // result just before the step under test: it drops whatever the preparation sent. To check
    // other requests of the same step, fetch the lines once and filter them yourself.
    Lines steps;
    for (const std::wstring& line : Requests())
      if (line.rfind(L"Call \"StartNewModal\"", 0) == 0 || line.rfind(L"Call \"SetNewModal\"", 0) == 0)
        steps.push_back(line);
    return steps;
  }
  void AdviseRecorder() {
    // The recorder is made before anything can fail, so recorder_ can be read even when one of the
    // ASSERTs below ends this function early. Such an ASSERT leaves this helper, not the calling
    // test.
    recorder_ = sim::host::Make<SaveEventRecorder>();
    IDispatch* source =
        static_cast<sim::host::DispatchObject*>(&host_.App().Events(sim::host::HostEvents::kApplication));
    CComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(sim::host::ids::kApplicationEventsInterface, &point_), S_OK);
    // The cookie identifies this connection and is needed again in TearDown to end it.
    ASSERT_EQ(point_->Advise(static_cast<IDispatch*>(recorder_.get()), &cookie_), S_OK);
  }
  void TearDown() override {
    // point_ is set only in tests that called AdviseRecorder; the others skip this. The connection
    // is ended and the point released before the base tears down, because as a member point_ would
    // otherwise hold on to the host's event source until the fixture itself is destroyed.
    if (point_) IGNORE_RESULT(point_->Unadvise(cookie_));
    point_.Release();
    RegistrationTest::TearDown();
  }

  pdmtest::LogLines log_;
  // Null until AdviseRecorder has run. The fixture's own reference keeps the recorded values
  // readable after the call under test.
  sim::host::Ref<SaveEventRecorder> recorder_;
  CComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

// --- What a document is to each manager -----------------------------------

TEST_F(FamilyTest, ClassifiesByDocumentTypeAndFamilyFlags) {
  // Per manager, the expected return value of Classify and the kind it writes. The return value is
  // 1 for a family document and 0 otherwise. The kind is -1 for a document type the manager does
  // not handle, 0 for an ordinary part or assembly, 1 for a factory, 2 for a standard member and 3
  // for a custom member.
  struct Case {
    const char* name;
    std::function<Document*()> make;
    int varipiece, varipieceKind, varigroup, varigroupKind;
  };
  const std::vector<Case> cases = {
      {"null", [] { return nullptr; }, 0, -1, 0, -1},
      {"drawing", [&] { return New(DocumentType::kDrawing); }, 0, -1, 0, -1},
      {"plain part", [&] { return New(DocumentType::kPart); }, 0, 0, 0, -1},
      {"plain assembly", [&] { return New(DocumentType::kAssembly); }, 0, -1, 0, 0},
      {"part factory",
       [&] {
         Document* d = New(DocumentType::kPart);
         MakeFactory(d);
         return d;
       },
       1, 1, 0, -1},
      {"part answering both flags is a factory",
       [&] {
         Document* factory = New(DocumentType::kPart);
         Document* d = New(DocumentType::kPart);
         // The same document is made a factory and then a member of another factory, so both
         // questions are answered with yes. The expected kind 1 fixes the precedence: being a
         // factory outweighs being a member.
         MakeFactory(d);
         sim::host::MakeFamilyMember(d, MakeFactory(factory), 0);
         return d;
       },
       1, 1, 0, -1},
      {"standard member",
       [&] {
         Document* d = New(DocumentType::kPart);
         sim::host::MakeFamilyMember(d, MakeFactory(New(DocumentType::kPart)), 0);
         return d;
       },
       1, 2, 0, -1},
      {"custom member",
       [&] {
         Document* d = New(DocumentType::kPart);
         sim::host::MakeFamilyMember(d, MakeFactory(New(DocumentType::kPart)), 1, true);
         return d;
       },
       1, 3, 0, -1},
      {"member whose member object cannot be read",
       [&] {
         Document* d = New(DocumentType::kPart);
         sim::host::MakeFamilyMember(d, MakeFactory(New(DocumentType::kPart)), 0);
         // The failure is set after the member has been made, so that Classify is what meets it.
         // Without the member object, standard and custom cannot be told apart, and the part then
         // counts as an ordinary one (0, kind 0) instead of getting a guessed kind.
         d->Definition()->FailAlways(sim::host::ids::kPartMember, E_FAIL);
         return d;
       },
       0, 0, 0, -1},
      {"assembly factory",
       [&] {
         Document* d = New(DocumentType::kAssembly);
         MakeGroupFactory(d);
         return d;
       },
       0, -1, 1, 1},
      {"assembly member",
       [&] {
         Document* d = New(DocumentType::kAssembly);
         // Assembly families know a single member kind here, 2. There is no row with kind 3 for
         // the varigroup manager.
         sim::host::MakeFamilyMember(d, MakeGroupFactory(New(DocumentType::kAssembly)), 0);
         return d;
       },
       0, -1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* document = c.make();
    // No row expects 99, so a first Classify that returned without writing the kind would be
    // noticed.
    int kind = 99;
    EXPECT_EQ(theVaripieceManager.Classify(document, kind), c.varipiece);
    EXPECT_EQ(kind, c.varipieceKind);
    EXPECT_EQ(theVarigroupManager.Classify(document, kind), c.varigroup);
    EXPECT_EQ(kind, c.varigroupKind);
    // The yes/no questions must agree with Classify, so their answers are derived from the row. A
    // standard member (1, kind 2) gives IsFactory 0 and IsMember 1; the member with the unreadable
    // object (0, kind 0) gives 0 for both.
    EXPECT_EQ(theVaripieceManager.IsFactory(document), c.varipiece == 1 && c.varipieceKind == 1 ? 1 : 0);
    EXPECT_EQ(theVaripieceManager.IsMember(document), c.varipiece == 1 && c.varipieceKind >= 2 ? 1 : 0);
    EXPECT_EQ(theVarigroupManager.IsFamilyFactory(document), c.varigroup == 1 && c.varigroupKind == 1 ? 1 : 0);
    EXPECT_EQ(theVarigroupManager.IsMember(document), c.varigroup == 1 && c.varigroupKind == 2 ? 1 : 0);
  }
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, AMemberKindIsCachedOnlyOnceTheMemberHasBeenSaved) {
  FamilyFactory* family = MakeFactory(New(DocumentType::kPart));
  // The two members differ in one respect: this one has no file yet, the other was opened from
  // one. Both are custom members of the same family, so any difference in the later answers comes
  // from the cache.
  Document* unsaved = New(DocumentType::kPart);
  Document* saved = Open(L"\\Parts\\M6X20.qpt");
  for (Document* member : {unsaved, saved}) sim::host::MakeFamilyMember(member, family, 0, true);
  int kind = 0;
  // This first round is what may fill the cache, while the host still answers.
  for (Document* member : {unsaved, saved}) EXPECT_EQ(theVaripieceManager.Classify(member, kind), 1);
  // The host stops answering the definition: only the cache still knows.
  for (Document* member : {unsaved, saved}) member->FailAlways(sim::host::ids::kPartComponentDefinition, E_FAIL);
  // An unsaved member is looked up in the host anew, so its classification fails together with the
  // definition.
  EXPECT_EQ(theVaripieceManager.Classify(unsaved, kind), 0);
  EXPECT_EQ(theVaripieceManager.Classify(saved, kind), 1);
  EXPECT_EQ(kind, 3);
  theDocumentInfoMap.RemoveAll();
}

// --- Link names and keys ----------------------------------------------------

TEST_F(FamilyTest, LinkNamesWriteTheMemberFolderOrTheDataPathAsTheirMacros) {
  // Folder and configuration come first, because the Init in the loop reads them.
  const std::wstring folder = ConfigureMemberFolder(L"VARIPIECE");
  // linkName is what ToLinkName makes of the path, dataPathLinkName what ToDataPathLinkName makes
  // of it. With withFolder false, the row runs as if no member folder were configured.
  struct Case {
    const char* name;
    std::wstring path;
    bool withFolder;
    std::wstring linkName;
    std::wstring dataPathLinkName;
  };
  // The test's folder is known only at run time, so the expected text for a path written out in
  // full is built from it.
  CString upperFolder(folder.c_str());
  upperFolder.MakeUpper();
  const std::wstring upper(static_cast<const wchar_t*>(upperFolder));
  // The member folder takes precedence in ToLinkName: while one is set, a path below the data path
  // is written out in full. Without one, C:\Vault\Data\Screw\m6x20.qpt becomes
  // $$(DATPATH:|-)\SCREW\M6X20.QPT. ToDataPathLinkName pays no attention to the member folder and
  // writes $$(DATPATH)\SCREW\M6X20.QPT in both cases. A path outside both folders is merely put in
  // capitals.
  const std::vector<Case> cases = {
      {"below the member folder", folder + L"\\Screw\\m6x20.qpt", true, L"##(INI:VARIPIECE:PATH0)\\SCREW\\M6X20.QPT",
       upper + L"\\SCREW\\M6X20.QPT"},
      {"below the data path", L"C:\\Vault\\Data\\Screw\\m6x20.qpt", true, L"C:\\VAULT\\DATA\\SCREW\\M6X20.QPT",
       L"$$(DATPATH)\\SCREW\\M6X20.QPT"},
      {"no folder: below the data path", L"C:\\Vault\\Data\\Screw\\m6x20.qpt", false,
       L"$$(DATPATH:|-)\\SCREW\\M6X20.QPT", L"$$(DATPATH)\\SCREW\\M6X20.QPT"},
      {"outside both", L"D:\\Other\\m6x20.qpt", true, L"D:\\OTHER\\M6X20.QPT", L"D:\\OTHER\\M6X20.QPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the flag makes Init read the configuration again. The third row empties the member
    // folder, and without a fresh Init the fourth would run without one too.
    theVaripieceManager.m_bInitialized = 0;
    theVaripieceManager.Init();
    // Emptied after Init, which would otherwise fill it again from the configuration.
    if (!c.withFolder) theVaripieceManager.m_strMemberFolder.Empty();
    CString link(c.path.c_str());
    EXPECT_EQ(theVaripieceManager.ToLinkName(link), 0);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(link)), c.linkName);
    // ToLinkName rewrites its argument in place, so the second conversion starts from a new copy
    // of the path.
    CString dataPathLink(c.path.c_str());
    EXPECT_EQ(theVaripieceManager.ToDataPathLinkName(dataPathLink), 0);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(dataPathLink)), c.dataPathLinkName);
  }
}

TEST_F(FamilyTest, AConfiguredMemberFolderThatDoesNotExistCountsAsNone) {
  Configure(L"VARIGROUP", L"PATH0", Folder() + L"\\Missing");
  theVarigroupManager.Init();
  // The configuration counts as read although its folder was dropped. A missing folder is a valid
  // answer, unlike a missing client, after which the flag stays 0.
  EXPECT_EQ(theVarigroupManager.m_bInitialized, 1);
  EXPECT_TRUE(theVarigroupManager.m_strMemberFolder.IsEmpty());
}

TEST_F(FamilyTest, AStandardMembersKeyIsFoundByItsLinkNameThenByItsDataPathForm) {
  client_.Core().EditModel([&](sim::pdm::PdmModel& model) {
    // The record carries just the $$(DATPATH) form. ToLinkName yields either the full path or the
    // $$(DATPATH:|-) form for this file, and neither equals it, so the key can be found only if
    // the lookup goes on to the second form.
    model.PutDocument(L"6001").fields[L"FILE_LINKNAME"] = L"$$(DATPATH)\\SCREW\\M8X30.QPT";
  });
  Document* member = Open(L"\\Work\\M8X30.qpt");
  // The document was opened below the test's folder; the host is now made to report a path below
  // the data path, where no file has to exist.
  member->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(L"C:\\Vault\\Data\\Screw\\M8X30.qpt"));
  CString key;
  EXPECT_EQ(std::wstring(theVaripieceManager.GetDocumentKey(key, member)), L"6001");
  EXPECT_EQ(std::wstring(theVaripieceManager.GetKeyFromPath(key, L"C:\\Vault\\Data\\Screw\\M8X30.qpt")), L"6001");
  // key still holds 6001 from the calls above, so the empty result shows that a missing document
  // does not hand on the key of an earlier one.
  EXPECT_TRUE(theVaripieceManager.GetDocumentKey(key, nullptr).IsEmpty());
  theDocumentInfoMap.RemoveAll();
}

// --- The configuration ------------------------------------------------------

TEST_F(FamilyTest, ConfigurationReadWithoutAClientIsReadAgainOnceOneAnswers) {
  // The configured 0 differs from the 1 that m_nVaripieceMode holds when nothing could be read.
  // This tells a value that was read from one that was merely assumed.
  Configure(L"Corvael", L"VaripieceMode", L"0");
  Configure(L"VARIGROUPMEMBER", L"UseFilenameForDesc", L"0");
  theKestranaApp.ReleaseCallback();
  theVaripieceManager.Init();
  theVarigroupManager.Init();
  // The flag stays 0 when no client answers. Were it set, the second Init would have no reason to
  // read again and the manager would keep its assumed values.
  EXPECT_EQ(theVaripieceManager.m_bInitialized, 0);
  EXPECT_EQ(theVaripieceManager.m_nVaripieceMode, 1);
  EXPECT_EQ(theVarigroupManager.m_bInitialized, 0);

  // An ASSERT, because everything below needs the client back.
  ASSERT_TRUE(pdmtest::Connect(client_, theKestranaApp));
  theVaripieceManager.Init();
  theVarigroupManager.Init();
  EXPECT_EQ(theVaripieceManager.m_bInitialized, 1);
  EXPECT_EQ(theVaripieceManager.m_nVaripieceMode, 0);
  EXPECT_EQ(theVarigroupManager.m_bUseFilenameForDesc, 0);
}

// --- Registration -------------------------------------------------------------

TEST_F(FamilyTest, AStandardMemberFromAnotherFolderIsSavedAtItsStandardPlaceWhileTheManagerIsBusy) {
  ConfigureMemberFolder(L"VARIPIECE");
  // The standard place follows from the factory's file: \Parts\Screw.qpt gives the folder
  // \Parts\Screw and with row 0 the file \Parts\Screw\M6X20.qpt. It lies outside the configured
  // \Families, so the link name expected below is the full path in capitals and not a macro.
  Document* factory = Open(L"\\Parts\\Screw.qpt");
  // With a record for the factory, no registration of the factory comes first, and the expected
  // protocol steps are the member's alone.
  Key(factory, L"5001", L"VARIPIECE");
  FamilyFactory* family = MakeFactory(factory);
  Document* member = Open(L"\\Temp\\M6X20.qpt");
  sim::host::MakeFamilyMember(member, family, 0);
  Document* assembly = Open(L"\\Work\\Bench.qam");
  // The assembly is the parent whose placement has to move from the file in \Temp to the one at
  // the standard place.
  assembly->AddOccurrence(member);
  AdviseRecorder();
  Requests();

  CString fileName;
  // The second argument is the kind as Classify reports it, 2 for a standard member. The last one
  // allows a factory without record to be registered first. A result of 2 means registered; 1, in
  // the tests below, that the member was not taken over.
  const int result = theVaripieceManager.CreatePDMDocuments(member, 2, &fileName, assembly, 1);

  const std::wstring standardPlace = Folder() + L"\\Parts\\Screw\\M6X20.qpt";
  EXPECT_EQ(result, 2);
  EXPECT_EQ(std::wstring(fileName), standardPlace);
  EXPECT_EQ(Placed(assembly), Lines{standardPlace});
  // The document from \Temp has been replaced by the file at the standard place and must not stay
  // open beside it.
  EXPECT_TRUE(member->IsClosed());
  EXPECT_TRUE(std::filesystem::exists(sim::host::HostFilePath(standardPlace)));
  // The host's save events of the registration's own saves all came while
  // the manager was busy, and it is not busy any more.
  ASSERT_FALSE(recorder_->busy.empty());
  for (int busy : recorder_->busy) EXPECT_EQ(busy, 1);
  EXPECT_EQ(theVaripieceManager.m_bBusy, 0);
  // The order of the steps is part of the expectation: the type first, then the fields one by one.
  // SHORT_DESC is the file name without its extension, M6X20, not the row's text "Screw M6x20".
  const Lines expected = {L"Call \"StartNewModal\" \"VARIPIECESTD\" \"\" -> 0",
                          L"Call \"SetNewModal\" \"FILE_TYPE=VARIPIECESTD\" \"\" -> 0",
                          L"Call \"SetNewModal\" \"Symbol:UpdatePropsInApp=TRUE\" \"\" -> 0",
                          L"Call \"SetNewModal\" \"\"SHORT_DESC=M6X20\"\" \"\" -> 0",
                          L"Call \"SetNewModal\" \"\"FILE_LINKNAME=" + Upper(standardPlace) + L"\"\" \"\" -> 0"};
  EXPECT_EQ(ProtocolSteps(), expected);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, AMembersFactoryWithoutRecordIsRegisteredFirstAndAMemberInPlaceIsKeyedByItsLinkName) {
  // The member lies where the factory's registered file wants it.
  ConfigureMemberFolder(L"VARIPIECE", L"\\Pdm");
  // No record is made for this factory. Registering it gives it the first VARIPIECE name,
  // \Pdm\F1.qpt, from which the member's standard place becomes \Pdm\F1\M6X20.qpt, exactly where
  // the member is opened below.
  Document* factory = Open(L"\\Families\\Screw.qpt");
  FamilyFactory* family = MakeFactory(factory);
  Document* member = Open(L"\\Pdm\\F1\\M6X20.qpt");
  sim::host::MakeFamilyMember(member, family, 0);
  Requests();

  CString fileName;
  // No parent is passed, and the result is still 2: a member already in place needs no swap, so
  // there is no placement to change.
  EXPECT_EQ(theVaripieceManager.CreatePDMDocuments(member, 2, &fileName, nullptr, 1), 2);

  // The factory's record came first, learnt where the factory came from,
  // and the member took the factory's registered file.
  const sim::pdm::Record* factoryRecord = RecordOf(Folder() + L"\\Pdm\\F1.qpt");
  ASSERT_NE(factoryRecord, nullptr);
  // value_or turns a missing field into an empty text, so that the comparison fails with a
  // readable message.
  EXPECT_EQ(factoryRecord->Field(L"FILE_ORIG_NAME").value_or(L""), Folder() + L"\\Families\\Screw.qpt");
  EXPECT_TRUE(factory->IsClosed());
  // The member lies at its standard place: not copied, keyed by the link
  // name its record was made with.
  const sim::pdm::Record* memberRecord = RecordOf(Folder() + L"\\Pdm\\S1.qpt");
  ASSERT_NE(memberRecord, nullptr);
  // Here the configured member folder is \Pdm, so \Pdm\F1\M6X20.qpt is shortened to the macro
  // followed by \F1\M6X20.QPT.
  EXPECT_EQ(memberRecord->Field(L"FILE_LINKNAME").value_or(L""), L"##(INI:VARIPIECE:PATH0)\\F1\\M6X20.QPT");
  EXPECT_FALSE(member->IsClosed());
  // The file name is filled when the member gets another file. Here it kept its own, so the name
  // stays empty.
  EXPECT_TRUE(fileName.IsEmpty());
  // The record is filed under \Pdm\S1.qpt while the document lies at \Pdm\F1\M6X20.qpt, so the two
  // paths do not lead to each other. The key has to be noted in the map for the open document.
  EXPECT_EQ(std::wstring(theDocumentInfoMap[member].GetKey()), memberRecord->key);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, ACustomMemberTakesThePdmsFileInItsParentAndItsReferencesAreRegistered) {
  Document* factory = Open(L"\\Parts\\Screw.qpt");
  Key(factory, L"5001", L"VARIPIECE");
  // A new part without a file of its own. Unlike a standard member it has no standard place; it
  // takes the path the PDM names for its type, \Pdm\U1.qpt.
  Document* member = New(DocumentType::kPart);
  sim::host::MakeFamilyMember(member, MakeFactory(factory), 1, true);
  Document* assembly = Open(L"\\Work\\Bench.qam");
  assembly->AddOccurrence(member);
  AdviseRecorder();

  CString fileName;
  // Kind 3 is the custom member, and the assembly is the parent in which its placement is swapped.
  EXPECT_EQ(theVaripieceManager.CreatePDMDocuments(member, 3, &fileName, assembly, 1), 2);

  const std::wstring registered = Folder() + L"\\Pdm\\U1.qpt";
  EXPECT_EQ(std::wstring(fileName), registered);
  EXPECT_EQ(Placed(assembly), Lines{registered});
  EXPECT_NE(RecordOf(registered), nullptr);
  EXPECT_TRUE(member->IsClosed());
  for (int busy : recorder_->busy) EXPECT_EQ(busy, 1);
  EXPECT_EQ(theVaripieceManager.m_bBusy, 0);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, TheHandOverOfAnAssemblyRegistersAFactoryWithItsStandardAndCustomMembers) {
  Document* assembly = Open(L"\\Work\\Bench.qam");
  // The assembly has its record already, so the new records checked below are those of the factory
  // and its two members.
  Key(assembly, L"5200", L"QAM");
  Document* factory = Open(L"\\Parts\\Screw.qpt");
  FamilyFactory* family = MakeFactory(factory);
  Document* standard = Open(L"\\Temp\\M6X20.qpt");
  sim::host::MakeFamilyMember(standard, family, 0);
  Document* custom = New(DocumentType::kPart);
  sim::host::MakeFamilyMember(custom, family, 1, true);
  // The assembly places the members; they bring their factory along.
  for (Document* component : {standard, custom}) assembly->AddOccurrence(component);
  AdviseRecorder();

  // TransferComponents takes the address of a list of dispatch pointers; a single assembly is a
  // list of one.
  IDispatch* top = assembly;
  int count = 0;
  ULONGLONG withoutKey = 0;
  EXPECT_EQ(theComponentManager.TransferComponents(&top, count, withoutKey), S_OK);

  // Every family document has its record, and the assembly places the
  // registered files: the standard member at its standard place beside the
  // registered factory, and the custom member's.
  const std::wstring registeredFactory = Folder() + L"\\Pdm\\F1.qpt";
  EXPECT_NE(RecordOf(registeredFactory), nullptr);
  EXPECT_NE(RecordOf(Folder() + L"\\Pdm\\S1.qpt"), nullptr);
  EXPECT_NE(RecordOf(Folder() + L"\\Pdm\\U1.qpt"), nullptr);
  Lines placed = Placed(assembly);
  // Sorted so that the test does not depend on the order in which the two placements are swapped.
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, (Lines{Folder() + L"\\Pdm\\F1\\M6X20.qpt", Folder() + L"\\Pdm\\U1.qpt"}));
  for (int busy : recorder_->busy) EXPECT_EQ(busy, 1);
  EXPECT_EQ(theVaripieceManager.m_bBusy, 0);
  EXPECT_EQ(theVaripieceManager.m_bShowMemberNotice, 0);
  // The whole hand-over runs without a message box.
  EXPECT_TRUE(boxes_.Shown().empty());
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, AMemberWithoutParentLeavesItsRecordStandingAndTheLogNamesIt) {
  Document* factory = Open(L"\\Parts\\Screw.qpt");
  Key(factory, L"5001", L"VARIPIECE");
  Document* member = New(DocumentType::kPart);
  sim::host::MakeFamilyMember(member, MakeFactory(factory), 1, true);

  CString fileName;
  // The record is made before the missing parent matters, so the call returns 1 although U1 exists
  // in the PDM. Nothing places the new file, the member stays open under its old state and no file
  // name is reported. The log entry with the registered path is the way to find the record left
  // behind.
  EXPECT_EQ(theVaripieceManager.CreatePDMDocuments(member, 3, &fileName, nullptr, 1), 1);

  const std::wstring registered = Folder() + L"\\Pdm\\U1.qpt";
  EXPECT_NE(RecordOf(registered), nullptr);
  EXPECT_TRUE(fileName.IsEmpty());
  EXPECT_FALSE(member->IsClosed());
  EXPECT_EQ(theVaripieceManager.m_bBusy, 0);
  // On failure the whole log is printed, which shows whether the entry is missing or worded
  // differently.
  EXPECT_TRUE(LoggedError(registered)) << testing::PrintToString(log_.Read());
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, AFactoryPathEntersTheOriginChangeAsAPath) {
  // The apostrophe in the folder name is the point of this test: the request puts the field change
  // in single quotes, and an apostrophe inside must be doubled there or it would end the text
  // early.
  Document* factory = Open(L"\\O'Brien\\Screw.qpt");
  MakeFactory(factory);
  Document* assembly = Open(L"\\Work\\Bench.qam");
  assembly->AddOccurrence(factory);
  Requests();

  // The document is the factory itself, kind 1. The file name is optional, and nullptr leaves it
  // out.
  EXPECT_EQ(theVaripieceManager.CreatePDMDocuments(factory, 1, nullptr, assembly, 1), 2);

  const Lines changes = RequestsHolding(L"FILE_ORIG_NAME");
  // An ASSERT, since the next check reads changes[0].
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NE(changes[0].find(L"'FILE_ORIG_NAME=" + Folder() + L"\\O''Brien\\Screw.qpt'"), std::wstring::npos)
      << changes[0];
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, AnOriginPathThatCannotBeAPathIsNotSent) {
  Requests();
  // A double quote cannot be part of a Windows file name, so the value is refused with -1 before
  // any request leaves, and the reason goes to the log.
  EXPECT_EQ(theKestranaApp.ChangePathField(L"1001", L"FILE_ORIG_NAME", L"C:\\Parts\\Sc\"rew.qpt"), -1);
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(LoggedError(L"a file path holds a double quote"));
}

TEST_F(FamilyTest, MembersThatAreNotRegistered) {
  // registerFactory is the last argument of CreatePDMDocuments. An answer of nullopt leaves the
  // PDM's dialog unscripted, and asksThePdm says whether the new-document protocol may be started
  // at all.
  struct Case {
    const char* name;
    int registerFactory;
    std::optional<const wchar_t*> answer;  // to the PDM's dialog
    bool asksThePdm;
  };
  const std::vector<Case> cases = {
      {"factory without record, registered by the save step", 0, std::nullopt, false},
      {"the designer cancels the member's dialog", 1, L"!", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* factory = Open(L"\\Parts\\Screw.qpt");
    // The first row leaves the factory without a record and does not allow registering it, so the
    // member cannot go on. The second has a record, so the run gets as far as the member's own
    // dialog.
    if (c.registerFactory != 0) Key(factory, L"5001", L"VARIPIECE");
    Document* member = New(DocumentType::kPart);
    sim::host::MakeFamilyMember(member, MakeFactory(factory), 0, true);
    if (c.answer)
      client_.Core().EditModel([&](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"ConfirmNewModal", *c.answer); });
    // Also drops what the previous row sent, so that the protocol steps below belong to this row.
    Requests();
    CString fileName;
    // Both rows return 1, so the return value does not tell them apart; the protocol steps do. In
    // neither case is a file reported or the member closed.
    EXPECT_EQ(theVaripieceManager.CreatePDMDocuments(member, 3, &fileName, nullptr, c.registerFactory), 1);
    EXPECT_EQ(!ProtocolSteps().empty(), c.asksThePdm);
    EXPECT_TRUE(fileName.IsEmpty());
    EXPECT_FALSE(member->IsClosed());
    EXPECT_TRUE(boxes_.Shown().empty());
    theDocumentInfoMap.RemoveAll();
  }
}

TEST_F(FamilyTest, AVarigroupMemberIsGeneratedAtItsStandardPlaceAndItsNewDocumentHoldsTheKey) {
  ConfigureMemberFolder(L"VARIGROUP");
  Document* factory = Open(L"\\Groups\\Gearbox.qam");
  Key(factory, L"5101", L"VARIGROUP");
  Document* member = Open(L"\\Temp\\GB1.qam");
  sim::host::MakeFamilyMember(member, MakeGroupFactory(factory), 0);
  Document* assembly = Open(L"\\Work\\Plant.qam");
  assembly->AddOccurrence(member);
  const std::wstring standardPlace = Folder() + L"\\Groups\\Gearbox\\GB1.qam";
  // The PDM keeps the member's record under the link name it was sent.
  Requests();

  CString fileName;
  // Unlike the varipiece manager's call, this one has no argument for registering the factory.
  EXPECT_EQ(theVarigroupManager.CreatePDMDocuments(member, 2, &fileName, assembly), 2);

  EXPECT_EQ(std::wstring(fileName), standardPlace);
  ASSERT_EQ(Placed(assembly), Lines{standardPlace});
  const Lines journal = host_.App().Journal().Lines();
  // The journal shows that the host generated the member at its standard place, rather than a file
  // being copied from \Temp.
  EXPECT_NE(std::find(journal.begin(), journal.end(), L"generated " + standardPlace), journal.end());
  const Lines fields = ProtocolSteps();
  // The description comes from the factory row, "Gearbox one", and not from the file name GB1.
  EXPECT_NE(std::find(fields.begin(), fields.end(), L"Call \"SetNewModal\" \"\"SHORT_DESC=Gearbox one\"\" \"\" -> 0"),
            fields.end())
      << testing::PrintToString(fields);
  // The record's path follows the VARIGROUPMEMBER pattern, \Pdm\M1.qam, while the generated
  // document lies at GB1.qam.
  const sim::pdm::Record* record = RecordOf(Folder() + L"\\Pdm\\M1.qam");
  ASSERT_NE(record, nullptr);
  Document* generated = OpenDocumentOf(standardPlace);
  ASSERT_NE(generated, nullptr);
  // Generating yields another document than the one that was registered. The key must be noted for
  // the new one, since its path does not lead to the record.
  EXPECT_EQ(std::wstring(theDocumentInfoMap[generated].GetKey()), record->key);
  const auto old = theDocumentInfoMap.find(member);
  // The old document may have lost its entry or just its key; either will do. If it kept the key,
  // two documents would stand for one record.
  EXPECT_TRUE(old == theDocumentInfoMap.end() || old->second.m_Info.GetKey().IsEmpty());
  EXPECT_TRUE(member->IsClosed());
  EXPECT_EQ(theVarigroupManager.m_bBusy, 0);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
}

// --- Smaller services -------------------------------------------------------

TEST_F(FamilyTest, TheMemberFolderOfAVarigroupFactory) {
  Document* factory = Open(L"\\Groups\\Gearbox.qam");
  FamilyFactory* family = MakeGroupFactory(factory);
  // Set without a closing backslash, so that the two calls below show what the last argument does:
  // 1 appends one, 0 leaves the folder as it is.
  family->SetMemberFolder(L"D:\\DATA\\GEARBOX");
  CString folder;
  EXPECT_EQ(std::wstring(theVarigroupManager.GetMemberFolder(folder, factory, 1)), L"D:\\DATA\\GEARBOX\\");
  EXPECT_EQ(std::wstring(theVarigroupManager.GetMemberFolder(folder, factory, 0)), L"D:\\DATA\\GEARBOX");
  // An assembly that is no factory, like a missing document, yields an empty folder. folder still
  // holds the path of the earlier call, so nothing of it may come through.
  EXPECT_TRUE(theVarigroupManager.GetMemberFolder(folder, New(DocumentType::kAssembly), 1).IsEmpty());
  EXPECT_TRUE(theVarigroupManager.GetMemberFolder(folder, nullptr, 1).IsEmpty());
  CString partNumber;
  EXPECT_EQ(std::wstring(theVarigroupManager.GetFactoryPartNumber(partNumber, factory)), L"GB-100");
  // The document is a factory and not a member, so there is nothing to generate and the call
  // fails.
  EXPECT_EQ(theVarigroupManager.GenerateMember(factory), E_FAIL);
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, AMemberMayBeSavedWhileItsFactoryHasNoRecordOrIsAVaripieceInThePdm) {
  struct Case {
    const char* name;
    const wchar_t* factoryType;  // nullptr: no record
    bool answer;
  };
  const std::vector<Case> cases = {
      {"no record", nullptr, true}, {"a Varipiece", L"VARIPIECE", true}, {"a plain part", L"QPT", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own path, Screw1 to Screw3, and with it its own key (5102 and 5103; the
    // first row has none). A record from an earlier row is therefore not found for a later
    // factory.
    Document* factory = Open(L"\\Parts\\Screw" + std::to_wstring(++n) + L".qpt");
    if (c.factoryType != nullptr) Key(factory, (L"510" + std::to_wstring(n)).c_str(), c.factoryType);
    Document* member = New(DocumentType::kPart);
    sim::host::MakeFamilyMember(member, MakeFactory(factory), 0);
    // The question is asked about the member but answered from its factory's record. Just a record
    // of another type, QPT here, gives false; a missing record does not stand in the way of
    // saving.
    EXPECT_EQ(theVaripieceManager.IsFactoryVaripieceInPDM(member), c.answer);
  }
  theDocumentInfoMap.RemoveAll();
}

TEST_F(FamilyTest, APropertyIsWrittenOnlyForAKeyedDocumentAndOnlyWhenItChanges) {
  Document* part = Open(L"\\Parts\\Screw.qpt");
  part->Properties().AddSet(L"Design Tracking Properties")->AddProperty(L"Part Number", CComVariant(L"DIN-912"));
  // No record exists for the part yet, so the write is refused. The later calls succeed on the
  // same document, so this failure must not be remembered as "no key".
  EXPECT_EQ(theVaripieceManager.UpdatePropertie(part, L"Design Tracking Properties", L"Part Number", L"X"), E_FAIL);
  EXPECT_EQ(theVaripieceManager.UpdatePropertie(nullptr, L"Design Tracking Properties", L"Part Number", L"X"), E_FAIL);
  EXPECT_EQ(theVaripieceManager.UpdatePropertie(part, L"", L"Part Number", L"X"), E_FAIL);

  Key(part, L"5001", L"VARIPIECE");
  // Relies on PutDocument returning the record that Key has just made, with its path still set,
  // and adds the rights the write needs to it.
  client_.Core().EditModel([](sim::pdm::PdmModel& m) { m.PutDocument(L"5001").fields[L"DynamicRights"] = L"W"; });
  sim::host::PropertySet* set = part->Properties().FindSet(L"Design Tracking Properties");
  auto* property = static_cast<sim::host::DocumentProperty*>(set->Find(L"Part Number"));
  ASSERT_NE(property, nullptr);
  // The value it holds already: read once, not written.
  EXPECT_EQ(theVaripieceManager.UpdatePropertie(part, L"Design Tracking Properties", L"Part Number", L"DIN-912"), S_OK);
  // Reads and writes both count as calls. A count of 1 is the read for the comparison; a write of
  // the unchanged value would make it 2.
  EXPECT_EQ(property->CallCountForTesting(sim::host::ids::kPropertyValue), 1);
  EXPECT_EQ(theVaripieceManager.UpdatePropertie(part, L"Design Tracking Properties", L"Part Number", L"DIN-933"), S_OK);
  EXPECT_EQ(property->Property(sim::host::ids::kPropertyValue).Text(), L"DIN-933");
  // Part and property set are valid and the document is keyed, so this failure comes from the
  // missing property alone.
  EXPECT_EQ(theVaripieceManager.UpdatePropertie(part, L"Design Tracking Properties", L"Missing", L"X"), E_FAIL);
  theDocumentInfoMap.RemoveAll();
}

// --- The member button of the host's next dialog ---------------------------

class MemberButtonTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The script answers the host's dialogs in place of a user. It is removed before the base
    // tears down, and so before dialogs_ itself is destroyed.
    sim::host::InstallDialogScript(dialogs_);
  }
  void TearDown() override {
    sim::host::RemoveDialogScript();
    FamilyTest::TearDown();
  }
  // Holds the queued answers and a record of the dialogs shown, which accumulates over a test.
  sim::host::DialogScript dialogs_;
};

TEST_F(MemberButtonTest, TheInsertModePressesTheMemberButtonOnceAndTheHookGoes) {
  Document* factory = Open(L"\\Parts\\Screw.qpt");
  FamilyFactory* family = MakeFactory(factory);
  Document* assembly = Open(L"\\Work\\Bench.qam");

  // The hook must be in place before the host opens its dialog, since it acts on the next one to
  // appear.
  EXPECT_EQ(theVaripieceManager.SetInsertMode(L"Screw M6x20"), S_OK);
  EXPECT_NE(g_hPressButtonHook, nullptr);
  EXPECT_EQ(std::wstring(theVaripieceManager.GetInsertMode()), L"Screw M6x20");
  Document* member = nullptr;
  // No answer has been queued, so what ends the member dialog is the button pressed by the hook.
  // That press turns row 0 into a custom member, hence the kind 3 below.
  EXPECT_EQ(sim::host::PlaceVaripieceMember(host_, assembly, family, 0, &member), S_OK);

  const Lines journal = host_.App().Journal().Lines();
  EXPECT_NE(std::find(journal.begin(), journal.end(), L"member dialog: custom member"), journal.end());
  int kind = 0;
  EXPECT_EQ(theVaripieceManager.Classify(member, kind), 1);
  EXPECT_EQ(kind, 3);
  // The pressed dialog is gone, and the hook with it.
  EXPECT_EQ(g_hPressButtonHook, nullptr);
  EXPECT_EQ(g_bButtonPressed, 0u);

  // The next placement is the designer's own again.
  dialogs_.QueueAnswer({sim::host::DialogAction::Click(IDOK)});
  // With the hook gone, the queued click on OK decides, and row 1 is placed as a standard member,
  // kind 2.
  EXPECT_EQ(sim::host::PlaceVaripieceMember(host_, assembly, family, 1, &member), S_OK);
  const Lines after = host_.App().Journal().Lines();
  EXPECT_NE(std::find(after.begin(), after.end(), L"member dialog: standard member"), after.end());
  EXPECT_EQ(theVaripieceManager.Classify(member, kind), 1);
  EXPECT_EQ(kind, 2);
  theDocumentInfoMap.RemoveAll();
}

TEST_F(MemberButtonTest, ADialogWithoutTheMemberButtonEndsTheHookAndNothingIsPressed) {
  EXPECT_EQ(theVaripieceManager.SetInsertMode(L"Screw M6x20"), S_OK);
  dialogs_.QueueAnswer({sim::host::DialogAction::Click(IDOK)});
  // The dialog has OK and Cancel but no member button. The result IDOK comes from the queued
  // answer, and the hook ends with this dialog instead of waiting for a later one that it was not
  // meant for.
  EXPECT_EQ(sim::host::RunHostDialog(host_.App().MainWindow(), L"Other", {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}}), IDOK);
  EXPECT_EQ(g_hPressButtonHook, nullptr);
  EXPECT_EQ(g_bButtonPressed, 0u);
}

TEST_F(MemberButtonTest, TheMemberNoticeShowsOnlyWhileAskedForAndNoSilencesIt) {
  // showNotice is the flag before the call and showNoticeAfter the one expected after it; shown
  // counts the dialogs the call itself brought up.
  struct Case {
    const char* name;
    int showNotice;
    std::vector<sim::host::DialogAction> answer;
    std::size_t shown;
    int showNoticeAfter;
  };
  // Pressing No clears the flag, so later members are registered without the notice. Closing the
  // box with Escape counts as its first button and leaves the flag at 1.
  const std::vector<Case> cases = {
      {"not asked for", 0, {}, 0, 0},
      {"No", 1, {sim::host::DialogAction::Click(IDC_MSGBOX_BUTTON3)}, 1, 0},
      {"closed: the first button", 1, {sim::host::DialogAction::Escape()}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* factory = New(DocumentType::kPart);
    Document* member = New(DocumentType::kPart);
    sim::host::MakeFamilyMember(member, MakeFactory(factory), 0);
    // The designer cancels the factory's PDM dialog.
    client_.Core().EditModel([](sim::pdm::PdmModel& m) { m.Dialogs().ScriptAnswer(L"ConfirmNewModal", L"!"); });
    // The first row expects no notice, so nothing is queued for it; an unused answer would be left
    // over for the next row.
    if (!c.answer.empty()) dialogs_.QueueAnswer(c.answer);
    // Shown() keeps the dialogs of the earlier rows, so the count is taken as a difference.
    const std::size_t before = dialogs_.Shown().size();
    theVaripieceManager.m_bShowMemberNotice = c.showNotice;
    // The cancelled factory leaves the member unregistered, hence 1 in each row. Neither a file
    // name nor a parent is passed, as the notice depends on neither.
    EXPECT_EQ(theVaripieceManager.CreatePDMDocuments(member, 2, nullptr, nullptr, 1), 1);
    EXPECT_EQ(dialogs_.Shown().size() - before, c.shown);
    EXPECT_EQ(theVaripieceManager.m_bShowMemberNotice, c.showNoticeAfter);
    theDocumentInfoMap.RemoveAll();
  }
}

TEST_F(MemberButtonTest, ASecondInsertModeReplacesTheHookInPlace) {
  EXPECT_EQ(theVaripieceManager.SetInsertMode(L"first"), S_OK);
  // Kept because the global handle is overwritten by the second call. No dialog opens in between,
  // so the first hook is still waiting when it is replaced.
  const HHOOK first = g_hPressButtonHook;
  EXPECT_EQ(theVaripieceManager.SetInsertMode(L"second"), S_OK);
  EXPECT_NE(g_hPressButtonHook, nullptr);
  // The first hook is gone: removing it again fails.
  EXPECT_FALSE(UnhookWindowsHookEx(first));
}

TEST_F(MemberButtonTest, AHookStillWaitingGoesWithTheManager) {
  {
    // A manager of its own in an inner block, so that its destructor runs before the check. The
    // hook handle is global and not part of the manager, which is why it can still be read after
    // the manager is gone.
    CVaripieceManager manager;
    EXPECT_EQ(manager.SetInsertMode(L"mode"), S_OK);
  }
  EXPECT_EQ(g_hPressButtonHook, nullptr);
}

}  // namespace
