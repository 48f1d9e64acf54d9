// Components that host commands make, against the simulated Corvael and
// Kestrana: what exists before each command is recorded, what the command
// made is handed over to the PDM after it under the names the PDM chose,
// and documents renamed on disk are put back into the assembly at their
// places; the save pipeline's question and hand-over; the documents behind
// the selection.
#include <io.h>

#include <array>
#include <fstream>
#include <functional>
#include <set>

#include "components/ComponentManager.h"
#include "lifecycle/IComponentManager.h"
#include "pdm_test_support.h"
#include "registration_support.h"
#include "sim/host/invoke.h"
#include "sim/host/selection.h"

namespace {

using namespace registrationtest;
using sim::host::Occurrence;

class HostCommandTest : public RegistrationTest {
 protected:
  // The active assembly Top (keyed, written) places the keyed part Kept and
  // Source, a new part without key that exists before the command.
  void SetUp() override {
    RegistrationTest::SetUp();
    SetCopiedMode(L"1");
    top_ = Keyed(L"\\Top.qam", L"5001");
    kept_ = Keyed(L"\\Kept.qpt", L"5002");
    source_ = New(DocumentType::kPart);
    top_->AddOccurrence(kept_);
    top_->AddOccurrence(source_);
    ASSERT_EQ(host_.User().ActivateDocument(top_), S_OK);
    client_.Core().ClearTranscript();
  }

  void SetCopiedMode(const wchar_t* mode) {
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& model) { model.SetConfiguration(L"Corvael", L"TransferCopiedComponentsMode", mode); });
  }
  void SetNewComponentsMode(const wchar_t* mode) {
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& model) { model.SetConfiguration(L"Corvael", L"TransferComponentsMode", mode); });
  }
  static void WriteFile(const std::wstring& path) {
    const std::filesystem::path file = sim::host::HostFilePath(path);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "written";
  }
  static bool FileExists(const std::wstring& path) { return _waccess(path.c_str(), 0) == 0; }
  // A document a command makes: the assembly stays the active document.
  Document* NewComponent(DocumentType type = DocumentType::kPart) {
    Document* made = New(type);
    EXPECT_EQ(host_.User().ActivateDocument(top_), S_OK);
    return made;
  }
  // A document the PDM knows, opened from its file.
  Document* Keyed(const wchar_t* name, const wchar_t* key) {
    const std::wstring path = Folder() + name;
    WriteFile(path);
    client_.Core().EditModel([&](sim::pdm::PdmModel& model) { model.SetPath(model.PutDocument(key), path); });
    Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(path, &document), S_OK);
    return document;
  }
  // A new document that a command wrote under a name of the host's own.
  Document* WrittenUnder(const std::wstring& path) {
    Document* document = NewComponent();
    document->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(path));
    WriteFile(path);
    document->MarkWritten();
    return document;
  }
  // Places the document twice: at x 10 with flag 0x4001340 set, at x 20
  // with the integer property 51972.
  void PlaceTwice(Document* document) {
    Occurrence* first = top_->AddOccurrence(document);
    first->SetPlacement({10, 0, 0});
    first->SetProperty(sim::host::ids::kOccurrenceFlag1340, sim::host::Variant::Bool(true));
    Occurrence* second = top_->AddOccurrence(document);
    second->SetPlacement({20, 0, 0});
    second->SetProperty(sim::host::ids::kOccurrenceIntegerProperty, sim::host::Variant::Int(51972));
  }
  // Each occurrence of the assembly: the name of its file, its x and what
  // it carries, in the assembly's order.
  static Lines Occurrences(Document* assembly) {
    Lines lines;
    sim::host::Collection& occurrences = assembly->Definition()->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i) {
      auto* occurrence = static_cast<Occurrence*>(occurrences.At(i));
      std::wstring line = occurrence->Placed()->FullFileName();
      const std::wstring name = line.substr(line.find_last_of(L'\\') + 1);
      line = (name.empty() ? L"(new)" : name) + L" @" +
             std::to_wstring(static_cast<int>(occurrence->Placement().Offset()[0]));
      if (occurrence->Property(sim::host::ids::kOccurrenceFlag1340).boolVal != VARIANT_FALSE) line += L" flag";
      if (occurrence->Property(sim::host::ids::kOccurrenceIntegerProperty).lVal != 0)
        line += L" " + std::to_wstring(occurrence->Property(sim::host::ids::kOccurrenceIntegerProperty).lVal);
      lines.push_back(line);
    }
    return lines;
  }
  // The new-document protocols the PDM ran, by the record each made.
  Lines Registered() {
    Lines made;
    for (const std::wstring& line : Requests())
      if (line.rfind(L"Call \"StartNewModal\"", 0) == 0) made.push_back(line.substr(5, line.find(L" \"\" -> ") - 5));
    return made;
  }

  Document* top_ = nullptr;
  Document* kept_ = nullptr;
  Document* source_ = nullptr;
};

// What each host command's handlers do around it, and what it makes.
enum class Before { kRecordNew, kRecordSaved, kSnapshot };
enum class Made { kCopy, kLayoutPart, kSubstitute };
enum class After { kCopy, kLayouts, kSubstitutes, kPlace };

struct HostCommand {
  const char* command;
  Before before;
  Made made;
  After after;
  Lines occurrences;  // of Top afterwards
  // The made document's full file name below the folder (for layouts the
  // names' common start); null: the document was closed.
  const wchar_t* madeName;
  std::size_t registrations;
};

void PrintTo(const HostCommand& c, std::ostream* out) { *out << c.command; }

class HostCommandTableTest : public HostCommandTest, public ::testing::WithParamInterface<HostCommand> {
 protected:
  std::wstring Temp() const { return Folder() + L"\\Temp\\Substitute.qpt"; }
  Document* RunCommand(Made made) {
    switch (made) {
      case Made::kCopy: {
        Document* copy = NewComponent();
        PlaceTwice(copy);
        return copy;
      }
      case Made::kLayoutPart: {
        Document* part = NewComponent();
        EXPECT_EQ(theComponentManager.RememberNewDocument(part, L"C:\\Temp\\Part1.qpt"), 1);
        return part;
      }
      case Made::kSubstitute: {
        Document* substitute = WrittenUnder(Temp());
        PlaceTwice(substitute);
        return substitute;
      }
    }
    return nullptr;
  }
};

const Lines kCopiedBack = {L"Kept.qpt @0", L"(new) @0", L"P1.qpt @10 flag", L"P1.qpt @20 51972"};
// Every document recorded before a layout command is offered, the new
// source too; their names are set, nothing is written or put back.
// (Which of the two comes first follows the documents' order in memory.)
const Lines kLayoutNamed = {L"Kept.qpt @0", L"<source> @0"};

const HostCommand kHostCommands[] = {
    {"AssemblyCopyComponentCmd", Before::kRecordNew, Made::kCopy, After::kCopy, kCopiedBack, L"\\Parts\\P1.qpt", 1},
    {"AssemblyMirrorComponentCmd", Before::kRecordNew, Made::kCopy, After::kCopy, kCopiedBack, L"\\Parts\\P1.qpt", 1},
    {"PartMakePartCmd", Before::kRecordNew, Made::kLayoutPart, After::kLayouts, kLayoutNamed, L"\\Parts\\P", 2},
    {"PartMakeComponentsCmd", Before::kRecordNew, Made::kLayoutPart, After::kLayouts, kLayoutNamed, L"\\Parts\\P", 2},
    {"AssemblyBonusTools_CreateSubstitutesCmd", Before::kRecordSaved, Made::kSubstitute, After::kSubstitutes,
     kCopiedBack, L"\\Parts\\P1.qpt", 1},
    // Saved as a copy under the new name and swapped in for the old one.
    {"AssemblyPlaceComponentCmd", Before::kSnapshot, Made::kCopy, After::kPlace, kCopiedBack, nullptr, 1},
    {"Rulekit.PlaceComponent", Before::kSnapshot, Made::kCopy, After::kPlace, kCopiedBack, nullptr, 1},
    {"FabricationAssemblyClonekit", Before::kSnapshot, Made::kCopy, After::kPlace, kCopiedBack, nullptr, 1},
    {"ClonekitAssemblyCopyCmd", Before::kSnapshot, Made::kCopy, After::kPlace, kCopiedBack, nullptr, 1},
};

TEST_P(HostCommandTableTest, TheHostCommandsComponentsAreHandedOverAndTheAssemblyKeepsItsShape) {
  const HostCommand& c = GetParam();
  switch (c.before) {
    case Before::kRecordNew:
      EXPECT_EQ(theComponentManager.RecordNewDocumentsWithoutKey(), 1u);
      break;
    case Before::kRecordSaved:
      EXPECT_EQ(theComponentManager.RecordSavedComponents(), 0u);
      break;
    case Before::kSnapshot:
      theIComponentManager.TakeSnapshot();
      break;
  }
  Document* made = RunCommand(c.made);
  // Held: a deleted occurrence goes once nobody holds it.
  std::vector<sim::host::Ref<Occurrence>> placedBefore;
  sim::host::Collection& occurrences = top_->Definition()->Occurrences();
  for (std::size_t i = 2; i < occurrences.Count(); ++i)
    placedBefore.emplace_back(static_cast<Occurrence*>(occurrences.At(i)));
  switch (c.after) {
    case After::kCopy:
      EXPECT_EQ(theComponentManager.TransferCopiedComponents(L"Copy"), S_OK);
      break;
    case After::kLayouts:
      EXPECT_EQ(theComponentManager.TransferCopiedComponents(L"Layouts"), S_OK);
      break;
    case After::kSubstitutes:
      EXPECT_EQ(theComponentManager.TransferUnknownSavedComponents(), S_OK);
      // Written under the PDM's name; the file the command wrote is gone.
      EXPECT_TRUE(FileExists(Folder() + c.madeName));
      EXPECT_FALSE(FileExists(Temp()));
      break;
    case After::kPlace:
      IGNORE_RESULT(theIComponentManager.MarkNewDocuments());
      EXPECT_EQ(theComponentManager.TransferComponentsAfterCommand(), S_OK);
      EXPECT_EQ(theComponentManager.m_bOnlyNew, 0);
      break;
  }
  EXPECT_EQ(Registered().size(), c.registrations);
  if (c.after == After::kLayouts) {
    const std::wstring sourceName = source_->FullFileName();
    const std::wstring madeName = made->FullFileName();
    EXPECT_EQ(std::set<std::wstring>({sourceName, madeName}),
              (std::set<std::wstring>{Folder() + c.madeName + L"1.qpt", Folder() + c.madeName + L"2.qpt"}));
    Lines expected = c.occurrences;
    expected[1] = sourceName.substr(sourceName.find_last_of(L'\\') + 1) + L" @0";
    EXPECT_EQ(Occurrences(top_), expected);
  } else {
    EXPECT_EQ(Occurrences(top_), c.occurrences);
    if (c.madeName != nullptr) {
      EXPECT_EQ(made->FullFileName(), Folder() + c.madeName);
    } else {
      EXPECT_TRUE(made->IsClosed());
    }
  }
  // Renamed on disk and put back: added again, the old ones deleted; a
  // replacement by the new file keeps its occurrences.
  const bool putBack = c.after == After::kCopy || c.after == After::kSubstitutes;
  for (const sim::host::Ref<Occurrence>& old : placedBefore) EXPECT_EQ(old->IsDeleted(), putBack);
  // The source existed before the command: a copy leaves it alone.
  if (c.after != After::kLayouts) {
    EXPECT_EQ(source_->FullFileName(), L"");
  }
  EXPECT_FALSE(theKestranaApp.IsTransferringComponents());
}

INSTANTIATE_TEST_SUITE_P(EachCommand, HostCommandTableTest, ::testing::ValuesIn(kHostCommands));

// "TransferCopiedComponentsMode", and the answer and registrations it gives.
struct CopiedMode {
  const wchar_t* mode;
  int answer;
  std::size_t registrations;
};

void PrintTo(const CopiedMode& c, std::ostream* out) { *out << "mode " << static_cast<char>(c.mode[0]); }

class CopiedModeTest : public HostCommandTest, public ::testing::WithParamInterface<CopiedMode> {};

TEST_P(CopiedModeTest, TheCopiedComponentsModeDecidesWithoutADialog) {
  const CopiedMode& c = GetParam();
  SetCopiedMode(c.mode);
  theComponentManager.RecordNewDocumentsWithoutKey();
  Document* made = NewComponent();
  top_->AddOccurrence(made);
  EXPECT_EQ(theComponentManager.AskTransferCopiedComponents(), c.answer);
  client_.Core().ClearTranscript();
  EXPECT_EQ(theComponentManager.TransferCopiedComponents(L"Copy"), S_OK);
  EXPECT_EQ(Registered().size(), c.registrations);
  EXPECT_EQ(made->FullFileName().empty(), c.registrations == 0);
}

// A value outside 0 to 2 reads as 2 (ask): that question is the dialog's.
INSTANTIATE_TEST_SUITE_P(Modes, CopiedModeTest, ::testing::Values(CopiedMode{L"0", 0, 0}, CopiedMode{L"1", 1, 1}));

TEST_F(HostCommandTest, AfterAPlaceCommandOnlyTheDocumentsItAddedCount) {
  // Nothing new since the snapshot: no question, no hand-over.
  theIComponentManager.TakeSnapshot();
  IGNORE_RESULT(theIComponentManager.MarkNewDocuments());
  theComponentManager.m_bOnlyNew = 1;
  EXPECT_EQ(theComponentManager.AskTransferCopiedComponents(), -1);
  theComponentManager.m_bOnlyNew = 0;
  // Outside a place command every new keyless document counts: the source.
  EXPECT_EQ(theComponentManager.AskTransferCopiedComponents(), 1);
  client_.Core().ClearTranscript();
  EXPECT_EQ(theComponentManager.TransferComponentsAfterCommand(), S_OK);
  EXPECT_TRUE(Registered().empty());
  EXPECT_EQ(source_->FullFileName(), L"");
}

TEST_F(HostCommandTest, TheSaveQuestionAndTheHandOverOnSave) {
  // Top and Kept have keys, and Source is the only new document.
  struct Case {
    const wchar_t* mode;
    int answer;
  };
  for (const Case& c : {Case{L"0", 0}, Case{L"1", 1}, Case{L"9", 0}}) {
    SCOPED_TRACE(std::wstring(c.mode));
    SetNewComponentsMode(c.mode);
    EXPECT_EQ(theComponentManager.AskTransferNewComponents(), c.answer);
  }
  client_.Core().ClearTranscript();
  EXPECT_EQ(theComponentManager.TransferNewComponentsOnSave(), 0);
  EXPECT_EQ(Registered(), (Lines{L"\"StartNewModal\" \"DTY:QPT\""}));
  // The host writes it under the PDM's name when it saves.
  EXPECT_EQ(source_->FullFileName(), Folder() + L"\\Parts\\P1.qpt");
  EXPECT_FALSE(FileExists(Folder() + L"\\Parts\\P1.qpt"));
  EXPECT_FALSE(theKestranaApp.IsTransferringComponents());
  // Nothing new any more: no question, whatever the mode.
  SetNewComponentsMode(L"2");
  theDocumentInfoMap[source_].SetKey(L"5003");
  EXPECT_EQ(theComponentManager.AskTransferNewComponents(), -1);
}

TEST_F(HostCommandTest, ACopyWhosePdmNameDiffersOnlyInLetterCaseIsLeftWhereItIs) {
  theComponentManager.RecordNewDocumentsWithoutKey();
  Document* made = NewComponent();
  PlaceTwice(made);
  const std::wstring lower = Folder() + L"\\parts\\p1.qpt";
  made->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(lower));
  sim::host::Collection& occurrences = top_->Definition()->Occurrences();
  const IDispatch* third = occurrences.At(2);
  EXPECT_EQ(theComponentManager.TransferCopiedComponents(L"Copy"), S_OK);
  EXPECT_EQ(Registered().size(), 1u);
  EXPECT_EQ(made->FullFileName(), lower);
  // Not put back into the assembly: the occurrences are the ones it had.
  EXPECT_EQ(occurrences.At(2), third);
}

class ReAddedOccurrencesTest : public HostCommandTest {
 protected:
  HRESULT ReplaceOccurrences(Document* document) {
    IDispatch* assembly = top_;
    IDispatch* component = document;
    return theComponentManager.ReplaceOccurrences(&assembly, &component);
  }
  // Held: a deleted occurrence goes once nobody holds it.
  static std::vector<sim::host::Ref<Occurrence>> Of(Document* assembly) {
    std::vector<sim::host::Ref<Occurrence>> found;
    sim::host::Collection& occurrences = assembly->Definition()->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i)
      found.emplace_back(static_cast<Occurrence*>(occurrences.At(i)));
    return found;
  }
};

TEST_F(ReAddedOccurrencesTest, ThreeOccurrencesComeBackAtTheirPlacesWithTheirValues) {
  Document* sub = NewComponent(DocumentType::kAssembly);
  PlaceTwice(sub);
  Occurrence* third = top_->AddOccurrence(sub);
  third->SetPlacement({30, 0, 0});
  third->SetProperty(sim::host::ids::kOccurrenceAssemblyFlag, sim::host::Variant::Bool(true));
  const std::vector<sim::host::Ref<Occurrence>> before = Of(top_);
  EXPECT_EQ(ReplaceOccurrences(sub), S_OK);
  const std::vector<sim::host::Ref<Occurrence>> after = Of(top_);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(Occurrences(top_),
            (Lines{L"Kept.qpt @0", L"(new) @0", L"(new) @10 flag", L"(new) @20 51972", L"(new) @30"}));
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_TRUE(before[i]->IsDeleted());
    EXPECT_EQ(after[i]->Placed(), sub);
  }
  // The flag of assembly components goes with the assembly's occurrence.
  EXPECT_NE(after[4]->Property(sim::host::ids::kOccurrenceAssemblyFlag).boolVal, VARIANT_FALSE);
  EXPECT_FALSE(after[0]->IsDeleted());
}

TEST_F(ReAddedOccurrencesTest, AnOccurrenceThatCannotBeAddedAgainIsKept) {
  Document* made = NewComponent();
  PlaceTwice(made);
  const std::vector<sim::host::Ref<Occurrence>> before = Of(top_);
  struct Case {
    const char* name;
    std::function<void()> fault;
    HRESULT result;
  };
  const Case cases[] = {
      {"the add fails",
       [&] {
         top_->Definition()->Occurrences().FailNextCalls(sim::host::ids::kOccurrencesAddFromDefinition, 1, E_FAIL);
       },
       S_OK},
      {"the matrix cannot be read", [&] { before[2]->FailNextCalls(sim::host::ids::kOccurrenceMatrix, 1, E_FAIL); },
       S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<sim::host::Ref<Occurrence>> now = Of(top_);
    c.fault();
    EXPECT_EQ(ReplaceOccurrences(made), c.result);
    const std::vector<sim::host::Ref<Occurrence>> after = Of(top_);
    // Nothing lost: the first stays as it was, the second came back.
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[2].get(), now[2].get());
    EXPECT_FALSE(now[2]->IsDeleted());
    EXPECT_TRUE(now[3]->IsDeleted());
    EXPECT_EQ(Occurrences(top_), (Lines{L"Kept.qpt @0", L"(new) @0", L"(new) @10 flag", L"(new) @20 51972"}));
  }
  // A host that cannot give the document's type changes nothing.
  made->FailNextCalls(sim::host::ids::kDocumentType, 1, E_ACCESSDENIED);
  const std::vector<sim::host::Ref<Occurrence>> now = Of(top_);
  EXPECT_EQ(ReplaceOccurrences(made), E_ACCESSDENIED);
  const std::vector<sim::host::Ref<Occurrence>> unchanged = Of(top_);
  ASSERT_EQ(unchanged.size(), now.size());
  for (std::size_t i = 0; i < now.size(); ++i) EXPECT_EQ(unchanged[i].get(), now[i].get());
}

TEST_F(HostCommandTest, TheSelectionGivesOneDocumentPerSelectedObjectInSelectionOrder) {
  // Kept placed in Sub, which Top places: the occurrence inside Sub as Top
  // shows it is a proxy.
  Document* sub = NewComponent(DocumentType::kAssembly);
  sub->AddOccurrence(kept_);
  Occurrence* subOccurrence = top_->AddOccurrence(sub);
  Document* other = NewComponent();
  sim::host::Variant proxies;
  ASSERT_EQ(sim::host::GetProperty(subOccurrence, sim::host::ids::kOccurrenceSubOccurrences, &proxies), S_OK);
  sim::host::Collection* proxyList =
      static_cast<sim::host::Collection*>(static_cast<sim::host::DispatchObject*>(proxies.pdispVal));
  sim::host::Collection& selected = sim::host::SelectSetOf(*top_);
  sim::host::Collection& occurrences = top_->Definition()->Occurrences();
  selected.Add(occurrences.At(1));  // Source
  selected.Add(proxyList->At(0));   // Kept inside Sub
  selected.Add(other->Definition());
  selected.Add(occurrences.At(1));  // Source again
  selected.Add(top_);               // neither: passed over

  CComponentManager::DocumentList documents;
  EXPECT_EQ(theComponentManager.GetSelectedComponentDocuments(documents), S_OK);
  ASSERT_EQ(documents.size(), 4u);
  EXPECT_EQ(documents[0].p, static_cast<IDispatch*>(source_));
  EXPECT_EQ(documents[1].p, static_cast<IDispatch*>(kept_));
  EXPECT_EQ(documents[2].p, static_cast<IDispatch*>(other));
  EXPECT_EQ(documents[3].p, static_cast<IDispatch*>(source_));

  // A failing read inside one object's chain ends the walk with its result.
  other->Definition()->FailNextCalls(sim::host::ids::kDefinitionDocument, 1, E_ACCESSDENIED);
  EXPECT_EQ(theComponentManager.GetSelectedComponentDocuments(documents), E_ACCESSDENIED);
  EXPECT_EQ(documents.size(), 2u);

  // An empty selection: nothing, and no failure.
  while (selected.Count() > 0) selected.Remove(selected.At(0));
  EXPECT_EQ(theComponentManager.GetSelectedComponentDocuments(documents), S_OK);
  EXPECT_TRUE(documents.empty());
}

TEST_F(HostCommandTest, RememberNewDocumentNotesOnlyANewDocumentWithoutKey) {
  Document* made = NewComponent();
  EXPECT_EQ(theComponentManager.RememberNewDocument(nullptr, L"x"), 0);
  EXPECT_EQ(theComponentManager.RememberNewDocument(kept_, L"x"), 0);
  EXPECT_EQ(theComponentManager.RememberNewDocument(made, L"C:\\Temp\\A.qpt"), 1);
  EXPECT_EQ(theComponentManager.RememberNewDocument(made, L"C:\\Temp\\B.qpt"), 1);
  EXPECT_EQ(std::wstring(theComponentManager.m_NewDocuments[CComPtr<IDispatch>(made)]), L"C:\\Temp\\B.qpt");
  Document* written = WrittenUnder(Folder() + L"\\Temp\\W.qpt");
  EXPECT_EQ(theComponentManager.RememberNewDocument(written, L"x"), 0);
}

class SubstituteLogTest : public HostCommandTest {
 protected:
  pdmtest::LogLines log_;
};

TEST_F(SubstituteLogTest, ATempFileThatCannotBeDeletedIsNamedInTheLog) {
  const std::wstring temp = Folder() + L"\\Temp\\Substitute.qpt";
  theComponentManager.RecordSavedComponents();
  Document* made = WrittenUnder(temp);
  top_->AddOccurrence(made);
  // Someone else removes the file meanwhile.
  made->RunBeforeNextCall(sim::host::ids::kSaveDocumentAs,
                          [&] { std::filesystem::remove(sim::host::HostFilePath(temp)); });
  EXPECT_EQ(theComponentManager.TransferUnknownSavedComponents(), S_OK);
  EXPECT_EQ(made->FullFileName(), Folder() + L"\\Parts\\P1.qpt");
  int logged = 0;
  for (const std::wstring& line : log_.Read())
    logged += line.find(L"INFO") != std::wstring::npos &&
              line.find(L"TransferUnknownSavedComponents: Failed to delete the temp Corvael file: " + temp) !=
                  std::wstring::npos;
  EXPECT_EQ(logged, 1);
}

}  // namespace
