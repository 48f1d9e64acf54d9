// Display names: a document's name from its file, the occurrences' names
// from the PDM's browser name with one request per placed document, the
// renumbering when a sibling has the name, and a designer's refusal.
#include "property_passes_support.h"

#include "core/kernel/Settings.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "sim/host/attributes.h"
#include "sim/host/event_source.h"

namespace {

using namespace propertytest;
using sim::host::Occurrence;
using sim::host::Variant;

// The value is positive, so SUCCEEDED is true for it. Code that has to notice a refusal must
// compare with it exactly, and a FAILED check is not enough.
constexpr HRESULT kRefused = 1223;

// The fixture sets up an assembly and a part named Bolt, with a listener for the host's file
// access events, through which a refused change is reported. Tests build the occurrences first,
// then call KeyAll, and only then start a pass of the property manager.
class DisplayNameTest : public PropertyPassTest {
 protected:
  // These entries stand in for the PDM's answers. The pattern PN-100 for QPT files gives
  // occurrence names such as PN-100-Bolt:1, and the configuration entry gives virtual components
  // the name Washer.
  std::wstring Extra() const override {
    return L"[document 3001]\nFILE_TYPE = QAM\nDynamicRights = W\nStaticRights = L\n\n"
           L"[document 3002]\nFILE_TYPE = QPT\nDynamicRights = W\n\n"
           L"[document type QPT]\nBROWSERNAMEPATTERN = PN-100\n\n"
           L"[configuration CRV_COMMON]\nBrowserNameForVirtualComponent = Washer\n\n"
           L"[part 7001]\nIDENT = V-1\n\n[attributes]\nLockAllowed = 1\n\n[symbols]\nUSERID = designer\n";
  }
  void SetUp() override {
    PropertyPassTest::SetUp();
    assembly_ = New(DocumentType::kAssembly);
    bolt_ = New(DocumentType::kPart);
    bolt_->SetProperty(sim::host::ids::kDisplayName, Text(L"Bolt"));
    bolt_->SetProperty(sim::host::ids::kFullFileName, Text((Folder() + L"\\Bolt.qpt").c_str()));
    CComObject<CZELDFileAccessEvents>* sink = nullptr;
    ASSERT_EQ(CComObject<CZELDFileAccessEvents>::CreateInstance(&sink), S_OK);
    // The new sink has no reference yet. Storing it here gives it an owner before the connection
    // is made, so a failed assertion on the next line doesn't leak it.
    sink_ = sink;
    ASSERT_EQ(sink->DispEventAdvise(FileAccessEvents()), S_OK);
  }
  void TearDown() override {
    // The sink is disconnected before its last reference goes, so that the host is not left
    // calling into a destroyed object.
    EXPECT_EQ(static_cast<CComObject<CZELDFileAccessEvents>*>(sink_.p)->DispEventUnadvise(FileAccessEvents()), S_OK);
    sink_.Release();
    PropertyPassTest::TearDown();
  }
  IDispatch* FileAccessEvents() {
    return static_cast<sim::host::DispatchObject*>(&host_.App().Events(sim::host::HostEvents::kFileAccess));
  }
  // Keys the documents once the host's structure stands, and tracks them.
  void KeyAll() {
    Track(assembly_);
    Track(bolt_);
    Keyed(assembly_, L"3001");
    Keyed(bolt_, L"3002");
    Requests();
  }
  // The designer refuses the assembly's first change.
  void RefuseChanges() {
    GiveFile(assembly_, Folder() + L"\\Gearbox.qam");
    CSettings* settings = CSettings::GetInstance();
    settings->m_bReservationPromptArmed = 0;
    settings->m_bRespondMsgForReservation = 0;
    settings->m_bJobServerRunning = 0;
  }
  static void Name(Occurrence* occurrence, const wchar_t* name) {
    occurrence->SetProperty(sim::host::ids::kOccurrenceName, Text(name));
  }

  Document* assembly_ = nullptr;
  Document* bolt_ = nullptr;
  CComPtr<IUnknown> sink_;
};

TEST_F(DisplayNameTest, ThreeOccurrencesOfAPartAskThePdmOnceAndKeepTheirNumbers) {
  Occurrence* first = assembly_->AddOccurrence(bolt_);
  Occurrence* second = assembly_->AddOccurrence(bolt_);
  Occurrence* third = assembly_->AddOccurrence(bolt_);
  // The number 7 is out of sequence on purpose: a pass that counted occurrences would give 3,
  // while one that keeps the existing number gives 7.
  Name(third, L"Bolt:7");
  KeyAll();
  EXPECT_EQ(thePropertyManager.UpdateDisplayNames(assembly_, 0), S_OK);
  EXPECT_EQ(first->Name(), L"PN-100-Bolt:1");
  EXPECT_EQ(second->Name(), L"PN-100-Bolt:2");
  EXPECT_EQ(third->Name(), L"PN-100-Bolt:7");
  // All three occurrences show the same document, so its pattern is fetched once and reused. A
  // request for each occurrence would make large assemblies slow.
  EXPECT_EQ(RequestsHolding(L"BROWSERNAMEPATTERN").size(), 1u);
  // A second pass finds every name in place: nothing put.
  const int puts = first->NamePutsForTesting() + second->NamePutsForTesting() + third->NamePutsForTesting();
  EXPECT_EQ(thePropertyManager.UpdateDisplayNames(assembly_, 0), S_OK);
  EXPECT_EQ(first->NamePutsForTesting() + second->NamePutsForTesting() + third->NamePutsForTesting(), puts);
  const Lines logged = log_.Read();
  EXPECT_NE(std::find(logged.begin(), logged.end(),
                      L"PERFORMANCE START: Start update display names for ZELKEY: 3001 Recursive: FALSE"),
            logged.end());
}

TEST_F(DisplayNameTest, ANameASiblingHasIsRenumberedFromItsOwnNumber) {
  Document* other = New(DocumentType::kPart);
  Occurrence* bolt = assembly_->AddOccurrence(bolt_);
  // The occurrence's own number is 4, but the wanted name is taken at 4 and at 5, so the search
  // goes up from 4 and stops at 6. It does not start again at 1, although PN-100-Bolt:1 is free.
  Name(bolt, L"Bolt:4");
  Name(assembly_->AddOccurrence(other), L"PN-100-Bolt:4");
  Name(assembly_->AddOccurrence(other), L"PN-100-Bolt:5");
  KeyAll();
  EXPECT_EQ(thePropertyManager.UpdateOccurrenceDisplayName(bolt), S_OK);
  EXPECT_EQ(bolt->Name(), L"PN-100-Bolt:6");
}

// Every number is taken: the occurrence gets back the name it had, not
// the one the host gave it for the blank.
TEST_F(DisplayNameTest, ANameNeverAcceptedLeavesTheFormerName) {
  Document* other = New(DocumentType::kPart);
  Occurrence* bolt = assembly_->AddOccurrence(bolt_);
  Name(bolt, L"Old:1");
  // The siblings take numbers 1 to 510, more than the 500 tries made from the occurrence's own
  // number 1, so every attempt collides and the call has to fail.
  for (int n = 1; n <= 510; ++n) Name(assembly_->AddOccurrence(other), (L"PN-100-Bolt:" + std::to_wstring(n)).c_str());
  KeyAll();
  EXPECT_TRUE(FAILED(thePropertyManager.UpdateOccurrenceDisplayName(bolt)));
  EXPECT_EQ(bolt->Name(), L"Old:1");
}

TEST_F(DisplayNameTest, ARefusedNameStopsThePassWith1223AndIsNotAskedAgain) {
  Occurrence* first = assembly_->AddOccurrence(bolt_);
  Occurrence* second = assembly_->AddOccurrence(bolt_);
  // The virtual component is keyed as well, so a pass that went on after the refusal would have
  // further work to do and could ask again.
  sim::host::VirtualComponentDefinition* washer = assembly_->AddVirtualOccurrence(L"Washer")->VirtualComponent();
  sim::host::AttributeSetsOf(*washer)
      ->AddSet(L"ZELDKestrana")
      ->AddAttribute(L"ZELD_ZELKEY", 0, Variant::String(L"7001"));
  KeyAll();
  RefuseChanges();
  EXPECT_EQ(thePropertyManager.UpdateDisplayNames(assembly_, 0), kRefused);
  EXPECT_EQ(first->Name(), L"Bolt:1");
  EXPECT_EQ(second->Name(), L"Bolt:2");
  // The second occurrence's name property isn't touched at all, which shows that the pass stopped,
  // while an unchanged name could also come from a second refusal.
  EXPECT_EQ(second->CallCountForTesting(sim::host::ids::kOccurrenceName), 0);
  int asked = 0;
  // Lines that begin with OnFileWriteAccess are the write requests. Each comparison adds 1 or 0,
  // so the sum is how often the designer was asked.
  for (const std::wstring& line : host_.App().Journal().Lines()) asked += line.find(L"OnFileWriteAccess") == 0;
  EXPECT_EQ(asked, 1);
}

TEST_F(DisplayNameTest, AVirtualComponentTakesThePartDatabasesNameAndARefusalEndsIt) {
  Occurrence* washer = assembly_->AddVirtualOccurrence(L"Washer Old");
  sim::host::AttributeSetsOf(*washer->VirtualComponent())
      ->AddSet(L"ZELDKestrana")
      ->AddAttribute(L"ZELD_ZELKEY", 0, Variant::String(L"7001"));
  KeyAll();
  EXPECT_EQ(thePropertyManager.UpdateOccurrenceDisplayName(washer), S_OK);
  // The name changes from "Washer Old" to "Washer" and the number 1 is kept, as for ordinary
  // occurrences.
  EXPECT_EQ(washer->Name(), L"Washer:1");
  Name(washer, L"Other:3");
  RefuseChanges();
  // The refusal is remembered in this flag so that one pass doesn't ask twice. It is cleared here
  // so that the next call asks again and meets a refusal of its own.
  thePropertyManager.m_bWriteRefused = 0;
  // Refused once, the name is not tried again 500 times.
  const int before = washer->CallCountForTesting(sim::host::ids::kOccurrenceName);
  EXPECT_EQ(thePropertyManager.UpdateOccurrenceDisplayName(washer), kRefused);
  // The count is taken as a difference because the first rename already used the property. Two
  // calls are far fewer than one for each number tried, so the refusal ended the search.
  EXPECT_EQ(washer->CallCountForTesting(sim::host::ids::kOccurrenceName) - before, 2);
  EXPECT_EQ(washer->Name(), L"Other:3");
}

TEST_F(DisplayNameTest, TheDisplayNameFollowsTheFileWhereTheHostShowsTheExtension) {
  struct Row {
    const wchar_t* file;
    const wchar_t* shown;
    bool active;
    const wchar_t* after;
  };
  // A shown name equal to the file name without its extension is kept, as the host then hides
  // extensions. Other names become the full file name, even when only the case differs, as with
  // BOLT.QPT. The last row leaves "Old" alone because the document is active.
  const Row rows[] = {
      {L"C:\\Work\\Bolt.qpt", L"Bolt", false, L"Bolt"},
      {L"C:\\Work\\Bolt.qpt", L"Bolt.qpt", false, L"Bolt.qpt"},
      {L"C:\\Work\\Bolt.qpt", L"BOLT.QPT", false, L"Bolt.qpt"},
      {L"C:\\Work\\Bolt.qpt", L"Old", false, L"Bolt.qpt"},
      {L"C:\\Work\\Bolt.qpt", L"Old", true, L"Old"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.shown)));
    Document* document = New(DocumentType::kPart);
    document->SetProperty(sim::host::ids::kDisplayName, Text(row.shown));
    // Making another document takes the activity away from the one under test.
    if (!row.active) New(DocumentType::kPart);
    EXPECT_EQ(thePropertyManager.SetDisplayNameFromFile(document, row.file), S_OK);
    EXPECT_EQ(document->DisplayName(), row.after);
  }
}

// In the PDM client's non-edit mode the occurrences keep their names; the
// document's own display name still follows its file.
TEST_F(DisplayNameTest, NonEditModeKeepsTheOccurrenceNames) {
  Occurrence* bolt = assembly_->AddOccurrence(bolt_);
  assembly_->SetProperty(sim::host::ids::kFullFileName, Text(L"C:\\Work\\Gearbox.qam"));
  assembly_->SetProperty(sim::host::ids::kDisplayName, Text(L"Old"));
  assembly_->SetProperty(sim::host::ids::kEditState, Variant::Int(57));
  // The active document's display name is left alone, so a further document is made to let the
  // assembly's own name follow its file.
  New(DocumentType::kPart);
  KeyAll();
  // The call returns E_FAIL because the occurrences were skipped, although the assembly's display
  // name has been changed by then. A failure here doesn't mean that nothing was done.
  EXPECT_EQ(thePropertyManager.UpdateDisplayNames(assembly_, 0), E_FAIL);
  EXPECT_EQ(bolt->Name(), L"Bolt:1");
  EXPECT_EQ(assembly_->DisplayName(), L"Gearbox.qam");
}

}  // namespace
