// PDM values into host properties: the single writer and its comparison,
// the recursive pass over an assembly with what it references and its
// virtual components, each written once from its own sheet and key; a
// designer who refuses the first write through the host's write-access
// event, and the write-access handler itself.
#include "property_passes_support.h"

#include "core/kernel/Settings.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "sim/host/attributes.h"
#include "sim/host/event_source.h"

namespace {

using namespace propertytest;
using sim::host::Variant;

// Checks how PDM values reach host properties, judging by the counters of the simulated host:
// puts, adds, references and update calls. The first fixture calls the single-value methods of a
// CPropertyManager on one property set. The second builds an assembly tree with a drawing on top,
// gives its documents keys through theDocumentInfoMap and starts UpdateProperties at the drawing,
// so that values travel from a record through the sheet's section into the property sets, with a
// write-access sink listening. The last fixture writes its own sheets to test how sections are
// matched to sets and when a drawing is updated.
constexpr HRESULT kRefused = 1223;

// The property set of one host document, without the PDM.
class PropertyAccessTest : public PropertyPassTest {
 protected:
  // Creates the part and its summary set at the first call and returns the same set afterwards.
  // document_ is filled as a side effect, so it is null until Set() has run once.
  sim::host::PropertySet* Set() {
    if (set_ == nullptr) set_ = Summary(document_ = New(DocumentType::kPart));
    return set_;
  }
  Document* document_ = nullptr;
  sim::host::PropertySet* set_ = nullptr;
  // Separate from thePropertyManager, which the pass tests below use.
  CPropertyManager manager_;
};

// The type is set by hand because a CComVariant built from a double would be VT_R8, a plain
// number. The whole part counts days from 30 December 1899 and the fraction is the time, so
// 45000.5 is noon.
CComVariant Date(double day) {
  CComVariant value;
  value.vt = VT_DATE;
  value.date = day;
  return value;
}

TEST_F(PropertyAccessTest, OnlyADifferentValueIsWritten) {
  CComVariant null;
  null.vt = VT_NULL;
  struct Row {
    const char* what;
    Variant current;
    CComVariant wanted;
    int puts;
  };
  // Type and value both have to agree for a write to be skipped: the integer 7 and the double 7.0
  // differ, as do "Plate" and "plate", and a text is overwritten by a date even if it spells the
  // same number. Two nulls count as equal.
  const Row rows[] = {
      {"the same text", Variant::String(L"Plate"), CComVariant(L"Plate"), 0},
      {"another text", Variant::String(L"Plate"), CComVariant(L"plate"), 1},
      {"the same date", Variant(Date(45000.5)), Date(45000.5), 0},
      {"another date", Variant(Date(45000.5)), Date(45001.5), 1},
      {"a date into a text", Variant::String(L"45000.5"), Date(45000.5), 1},
      {"two nulls", Variant(null), null, 0},
      {"the same number", Variant::Int(7), CComVariant(static_cast<LONG>(7)), 0},
      {"a number of another type", Variant::Int(7), CComVariant(7.0), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row's description serves as its property's name, so the rows share one set without
    // meeting each other's property and each put counter starts from zero.
    sim::host::DocumentProperty* property = Set()->AddProperty(CString(row.what).GetString(), row.current);
    const ULONG references = property->RefCountForTesting();
    EXPECT_EQ(manager_.SetPropertyValue(Set(), CString(row.what), row.wanted), S_OK);
    EXPECT_EQ(property->PutsForTesting(), row.puts);
    // An unchanged count shows that the manager gave back each reference it took, whether it wrote
    // or only compared.
    EXPECT_EQ(property->RefCountForTesting(), references);
  }
  EXPECT_EQ(manager_.SetPropertyValue(nullptr, L"Title", CComVariant(L"x")), E_FAIL);
}

TEST_F(PropertyAccessTest, AMissingPropertyIsAddedExceptAnEmptyRevision) {
  // Only the empty value together with this name is skipped. Of the three calls the first adds
  // nothing, "B" adds the revision, and the empty Comments is added as well, which makes two adds.
  EXPECT_EQ(manager_.SetPropertyValue(Set(), L"ZELD_PARTREV", CComVariant(L"")), S_OK);
  EXPECT_EQ(Set()->AddsForTesting(), 0);
  EXPECT_EQ(manager_.SetPropertyValue(Set(), L"ZELD_PARTREV", CComVariant(L"B")), S_OK);
  EXPECT_EQ(manager_.SetPropertyValue(Set(), L"Comments", CComVariant(L"")), S_OK);
  EXPECT_EQ(Set()->AddsForTesting(), 2);
  EXPECT_EQ(Set()->FindProperty(L"ZELD_PARTREV")->Value().Text(), L"B");
}

TEST_F(PropertyAccessTest, EmptyPdmDatesBecomeTheFirstOf1601) {
  // Day -109205 counted from 30 December 1899 is 1 January 1601. The expected text is made by
  // converting number to date to text, so it follows the date format of the machine instead of a
  // fixed spelling.
  CComVariant earliest(static_cast<LONG>(-109205));
  ASSERT_EQ(earliest.ChangeType(VT_DATE), S_OK);
  ASSERT_EQ(earliest.ChangeType(VT_BSTR), S_OK);
  const CString first(earliest.bstrVal);
  struct Row {
    const wchar_t* text;
    CString normalized;
  };
  // Two leading blanks are enough for a text to count as empty: "  12/24/2020" is replaced
  // although a date follows. With one blank the text is kept as it is, blank included.
  const Row rows[] = {{L"", first},
                      {L"  ", first},
                      {L"  12/24/2020", first},
                      {L" 12/24/2020", L" 12/24/2020"},
                      {L"12/24/2020", L"12/24/2020"}};
  for (const Row& row : rows) {
    CString text = row.text;
    CPropertyManager::NormalizeDateText(text);
    EXPECT_EQ(text, row.normalized) << testing::PrintToString(std::wstring(row.text));
  }
  // The replacement text has to convert back to exactly the same day, or a different date would
  // end up in the property.
  CComVariant date(first);
  EXPECT_EQ(date.ChangeType(VT_DATE), S_OK);
  EXPECT_EQ(date.date, -109205.0);
}

TEST_F(PropertyAccessTest, FindAndTextByNameOrExactDisplayName) {
  Set()->AddProperty(L"Title", Variant::String(L"Plate"), L"Titel");
  Set()->AddProperty(L"Mass", Variant::Double(2.5));
  Set()->AddProperty(L"Count", Variant::Int(3));
  CComPtr<IDispatch> property;
  // "Titel" is the display name given to Title above. It matches only in its exact case, so
  // "titel" fails in the check that follows.
  EXPECT_EQ(manager_.FindProperty(Set(), L"Titel", property), S_OK);
  EXPECT_EQ(property.p, static_cast<IDispatch*>(Set()->FindProperty(L"Title")));
  EXPECT_TRUE(FAILED(manager_.FindProperty(Set(), L"titel", property)));
  // The collection is handed in and let go once.
  sim::host::PropertySets& sets = document_->Properties();
  const ULONG references = sets.RefCountForTesting();
  struct Row {
    const wchar_t* set;
    const wchar_t* name;
    const wchar_t* text;
  };
  // A set is found by its name or by its identifier in braces. A missing property and a missing
  // set both give an empty text, so a caller cannot tell them from a property that is empty.
  const Row rows[] = {{kSummary, L"Title", L"Plate"}, {L"{F29F85E0-4FF9-1068-AB91-08002B27B3D9}", L"Titel", L"Plate"},
                      {kSummary, L"Count", L"3"},     {kSummary, L"Mass", L"2.5"},
                      {kSummary, L"Missing", L""},    {L"No Such Set", L"Title", L""}};
  // The temporary CComPtr adds one reference and drops it at the end of the expression, so any
  // difference in the count afterwards comes from GetPropertyText.
  for (const Row& row : rows)
    EXPECT_EQ(manager_.GetPropertyText(CComPtr<IDispatch>(&sets), row.set, row.name), row.text)
        << testing::PrintToString(std::wstring(row.name));
  EXPECT_EQ(sets.RefCountForTesting(), references);
}

// An assembly 2001 with a subassembly 2002 that places the part 2003, the
// part placed twice beside it, and two virtual components 7001 and 7002;
// a drawing 2004 of the assembly. Each document's Title and Subject come
// from its own record.
class UpdatePassTest : public PropertyPassTest {
 protected:
  std::wstring Extra() const override {
    std::wstring records;
    for (const wchar_t* key : {L"2001", L"2002", L"2003", L"2004"}) {
      // Each value carries its record's key, so a value written to the wrong document shows up:
      // part 2003 must end with "Title 2003".
      records += std::wstring(L"[document ") + key + L"]\nTITLE = Title " + key + L"\nSUBJECT = Subject " + key +
                 L"\nDynamicRights = W\nStaticRights = L\n\n";
    }
    // The virtual components are looked up as parts and not as documents, and their sheet reads
    // IDENT instead of TITLE.
    return records +
           L"[part 7001]\nIDENT = V-7001\n\n[part 7002]\nIDENT = V-7002\n\n[attributes]\nLockAllowed = 1\n\n"
           L"[symbols]\nUSERID = designer\n";
  }
  void SetUp() override {
    PropertyPassTest::SetUp();
    // A section names the property set; in each line the property stands on the left and the PDM
    // field after the # on the right.
    const std::string sheet = "[Summary Information]\nTitle=#TITLE\nSubject=#SUBJECT\n";
    for (const wchar_t* file : {L"qpt.txt", L"qam.txt", L"qdw.txt"}) WriteTransfer(file, sheet);
    WriteTransfer(L"virtual.txt", "[Summary Information]\nTitle=#IDENT\n");
    assembly_ = New(DocumentType::kAssembly);
    sub_ = New(DocumentType::kAssembly);
    part_ = New(DocumentType::kPart);
    drawing_ = New(DocumentType::kDrawing);
    Build(assembly_);
    Build(sub_);
    Build(part_);
    Build(drawing_);
    // The part ends up placed three times, once through the subassembly and twice directly, yet it
    // is a single document with one key.
    sub_->AddOccurrence(part_);
    assembly_->AddOccurrence(sub_);
    assembly_->AddOccurrence(part_);
    assembly_->AddOccurrence(part_);
    for (const wchar_t* key : {L"7001", L"7002"}) {
      sim::host::VirtualComponentDefinition* component =
          assembly_->AddVirtualOccurrence(std::wstring(L"Washer ") + key)->VirtualComponent();
      // A virtual component gets its key from an attribute on its definition, while the four
      // documents get theirs through the document map below.
      sim::host::AttributeSetsOf(*component)
          ->AddSet(L"ZELDKestrana")
          ->AddAttribute(L"ZELD_ZELKEY", 0, Variant::String(key));
      // The set is left without a Title, so the pass has to add the property here, whereas the
      // documents already have one to overwrite.
      component->Properties().AddSet(kSummary, kSummaryId);
      virtuals_.push_back(component);
    }
    drawing_->AddReference(assembly_);
    // From here on the add-in's references must all be given back.
    for (Document* document : Documents()) Track(document);
    Keyed(assembly_, L"2001");
    Keyed(sub_, L"2002");
    Keyed(part_, L"2003");
    Keyed(drawing_, L"2004");
    CComObject<CZELDFileAccessEvents>* sink = nullptr;
    ASSERT_EQ(CComObject<CZELDFileAccessEvents>::CreateInstance(&sink), S_OK);
    // CreateInstance returns an object with a reference count of zero. It has to be held before it
    // is advised, or the first AddRef and Release pair would destroy it.
    sink_ = sink;
    ASSERT_EQ(sink->DispEventAdvise(FileAccessEvents()), S_OK);
    // Called for its effect only: the requests made during set-up are taken off the record.
    Requests();
  }
  void TearDown() override {
    // The sink is unadvised while it is still held and while the host is still up; the base class
    // takes its part down last.
    EXPECT_EQ(static_cast<CComObject<CZELDFileAccessEvents>*>(sink_.p)->DispEventUnadvise(FileAccessEvents()), S_OK);
    sink_.Release();
    PropertyPassTest::TearDown();
  }
  IDispatch* FileAccessEvents() {
    return static_cast<sim::host::DispatchObject*>(&host_.App().Events(sim::host::HostEvents::kFileAccess));
  }
  // The properties exist with empty text, so writing them counts as puts on existing properties
  // and not as adds.
  static void Build(Document* document) {
    Summary(document)->AddProperty(L"Title", Text(L""));
    Summary(document)->AddProperty(L"Subject", Text(L""));
  }
  std::vector<Document*> Documents() const { return {assembly_, sub_, part_, drawing_}; }
  static std::wstring TitleOf(sim::host::PropertySets& sets) {
    return sets.FindSet(kSummary)->FindProperty(L"Title")->Value().Text();
  }
  // Sums the adds to the summary set and the puts on its properties. What the tests themselves
  // prepare through AddProperty and SetProperty does not count, which is why the sum is still 0
  // after PutInPlace.
  static int PutsOf(sim::host::PropertySets& sets) {
    sim::host::PropertySet* set = sets.FindSet(kSummary);
    int puts = set->AddsForTesting();
    for (std::size_t i = 0; i < set->Count(); ++i)
      puts += static_cast<sim::host::DocumentProperty*>(static_cast<sim::host::DispatchObject*>(set->At(i)))
                  ->PutsForTesting();
    return puts;
  }
  // The values the PDM holds, put in place beforehand.
  void PutInPlace() {
    // Rebuilds from the key the very texts that Extra() stores in the records, so that the pass
    // finds equal values and has nothing to write.
    for (Document* document : Documents()) {
      const std::wstring key(theDocumentInfoMap[document].GetKey().GetString());
      Summary(document)->FindProperty(L"Title")->SetProperty(0x3001D03, Text((L"Title " + key).c_str()));
      Summary(document)->FindProperty(L"Subject")->SetProperty(0x3001D03, Text((L"Subject " + key).c_str()));
    }
    // The virtual components have no Title yet, so it is added instead of set. virtuals_ follows
    // the order of the keys in SetUp: index 0 is 7001.
    for (std::size_t i = 0; i < virtuals_.size(); ++i)
      virtuals_[i]->Properties().FindSet(kSummary)->AddProperty(L"Title", Text(i == 0 ? L"V-7001" : L"V-7002"));
  }

  Document* assembly_ = nullptr;
  Document* sub_ = nullptr;
  Document* part_ = nullptr;
  Document* drawing_ = nullptr;
  std::vector<sim::host::VirtualComponentDefinition*> virtuals_;
  CComPtr<IUnknown> sink_;
};

TEST_F(UpdatePassTest, ARecursiveUpdateWritesEachDocumentOnceFromItsOwnSheetAndKey) {
  // The second argument 1 asks for the recursive pass, which the log line below reports as TRUE.
  // Starting at the drawing reaches the assembly through its reference and the rest through the
  // assembly.
  EXPECT_EQ(thePropertyManager.UpdateProperties(drawing_, 1), S_OK);
  for (Document* document : Documents()) {
    const std::wstring key(theDocumentInfoMap[document].GetKey().GetString());
    SCOPED_TRACE(testing::PrintToString(key));
    EXPECT_EQ(TitleOf(document->Properties()), L"Title " + key);
    // One put for Title and one for Subject.
    EXPECT_EQ(PutsOf(document->Properties()), 2);
    EXPECT_EQ(document->Property(sim::host::ids::kEditState).lVal, 0);
  }
  EXPECT_EQ(TitleOf(virtuals_[0]->Properties()), L"V-7001");
  EXPECT_EQ(TitleOf(virtuals_[1]->Properties()), L"V-7002");
  // One added Title for each component, 1 + 1.
  EXPECT_EQ(PutsOf(virtuals_[0]->Properties()) + PutsOf(virtuals_[1]->Properties()), 2);
  // The drawing's property sets changed: the host updates it, once.
  EXPECT_EQ(drawing_->CallCountForTesting(sim::host::ids::kUpdate), 1);
  const Lines logged = log_.Read();
  EXPECT_NE(std::find(logged.begin(), logged.end(),
                      L"PERFORMANCE START: Start update properties for ZELKEY: 2004 Recursive: TRUE"),
            logged.end())
      << testing::PrintToString(logged);
}

TEST_F(UpdatePassTest, AnUpdateWhoseValuesAreInPlacePutsNothingAndLeavesEveryDocumentClean) {
  // Has to come before GiveFile, which ends by marking the document clean; in the other order
  // these changes could leave the mark set.
  PutInPlace();
  for (Document* document : Documents()) {
    const std::wstring key(theDocumentInfoMap[document].GetKey().GetString());
    GiveFile(document, Folder() + L"\\" + key + (document == part_ ? L".qpt" : L".qam"));
  }
  EXPECT_EQ(thePropertyManager.UpdateProperties(drawing_, 1), S_OK);
  for (Document* document : Documents()) {
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(PutsOf(document->Properties()), 0);
    // The changed mark of the property sets is what leads to an update of the drawing, so with no
    // mark anywhere the update count below stays 0.
    EXPECT_FALSE(document->Properties().IsChanged());
  }
  EXPECT_EQ(PutsOf(virtuals_[0]->Properties()) + PutsOf(virtuals_[1]->Properties()), 0);
  EXPECT_EQ(drawing_->CallCountForTesting(sim::host::ids::kUpdate), 0);
}

// The designer refuses the assembly's first write (the host asks through
// its write-access event, the save check refuses the reservation): no put
// follows in the assembly or its virtual components, the other documents
// are updated, and the pass answers 1223.
TEST_F(UpdatePassTest, ARefusedFirstWriteEndsThatDocumentsPassWith1223) {
  // Only the assembly gets a file on disk, so the host asks about this document alone and the
  // others are written without a question.
  GiveFile(assembly_, Folder() + L"\\Gearbox.qam");
  CSettings* settings = CSettings::GetInstance();
  ASSERT_NE(settings, nullptr);
  settings->m_bReservationPromptArmed = 0;
  settings->m_bRespondMsgForReservation = 0;
  settings->m_bJobServerRunning = 0;
  // 1223 is positive, so SUCCEEDED would accept it and a caller has to compare with the value
  // itself. It comes back although the drawing, where the pass started, was written: a refusal
  // further down the tree still reaches the result.
  EXPECT_EQ(thePropertyManager.UpdateProperties(drawing_, 1), kRefused);
  EXPECT_EQ(PutsOf(assembly_->Properties()), 0);
  EXPECT_EQ(TitleOf(assembly_->Properties()), L"");
  EXPECT_FALSE(assembly_->IsModified());
  EXPECT_EQ(PutsOf(virtuals_[0]->Properties()) + PutsOf(virtuals_[1]->Properties()), 0);
  for (Document* document : {sub_, part_, drawing_}) EXPECT_EQ(PutsOf(document->Properties()), 2);
  // One question of the host, one refusal.
  int asked = 0;
  // A line counts only if it starts with the event's name; the comparison adds 0 or 1. The sum of
  // 1 means that after the refusal for the first property the second one no longer led to a
  // question.
  for (const std::wstring& line : host_.App().Journal().Lines()) asked += line.find(L"OnFileWriteAccess") == 0;
  EXPECT_EQ(asked, 1);
}

TEST_F(UpdatePassTest, TheWriteAccessHandlerChecksOnlyFilesOnDisk) {
  CComObject<CZELDFileAccessEvents>* sink = static_cast<CComObject<CZELDFileAccessEvents>*>(sink_.p);
  // A start value to recognise: it must still be there when the handler has nothing to check, and
  // it becomes 515 once the handler refuses.
  LONG code = 514;
  EXPECT_EQ(sink->OnFileWriteAccess(nullptr, 4097, nullptr, VARIANT_FALSE, nullptr, 0, nullptr, &code), E_POINTER);
  EXPECT_EQ(sink->OnFileWriteAccess(nullptr, 4097, nullptr, VARIANT_FALSE, assembly_, 0, nullptr, nullptr), E_POINTER);
  // Not yet on disk: nothing asked, the code untouched.
  Requests();
  EXPECT_EQ(sink->OnFileWriteAccess(nullptr, 4097, nullptr, VARIANT_FALSE, assembly_, 0, nullptr, &code), S_OK);
  EXPECT_EQ(code, 514);
  EXPECT_EQ(Requests(), Lines{});
  GiveFile(assembly_, Folder() + L"\\Gearbox.qam");
  CSettings* settings = CSettings::GetInstance();
  settings->m_bReservationPromptArmed = 0;
  settings->m_bRespondMsgForReservation = 0;
  settings->m_bJobServerRunning = 0;
  // Cleared first so that the 1 at the end can only come from this call.
  thePropertyManager.m_bWriteRefused = 0;
  // A refusal is not an error of the call: the handler still answers S_OK and reports through the
  // code and through the flag on the shared manager.
  EXPECT_EQ(sink->OnFileWriteAccess(nullptr, 4097, nullptr, VARIANT_FALSE, assembly_, 0, nullptr, &code), S_OK);
  EXPECT_EQ(code, 515);
  EXPECT_EQ(thePropertyManager.m_bWriteRefused, 1);
}

}  // namespace

namespace {

using namespace propertytest;

// The sheet's sections by the sets' identifiers, a date the PDM leaves
// empty, and the one lookup of the bill of materials.
class SheetSectionTest : public PropertyPassTest {
 protected:
  // The record has no MADE field, which is what leaves the date in the sheet empty.
  std::wstring Extra() const override { return L"[document 2101]\nTITLE = Plate\nDynamicRights = W\n"; }
};

TEST_F(SheetSectionTest, SectionsApplyByTheSetsIdentifierAndAnEmptyDateIs1601) {
  // The ",D" after a property name has its value stored as a date, so the missing MADE becomes day
  // -109205. Title goes to the summary set, the section without a name goes to the set with the
  // made-up identifier, and the last section matches no set, so its line is written nowhere.
  WriteTransfer(L"qpt.txt",
                "[Summary Information]\nTitle=#TITLE\nMade,D=#MADE\n[]\nOwn=#TITLE\n[Unknown Set]\nNever=#TITLE\n");
  Document* part = Keyed(New(DocumentType::kPart), L"2101");
  // Called to create the set before the pass, which is to find it there.
  Summary(part);
  sim::host::PropertySet* own = part->Properties().AddSet(L"Own", L"12345678-0000-0000-0000-000000000000");
  sim::host::PropertySet* user = part->Properties().AddSet(kUserDefined, kUserDefinedId);
  EXPECT_EQ(thePropertyManager.UpdateProperties(part, 0), S_OK);
  EXPECT_EQ(Summary(part)->FindProperty(L"Title")->Value().Text(), L"Plate");
  const sim::host::Variant& made = Summary(part)->FindProperty(L"Made")->Value();
  EXPECT_EQ(made.vt, VT_DATE);
  EXPECT_EQ(made.date, -109205.0);
  // The section without a name serves the set the table does not know.
  EXPECT_EQ(own->FindProperty(L"Own")->Value().Text(), L"Plate");
  EXPECT_EQ(user->FindProperty(L"Own"), nullptr);
  EXPECT_EQ(user->FindProperty(L"Never"), nullptr);

  // Both outputs start with values that would be wrong, to show that each call overwrites them.
  // The set's name is matched without regard to case, the property's name is not: "title" gives
  // S_OK with found false and an empty value, so callers have to look at found and not only at the
  // result.
  CString value = L"stale";
  BOOL found = TRUE;
  EXPECT_EQ(thePropertyManager.UpdatePropertie(part, L"summary information", L"Title", value, found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(value, L"Plate");
  EXPECT_EQ(thePropertyManager.UpdatePropertie(part, kSummary, L"title", value, found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_TRUE(value.IsEmpty());
  // A new part that was given no key fails here, while UpdateProperties answers S_OK for one
  // below.
  EXPECT_EQ(thePropertyManager.UpdatePropertie(New(DocumentType::kPart), kSummary, L"Title", value, found), E_FAIL);
  // A document without key is left alone, without a log line.
  EXPECT_EQ(thePropertyManager.UpdateProperties(New(DocumentType::kPart), 0), S_OK);
}

// A drawing whose own sets did not change is updated only when a document
// it references changed and the pass ran recursively.
TEST_F(SheetSectionTest, ADrawingIsUpdatedWhenWhatItReferencesChanged) {
  WriteTransfer(L"qdw.txt", "[Summary Information]\nTitle=#TITLE\n");
  Document* drawing = Keyed(New(DocumentType::kDrawing), L"2102");
  // The model has no key, so the passes leave it alone and its changed mark comes only from
  // MarkChanged below.
  Document* model = New(DocumentType::kPart);
  drawing->AddReference(model);
  EXPECT_EQ(thePropertyManager.UpdateProperties(drawing, 1), S_OK);
  EXPECT_EQ(drawing->CallCountForTesting(sim::host::ids::kUpdate), 0);
  model->Properties().MarkChanged();
  // The call count adds up over the test: unchanged and recursive gives 0, changed but not
  // recursive still 0, changed and recursive 1. The middle pass must leave the model's mark in
  // place, or the last one would have nothing to react to.
  EXPECT_EQ(thePropertyManager.UpdateProperties(drawing, 0), S_OK);
  EXPECT_EQ(drawing->CallCountForTesting(sim::host::ids::kUpdate), 0);
  EXPECT_EQ(thePropertyManager.UpdateProperties(drawing, 1), S_OK);
  EXPECT_EQ(drawing->CallCountForTesting(sim::host::ids::kUpdate), 1);
}

}  // namespace
