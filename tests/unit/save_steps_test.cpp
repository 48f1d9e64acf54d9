// The save steps against the simulated Corvael and Kestrana, each step run
// on the handler as the pipeline runs it (its event's document, timing,
// handling code and keys set first): the timings each step leaves alone,
// what each asks of the PDM and writes into the host, and the ways each
// ends (a refused request, a declined transfer, the update operation that
// must end on every path with its reservations released).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "components/ComponentManager.h"
#include "core/kernel/Settings.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "lifecycle/ZELDUserInputEvents.h"
#include "hosted_pdm_test.h"
#include "sim/host/control_definitions.h"
#include "sim/host/dialog_hookup.h"
#include "sim/host/dialog_script.h"
#include "sim/host/dispatch_object.h"

namespace {

using namespace registrationtest;
using sim::host::Variant;
using Step = int (CSaveDocumentHandler::*)();

// The timings that Run passes to BeginSave. Each test picks one to play the event before the
// write, after it, or the third one, and the steps differ in which of them they serve.
constexpr LONG kBefore = 4097;
constexpr LONG kAfter = 4098;
constexpr LONG kThird = 4099;
// Run puts this code into code_ before each step, so a test that still finds 514 afterwards knows
// that the step did not touch the event's handling code.
constexpr LONG kNotHandled = 514;
constexpr LONG kCancel = 515;
constexpr int kPromptUpdateButton = 279;

// The records are chosen for the differences between them. Type QPT publishes its DWF without a
// job and prompts for the property update; type A has a DWF job and no prompt. Record 2003 carries
// a lower case "a" to test that the file type is compared exactly. Record 2005 may only be read,
// which makes the host abandon a save of it. Record 2004 stores its link name with the dollar sign
// doubled, the form in which the design file lookup asks for it.
constexpr wchar_t kFixture[] =
    LR"(
[symbols]
USERID = designer

[texts]
crvt550 = Synchronizing structure
crvt582 = Publishing DWF
crvt591 = The family's factory is not a Varipiece in Kestrana.
crvt645 = Update the properties from Kestrana?

[document type QPT]
PublishDWFMode = 1
PromptPropUpdate = 1

[document type A]
PublishDWFMode = 1
JobDWFCreation = DWFJob

[document 2001]
path = {folder}\Model.qpt
FILE_TYPE = QPT
SHORT_DESC = Bracket
DynamicRights = W

[document 2002]
path = {folder}\Sheet.qdw
FILE_TYPE = A
references = 2001

[document 2003]
path = {folder}\Copies\Sheet.qdw
FILE_TYPE = a

[document 2005]
path = {folder}\Cart.qam
FILE_TYPE = QAM
DynamicRights = R

[document 2004]
path = C:\Vault\Data\Sim\Known.fsat
FILE_LINKNAME = $$(DATPATH)\SIM\KNOWN.FSAT

# The parts' transfer file names no field: a custom standard part gets its
# record with an empty field list.
[configuration QPT]
TransferDataFile = {folder}\Transfer\qpt.txt

[file {folder}\Transfer\qpt.txt]
| [Summary Information]
)";

// Runs single steps of the save handler against the simulated host and PDM. The handler and the
// settings are singletons that outlive a test unless TearDown deletes them, so whatever a test
// sets on them is dropped there. A test opens or makes its documents, calls Run once per event it
// wants to play, and then reads what the step asked of the PDM through Calls or RequestsHolding.
class SaveStepsTest : public HostedPdmTest {
 protected:
  std::wstring OwnFixture() const override { return kFixture; }
  void SetUp() override {
    HostedPdmTest::SetUp();
    sim::host::InstallDialogScript(dialogs_);
    NameNewDocuments(L"SAT", L"\\Design\\D{n}.fsat");
    NameNewDocuments(L"X_T", L"\\Design\\X{n}.x_t");
    // This document has no part in the saves. It exists to be activated in place of the document
    // under test, see Settled and OpenUpdated.
    anchor_ = New(DocumentType::kPresentation);
    handler_ = CSaveDocumentHandler::GetInstance();
    // Drops the requests that the setup itself caused, so that they do not count as a step's.
    Requests();
  }
  void TearDown() override {
    // The handler goes before the base class takes its surroundings down, because deleting it can
    // still send release requests to the PDM. A test may have deleted it already, so this call can
    // be the second one.
    CSaveDocumentHandler::DeleteInstance();
    sim::host::RemoveDialogScript();
    CSettings::DeleteInstanceForTesting();
    HostedPdmTest::TearDown();
  }

  // A document opened or made, then tracked with another document active,
  // so that the host's reference to its active document stays where it is.
  Document* Open(const std::wstring& name) {
    Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(Folder() + L"\\" + name, &document), S_OK);
    return Settled(document);
  }
  // The document has neither a file name nor a PDM key, which is what the tests mean by keyless. A
  // test that needs a key without a file adds it with SetKeyForDocument.
  Document* Make(DocumentType type) { return Settled(New(type)); }
  // A document that the update from the PDM changes: the host's transactions
  // keep it for their life, so its count is not the add-in's to restore.
  Document* OpenUpdated(const std::wstring& name) {
    Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(Folder() + L"\\" + name, &document), S_OK);
    // The anchor becomes active as in Settled, but the document is not handed to Track, since its
    // reference count would not return to where it was.
    EXPECT_EQ(host_.User().ActivateDocument(anchor_), S_OK);
    return document;
  }
  Document* Settled(Document* document) {
    EXPECT_EQ(host_.User().ActivateDocument(anchor_), S_OK);
    return Track(document);
  }
  // The event the step serves, as BeginSave and the before event's copy
  // name leave it; then the step.
  int Run(Step step, IDispatch* document, LONG timing, const std::wstring& copyName = L"") {
    // The handler gets the address of code_, not its value. The reset must come before the step,
    // and a change that the step makes to the code shows up in code_.
    code_ = kNotHandled;
    handler_->BeginSave(document, timing, &code_);
    // A before event sets the copy name even when it is empty, which clears the name left by an
    // earlier save copy. At the other timings an empty name is not passed on, so a copy named in a
    // before run is still there for the after run that follows. Run(step, doc, kBefore, copy) and
    // then Run(step, doc, kAfter) therefore play one whole save copy.
    if (timing == kBefore || !copyName.empty()) handler_->SetSaveCopyAsName(copyName.c_str());
    // Empties the request log, so that Calls afterwards returns this step's requests alone.
    Requests();
    return (handler_->*step)();
  }
  // Keeps the lines that start with "Call " and drops the others, such as lookups. An empty result
  // means that the step called nothing in the PDM, not that it asked nothing. The log is read
  // through Requests, so the lines are gone for a second reader.
  Lines Calls() {
    Lines calls;
    for (const std::wstring& line : Requests())
      if (line.rfind(L"Call ", 0) == 0) calls.push_back(line);
    return calls;
  }
  std::vector<std::wstring> Boxes() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }
  // The design files that the PDM's new-document protocols were started for.
  Lines NewDocumentTypes() {
    // Fetches the model anew, so a test that goes on to read model_ after this call sees the PDM
    // as it is now. Several tests count on this and read model_.Dialogs() without fetching it
    // themselves.
    model_ = client_.Core().ModelForTesting();
    Lines types;
    for (const auto& protocol : model_.Dialogs().Protocols()) types.push_back(protocol.argument);
    return types;
  }

  sim::host::DialogScript dialogs_;
  Document* anchor_ = nullptr;
  // Points to the singleton. A test that deletes the instance sets this to null, so that nothing
  // uses it afterwards.
  CSaveDocumentHandler* handler_ = nullptr;
  // The handler writes here through the address that BeginSave was given, so it must live as long
  // as the handler uses it. A test can also change it after BeginSave to play an event that has
  // been cancelled.
  LONG code_ = kNotHandled;
};

// ----- Timing ---------------------------------------------------------------

TEST_F(SaveStepsTest, EachStepLeavesTheTimingsItDoesNotServeAlone) {
  // A step and a timing at which it has nothing to do. A step that ignores more than one timing
  // has a row for each.
  struct Row {
    const char* step;
    Step member;
    LONG timing;
  };
  const Row rows[] = {
      {"1 custom standard part", &CSaveDocumentHandler::PrepareCustomStdPart, kAfter},
      {"2 new components", &CSaveDocumentHandler::TransferNewComponents, kAfter},
      {"3 Varipiece", &CSaveDocumentHandler::ProcessVaripiece, kThird},
      {"4 Varigroup", &CSaveDocumentHandler::ProcessVarigroup, kThird},
      {"5 standard part", &CSaveDocumentHandler::ProcessStdPart, kBefore},
      {"6 made part", &CSaveDocumentHandler::RegisterMadePart, kAfter},
      {"7 design files", &CSaveDocumentHandler::RegisterDesignFiles, kBefore},
      {"8 structure", &CSaveDocumentHandler::SynchronizeStructure, kBefore},
      {"8 structure", &CSaveDocumentHandler::SynchronizeStructure, kThird},
      {"9 DWF", &CSaveDocumentHandler::PublishDWFOnSave, kBefore},
      {"10 file type", &CSaveDocumentHandler::UpdateDwgFileType, kBefore},
      {"10 file type", &CSaveDocumentHandler::UpdateDwgFileType, kThird},
      {"12 copy properties", &CSaveDocumentHandler::UpdateCopyProperties, kBefore},
      {"14 auto-assignment", &CSaveDocumentHandler::RequestAutoAssignment, kBefore},
  };
  // The drawing has the key 2002 and a type A record with a DWF job, so the DWF, file type and
  // auto-assignment steps would have something to ask if they did not look at the timing first.
  Document* drawing = Open(L"Sheet.qdw");
  // With the flag set, the copy step cannot pass merely because no copy update was wanted.
  handler_->SetUpdateCopyFlag(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.step) + " at " + std::to_string(row.timing));
    // A result of 1 lets the chain go on to the next step, and 0 ends it. A step that does not
    // serve the timing must therefore return 1, or it would keep the later steps from running.
    EXPECT_EQ(Run(row.member, drawing, row.timing), 1);
    EXPECT_EQ(Calls(), Lines{});
    EXPECT_EQ(code_, kNotHandled);
  }
}

TEST_F(SaveStepsTest, DwfAndAutoAssignmentAlsoActAtTheThirdTiming) {
  Document* drawing = Open(L"Sheet.qdw");
  // No model has been attached to the drawing in the host, so the expected call ends in a blank
  // after AutoAssignment. The test with an attached model finds the model's key 2001 in the
  // record.
  EXPECT_EQ(Run(&CSaveDocumentHandler::RequestAutoAssignment, drawing, kThird), 1);
  EXPECT_EQ(Calls(),
            Lines{L"Call \"___ForRela\" \"DB=Folder_EngineeringDocument  ZELKEY=2002 AutoAssignment \" \"\" -> 0"});
  EXPECT_EQ(Run(&CSaveDocumentHandler::PublishDWFOnSave, drawing, kThird), 1);
  EXPECT_EQ(Calls(), (Lines{L"Call \"___ForRela\" \"db=Folder_EngineeringDocument ZELKEY=2002 ___JobCreate DWFJob "
                            L"-Silent\" \"\" -> 0",
                            L"Call \"___DbUtils\" \"sync;current\" \"\" -> 0"}));
}

// ----- Steps 1, 2 and 6: records before the first write -------------------

TEST_F(SaveStepsTest, ACustomStandardPartWithoutFileGetsItsPdmNameBeforeItsFirstWrite) {
  // The step names a part only when it has neither a key nor a file. Each of the two rows after
  // the first supplies one of them, and either is enough to keep the name as it was.
  struct Row {
    const char* what;
    bool keyed;
    bool fileExists;
    bool named;
  };
  const Row rows[] = {
      {"new custom part", false, false, true},
      {"keyed custom part", true, false, false},
      {"custom part whose file exists", false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Document* part = Make(DocumentType::kPart);
    // Every row gets the same property set, so the key or the file alone accounts for the
    // different outcomes.
    part->Properties()
        .AddSet(L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81")
        ->AddProperty(L"IsCustomPart", CComVariant(L"1"));
    // The key is given to a part that has no file yet. This separates the check for a key from the
    // check for an existing file.
    if (row.keyed) Core()->SetKeyForDocument(part, L"2001");
    if (row.fileExists) {
      // The name is set first and the part then saved under it, so that the file is really on disk
      // when the step looks.
      part->SetProperty(sim::host::ids::kFullFileName, Variant::String(Folder() + L"\\Custom\\Existing.qpt"));
      ASSERT_EQ(host_.User().SaveDocument(part), S_OK);
    }
    // Taken after the row's preparation, since the last row already has a name by then: it must
    // keep Existing.qpt, while the keyed part must keep its empty name.
    const std::wstring before = part->FullFileName();
    EXPECT_EQ(Run(&CSaveDocumentHandler::PrepareCustomStdPart, part, kBefore), 1);
    if (row.named) {
      EXPECT_EQ(part->FullFileName(), Folder() + L"\\Custom\\C1.qpt");
      EXPECT_NE(RecordOf(part->FullFileName()), nullptr);
    } else {
      EXPECT_EQ(part->FullFileName(), before);
    }
  }
}

TEST_F(SaveStepsTest, TheTransferOfNewComponentsIsLeftAloneForADocumentThatIsNotTheActiveOne) {
  Document* part = New(DocumentType::kPart);
  Document* assembly = New(DocumentType::kAssembly);
  assembly->AddOccurrence(part);
  // Track is called directly here instead of through Settled, which would make the anchor active.
  // The assembly has to stay the active document, or saving the part would not show that the step
  // compares the saved document with the active one.
  Track(part);
  Track(assembly);
  // Saving the part while the assembly is active, or an assembly that has
  // nothing new, hands nothing over.
  EXPECT_EQ(Run(&CSaveDocumentHandler::TransferNewComponents, part, kBefore), 1);
  EXPECT_EQ(Calls(), Lines{});
  EXPECT_EQ(code_, kNotHandled);
}

TEST_F(SaveStepsTest, ActiveDocumentsThatCannotBeReadSkipOnlyTheTransfer) {
  Document* part = New(DocumentType::kPart);
  Document* assembly = New(DocumentType::kAssembly);
  assembly->AddOccurrence(part);
  Track(part);
  Track(assembly);
  // The object whose property fails, and the property. The first fails at the application, the
  // other two at the active assembly.
  struct Row {
    const char* what;
    DISPID failing;
    sim::host::DispatchObject* object;
  };
  const Row rows[] = {
      {"active document", sim::host::ids::kActiveDocument, &host_.App()},
      {"its references", sim::host::ids::kReferencedDocuments, assembly},
      {"its type", sim::host::ids::kDocumentType, assembly},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The fault lasts for one call only, so the step meets it once, and whatever it asks after
    // that is answered normally.
    row.object->FailNextCalls(row.failing, 1, E_FAIL);
    // The host writes all the same: the later steps must still run.
    EXPECT_EQ(Run(&CSaveDocumentHandler::TransferNewComponents, assembly, kBefore), 1);
    EXPECT_EQ(code_, kNotHandled);
    // Removes a fault that the step did not run into, which would otherwise hit the next row.
    row.object->ClearFaults();
  }
}

TEST_F(SaveStepsTest, APartMadeByThePartMakingCommandsIsRegisteredBeforeItsFirstWrite) {
  // The server learns which command is running from the host's events. Without the sinks
  // GetCurrentCommand would stay empty inside RunCommand.
  ASSERT_EQ(server_->InstallEventSinks(), S_OK);
  struct Row {
    const wchar_t* command;
    bool registered;
  };
  // The second name is written in lower case to show that the commands are recognized without
  // regard to case. The third is a command that makes no part, so the same unsaved part must stay
  // without a record under it.
  const Row rows[] = {
      {L"PartMakePartCmd", true},
      {L"partmakecomponentscmd", true},
      {L"AssemblyPlaceComponentCmd", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.command)));
    Document* made = Make(DocumentType::kPart);
    int result = 0;
    // The step has to run inside the callback. The current command is empty again as soon as the
    // command ends, as the check after the block shows, and outside a command the step registers
    // nothing.
    host_.User().RunCommand(row.command, [&] {
      EXPECT_EQ(server_->GetUserInputEvents()->GetCurrentCommand(), CString(row.command));
      result = Run(&CSaveDocumentHandler::RegisterMadePart, made, kBefore);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(server_->GetUserInputEvents()->GetCurrentCommand(), CString());
    if (row.registered) {
      ASSERT_NE(RecordOf(made->FullFileName()), nullptr);
      // The record alone is not enough: the document must know its new key as well, since other
      // steps, such as the design file step, refuse a document without one.
      EXPECT_EQ(Core()->GetKeyForDocument(made), CString(RecordOf(made->FullFileName())->key.c_str()));
    } else {
      EXPECT_EQ(made->FullFileName(), L"");
    }
  }
  // Outside a command nothing is registered.
  Document* plain = Make(DocumentType::kPart);
  EXPECT_EQ(Run(&CSaveDocumentHandler::RegisterMadePart, plain, kBefore), 1);
  EXPECT_EQ(plain->FullFileName(), L"");
}

// ----- Step 7: design files ---------------------------------------------

TEST_F(SaveStepsTest, OnlyTheSevenDesignFileExtensionsGetPdmRecords) {
  // The link name appears in two forms. The path is put in upper case, the data folder becomes
  // $(DATPATH), and every dollar sign is doubled for the lookup and doubled once more for the
  // dialog's set step. So Cost$1.fx_t is looked up as COST$$1.FX_T and written as COST$$$$1.FX_T,
  // and $(DATPATH) goes from two dollar signs to four in the same way.
  struct Row {
    const wchar_t* file;
    const wchar_t* lookup;        // "" when the extension does not count
    const wchar_t* documentType;  // "" when no record is made
    const wchar_t* linkName;
  };
  // The third file is looked up but gets no record, because record 2004 already has its link name.
  // The rows after it must not even reach the lookup: extensions that do not count, a bare dot, a
  // name without a dot, a name that is nothing but an extension, and an empty name.
  const Row rows[] = {
      {L"C:\\Vault\\Data\\Sim\\Mesh.fsat", L"$$(DATPATH)\\SIM\\MESH.FSAT", L"SAT", L"$$$$(DATPATH)\\SIM\\MESH.FSAT"},
      {L"C:\\Work\\Cost$1.fx_t", L"C:\\WORK\\COST$$1.FX_T", L"X_T", L"C:\\WORK\\COST$$$$1.FX_T"},
      {L"C:\\Vault\\Data\\Sim\\Known.fsat", L"$$(DATPATH)\\SIM\\KNOWN.FSAT", L"", L""},
      {L"C:\\Work\\Mesh.sat", L"", L"", L""},
      {L"C:\\Work\\Mesh.s", L"", L"", L""},
      {L"C:\\Work\\Mesh.T", L"", L"", L""},
      {L"C:\\Work\\Mesh.in", L"", L"", L""},
      {L"C:\\Work\\Mesh.", L"", L"", L""},
      {L"C:\\Work\\README", L"", L"", L""},
      {L".fsat", L"", L"", L""},
      {L"", L"", L"", L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.file)));
    // One referenced file per part, so that each row asks for its own.
    Document* part = Make(DocumentType::kPart);
    // The step asks for the document's key first and fails without one. The key 2001 also supplies
    // the description "Bracket" that the new record is expected to take over.
    Core()->SetKeyForDocument(part, L"2001");
    part->AddReferencedFile(row.file);
    // Protocols add up over the rows, so each row compares with the count before its own run.
    const std::size_t protocols = NewDocumentTypes().size();
    EXPECT_EQ(Run(&CSaveDocumentHandler::RegisterDesignFiles, part, kAfter), 1);
    const Lines lookups = RequestsHolding(L"UPPER(FILE_LINKNAME)");
    // An extension that does not count must stop the step before it asks the PDM anything, not
    // just before it makes a record.
    if (*row.lookup == L'\0') {
      EXPECT_EQ(lookups, Lines{});
    } else {
      ASSERT_EQ(lookups.size(), 1u);
      EXPECT_NE(lookups[0].find(std::wstring(L"'") + row.lookup + L"')"), std::wstring::npos) << lookups[0];
    }
    const Lines types = NewDocumentTypes();
    if (*row.documentType == L'\0') {
      EXPECT_EQ(types.size(), protocols);
      continue;
    }
    ASSERT_EQ(types.size(), protocols + 1);
    EXPECT_EQ(types.back(), row.documentType);
    // NewDocumentTypes above has just refreshed model_, so the last protocol here is the one this
    // row started.
    const Lines& steps = model_.Dialogs().Protocols().back().setSteps;
    // Compares the last three set steps, in order. The minimum keeps the iterator inside the list
    // when there are fewer than three, so that the comparison fails instead of reading before the
    // beginning.
    EXPECT_EQ(Lines(steps.end() - std::min<std::ptrdiff_t>(3, steps.size()), steps.end()),
              (Lines{std::wstring(L"\"FILE_LINKNAME=") + row.linkName + L"\"", L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FUN\"",
                     L"\"SHORT_DESC=Bracket\""}));
  }
  // The host's window must accept input again once the dialogs for the new records are over.
  EXPECT_TRUE(IsWindowEnabled(host_.App().MainWindow()));
}

TEST_F(SaveStepsTest, DesignFilesOfADocumentThatCannotBeAskedGoOnWithoutRegistration) {
  Document* keyless = Make(DocumentType::kPart);
  keyless->AddReferencedFile(L"C:\\Work\\Mesh.fsat");
  // A part without a key yields E_FAIL, and a part whose file list cannot be read passes on the
  // host's own error code. A drawing, in contrast, is no error: the step returns 1 for it and
  // registers nothing.
  EXPECT_EQ(Run(&CSaveDocumentHandler::RegisterDesignFiles, keyless, kAfter), E_FAIL);
  Document* part = Open(L"Model.qpt");
  part->FailNextCalls(sim::host::ids::kReferencedFiles, 1, E_ACCESSDENIED);
  EXPECT_EQ(Run(&CSaveDocumentHandler::RegisterDesignFiles, part, kAfter), E_ACCESSDENIED);
  EXPECT_EQ(Run(&CSaveDocumentHandler::RegisterDesignFiles, Open(L"Sheet.qdw"), kAfter), 1);
  EXPECT_EQ(NewDocumentTypes(), Lines{});
}

// ----- Steps 8, 9, 10 and 14 --------------------------------------------

TEST_F(SaveStepsTest, WithoutKeyTheStructureEndsTheChainAndASaveCopyIsUnlockedFirst) {
  Document* keyless = Make(DocumentType::kPart);
  EXPECT_EQ(Run(&CSaveDocumentHandler::SynchronizeStructure, keyless, kAfter), 0);
  EXPECT_EQ(Calls(), Lines{});
  Document* drawing = Open(L"Sheet.qdw");
  // This run only plays the before event that names the copy. The auto-assignment step does
  // nothing at that timing, so no request of its own gets in the way.
  Run(&CSaveDocumentHandler::RequestAutoAssignment, drawing, kBefore, Folder() + L"\\Copies\\Sheet.qdw");
  // How the synchronization itself ends is not the subject here. What counts is that the first
  // call unlocks record 2003, the copy's, and not 2002, the drawing that was saved from.
  IGNORE_RESULT(Run(&CSaveDocumentHandler::SynchronizeStructure, drawing, kAfter));
  const Lines calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(),
            L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=2003 ApplForceUnlockDocument\" \"\" -> 0");
}

TEST_F(SaveStepsTest, TheDwfIsPublishedOrItsJobMadeByTheDocumentType) {
  // An empty call list stands for two different cases: the DWF is published in the host itself, or
  // nothing is requested because this client is the job server.
  struct Row {
    const char* what;
    const wchar_t* file;
    bool jobServer;
    Lines calls;
  };
  const Row rows[] = {
      {"mode 1 without job: published here", L"Model.qpt", false, {}},
      {"mode 1 with job: the job and the sync",
       L"Sheet.qdw",
       false,
       {L"Call \"___ForRela\" \"db=Folder_EngineeringDocument ZELKEY=2002 ___JobCreate DWFJob -Silent\" \"\" -> 0",
        L"Call \"___DbUtils\" \"sync;current\" \"\" -> 0"}},
      {"the PDM's job server itself", L"Sheet.qdw", true, {}},
  };
  // Each document once: a second open would track the reference the
  // add-in's record of it holds.
  const std::map<std::wstring, Document*> documents = {{L"Model.qpt", Open(L"Model.qpt")},
                                                       {L"Sheet.qdw", Open(L"Sheet.qdw")}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The scripted reply stays in force after this row, so the job server row has to be the last
    // one. It uses the same drawing as the row before, which shows that the reply alone suppresses
    // the job.
    if (row.jobServer)
      client_.Core().ScriptReply(sim::pdm::RequestMatcher::Exactly(sim::pdm::RequestKind::kPrep, L"#(=isJobServer())"),
                                 sim::pdm::Reply::Text(L"TRUE"));
    EXPECT_EQ(Run(&CSaveDocumentHandler::PublishDWFOnSave, documents.at(row.file), kAfter), 1);
    EXPECT_EQ(Calls(), row.calls);
  }
}

TEST_F(SaveStepsTest, OnlyTheFileTypeAExactlyBecomesCrvdwgAndAKeylessDocumentEndsTheChain) {
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateDwgFileType, Open(L"Sheet.qdw"), kAfter), 1);
  EXPECT_EQ(Calls(), Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=2002 ___ChangeField "
                           L"'FILE_TYPE=CRVDWG'\" \"\" -> 0"});
  // This is record 2003, whose type is the lower case "a". It is not taken for type A, so no field
  // is changed, yet the chain goes on.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateDwgFileType, Open(L"Copies\\Sheet.qdw"), kAfter), 1);
  EXPECT_EQ(Calls(), Lines{});
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateDwgFileType, Make(DocumentType::kDrawing), kAfter), 0);
}

TEST_F(SaveStepsTest, AutoAssignmentNamesTheModelOfADrawingAndTheCopysKey) {
  Document* model = nullptr;
  Document* drawing = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Model.qpt", &model), S_OK);
  ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Sheet.qdw", &drawing), S_OK);
  // The model's key in the request comes from this reference in the host: the drawing asks with
  // 2001, while the model, which refers to nothing, asks with an empty key.
  drawing->AddReference(model);
  Settled(model);
  Settled(drawing);
  EXPECT_EQ(Run(&CSaveDocumentHandler::RequestAutoAssignment, drawing, kAfter), 1);
  EXPECT_EQ(Run(&CSaveDocumentHandler::RequestAutoAssignment, model, kAfter), 1);
  // The before event names the copy, so the after run that follows asks for the copy's record
  // 2003, still with the model 2001 of the drawing it was copied from.
  Run(&CSaveDocumentHandler::RequestAutoAssignment, drawing, kBefore, Folder() + L"\\Copies\\Sheet.qdw");
  EXPECT_EQ(Run(&CSaveDocumentHandler::RequestAutoAssignment, drawing, kAfter), 1);
  Document* unsaved = Make(DocumentType::kDrawing);
  // Besides playing the event, this run clears the copy name of the save before. Without it the
  // next after run would still have the name of the copy and could ask for record 2003 a second
  // time.
  Run(&CSaveDocumentHandler::RequestAutoAssignment, unsaved, kBefore);
  EXPECT_EQ(Run(&CSaveDocumentHandler::RequestAutoAssignment, unsaved, kAfter), 1);
  model_ = client_.Core().ModelForTesting();
  ASSERT_NE(model_.Book().Find(L"2002"), nullptr);
  EXPECT_EQ(model_.Book().Find(L"2002")->autoAssignments, Lines{L"2001"});
  EXPECT_EQ(model_.Book().Find(L"2001")->autoAssignments, Lines{L""});
  ASSERT_NE(model_.Book().Find(L"2003"), nullptr);
  EXPECT_EQ(model_.Book().Find(L"2003")->autoAssignments, Lines{L"2001"});
}

// ----- Steps 11, 12 and 13 ---------------------------------------------

TEST_F(SaveStepsTest, TheUpdateBeforeTheWriteAsksRecordsAndReleasesItsReservationsAfterIt) {
  Document* part = OpenUpdated(L"Model.qpt");
  CSettings* settings = CSettings::GetInstance();
  // The prompt mode and the armed flag make the step show its prompt, and the queued click answers
  // it with the update button. The answer must be queued first, because the dialog runs inside the
  // step.
  settings->m_nPromptPropUpdateMode = 1;
  settings->m_bPropUpdatePromptArmed = 1;
  dialogs_.QueueAnswer({sim::host::DialogAction::Click(kPromptUpdateButton)});
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, part, kBefore), 1);
  EXPECT_EQ(handler_->m_strActiveUpdateKey, CString(L"2001"));
  EXPECT_EQ(handler_->m_bUpdateRunning, 1u);
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  // The write check reserves documents while the update runs; the after
  // event of the recording document releases them in order.
  client_.Core().EditModel([](sim::pdm::PdmModel& model) {
    // Both records are marked as locked by the designer, so that the releases have something to
    // clear and the check at the end means something.
    for (const wchar_t* key : {L"2002", L"2003"}) model.PutDocument(key).fields[L"LockUser"] = L"designer";
  });
  // MatchActiveKey compares a key with the recorded one. It returns 0 when nothing is recorded, 1
  // for the recorded key, -1 for another key when no update runs, and -2 for another key while one
  // does.
  EXPECT_EQ(handler_->MatchActiveKey(L"2002"), -2);
  // The keys are added against their numeric order, so the expected sequence 2003, 2002 can only
  // come from the order of adding.
  handler_->AddDocumentToUnlock(L"2003");
  handler_->AddDocumentToUnlock(L"2002");
  // The drawing's after event arrives while the part's update is recorded. Its key 2002 is not the
  // active 2001, so it must neither end the operation nor release anything.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, Open(L"Sheet.qdw"), kAfter), 1);
  EXPECT_EQ(handler_->m_bUpdateRunning, 1u);
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, part, kAfter), 1);
  const Lines unlocks = RequestsHolding(L"___UnLock");
  ASSERT_EQ(unlocks.size(), 2u);
  EXPECT_NE(unlocks[0].find(L"ZELKEY=2003"), std::wstring::npos);
  EXPECT_NE(unlocks[1].find(L"ZELKEY=2002"), std::wstring::npos);
  EXPECT_EQ(handler_->MatchActiveKey(L"2001"), 0);
  EXPECT_TRUE(handler_->m_UnlockKeys.empty());
  // Looking at the requests shows that the unlocks were sent; this fetch is for checking that they
  // also took effect in the records.
  model_ = client_.Core().ModelForTesting();
  for (const wchar_t* key : {L"2002", L"2003"})
    EXPECT_EQ(model_.FindRecord(sim::pdm::Folder::kDocuments, key)->Field(L"LockUser").value_or(L""), L"") << key;
}

TEST_F(SaveStepsTest, TheUpdateStepsSkipsAndTheRecordWithoutUpdate) {
  Document* part = Open(L"Model.qpt");
  Document* drawing = Open(L"Sheet.qdw");
  // A document type without the prompt only records; its after event clears.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, drawing, kBefore), 1);
  EXPECT_EQ(handler_->MatchActiveKey(L"2002"), 1);
  EXPECT_EQ(handler_->MatchActiveKey(L"2001"), -1);
  // The first recorded document keeps its place. The part's type would ask for a prompt, but as
  // the drawing 2002 is still recorded, the step returns 1 without prompting and without replacing
  // the key.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, part, kBefore), 1);
  EXPECT_EQ(handler_->m_strActiveUpdateKey, CString(L"2002"));
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, drawing, kAfter), 1);
  EXPECT_EQ(handler_->MatchActiveKey(L"2002"), 0);
  // A save copy to a file the PDM knows, and the PDM's own update, leave it alone.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, drawing, kBefore, Folder() + L"\\Copies\\Sheet.qdw"),
            1);
  EXPECT_EQ(handler_->MatchActiveKey(L"2002"), 0);
  // The symbol says that the PDM itself is updating the document. The step must then not even
  // record it, or an operation would be left open that this save did not start.
  client_.Core().EditModel([](sim::pdm::PdmModel& model) { model.SetSymbol(L"UpdateDocumentInProgress", L"1"); });
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, drawing, kBefore), 1);
  EXPECT_EQ(handler_->MatchActiveKey(L"2002"), 0);
  // Holds for the whole test, including the part's run, whose type does have the prompt switched
  // on.
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(SaveStepsTest, ACopysPropertiesAreUpdatedOnceAfterItsSave) {
  Document* drawing = Open(L"Sheet.qdw");
  const std::wstring copy = Folder() + L"\\Copies\\Sheet.qdw";
  handler_->SetUpdateCopyFlag(1);
  Run(&CSaveDocumentHandler::UpdateCopyProperties, drawing, kBefore);
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateCopyProperties, drawing, kAfter), 1);
  EXPECT_EQ(handler_->m_bUpdateCopy, 1u);  // no copy: the flag waits
  Run(&CSaveDocumentHandler::UpdateCopyProperties, drawing, kBefore, copy);
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateCopyProperties, drawing, kAfter), 1);
  // The call names the copy's file, in quotes of its own because it is one argument inside the
  // command text.
  EXPECT_EQ(Calls(), Lines{L"Call \"ApplCall\" \"ZELDUpdateProps2 \"" + copy + L"\"\" \"\" -> 0"});
  // There is no before run in between, so Run has not cleared the copy name. The update was used
  // up by the first after run and must not be sent again.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateCopyProperties, drawing, kAfter), 1);
  EXPECT_EQ(Calls(), Lines{});
}

TEST_F(SaveStepsTest, TheMassPropertiesAreComputedAfreshBeforeTheWriteAlsoWithoutKey) {
  // The host command is looked up so that its runs can be counted. The count shows whether the
  // step really triggered a new computation or just read old values.
  sim::host::ButtonDefinition* update = host_.App().Definitions().FindButton(L"AppUpdateMassPropertiesCmd");
  ASSERT_NE(update, nullptr);
  Document* keyless = Make(DocumentType::kAssembly);
  EXPECT_EQ(Run(&CSaveDocumentHandler::PropertiesToKESTRANA, keyless, kBefore), 1);
  EXPECT_EQ(update->Runs(), 1);
  // With cached results left on, the mass could come from an earlier computation. The single read
  // in the next check shows that the values were then fetched once.
  EXPECT_FALSE(keyless->Definition()->Mass().CachesResults());
  EXPECT_EQ(keyless->Definition()->Mass().MassReads(), 1);
  // A drawing has none; after the write nothing is computed.
  EXPECT_EQ(Run(&CSaveDocumentHandler::PropertiesToKESTRANA, Open(L"Sheet.qdw"), kBefore), 1);
  EXPECT_EQ(Run(&CSaveDocumentHandler::PropertiesToKESTRANA, keyless, kAfter), 1);
  // The count is still the 1 from the first run, so neither the drawing nor the run after the
  // write has started the command again.
  EXPECT_EQ(update->Runs(), 1);
}

// ----- The update operation ends on every path --------------------------

class SaveOperationEndTest : public SaveStepsTest {
 protected:
  // The part's before event records and runs the update; the drawing was
  // reserved for it.
  Document* StartUpdate() {
    // Leaves an operation open for the tests to end in different ways: key 2001 recorded, the
    // update running, and 2002 locked in the PDM and listed for release. The closing check for -2
    // makes sure of this, since ExpectEnded would also pass if the update had never begun.
    Document* part = OpenUpdated(L"Model.qpt");
    CSettings* settings = CSettings::GetInstance();
    // These settings let the update run without a dialog, so no answer is queued.
    settings->m_nPromptPropUpdateMode = 0;
    settings->m_bRespondPromptPropUpdate = 1;
    EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, part, kBefore), 1);
    client_.Core().EditModel(
        [](sim::pdm::PdmModel& model) { model.PutDocument(L"2002").fields[L"LockUser"] = L"designer"; });
    handler_->AddDocumentToUnlock(L"2002");
    EXPECT_EQ(handler_->MatchActiveKey(L"2002"), -2);
    return part;
  }
  // Asks for 2002 although 2001 was the recorded key. As long as anything is recorded the answer
  // for 2002 is not 0, so this proves that the record is gone. The lock in the PDM is checked as
  // well, because an emptied list does not show that the release was sent.
  void ExpectEnded() {
    EXPECT_EQ(handler_->MatchActiveKey(L"2002"), 0);
    EXPECT_EQ(handler_->m_bUpdateRunning, 0u);
    EXPECT_TRUE(handler_->m_UnlockKeys.empty());
    model_ = client_.Core().ModelForTesting();
    EXPECT_EQ(model_.FindRecord(sim::pdm::Folder::kDocuments, L"2002")->Field(L"LockUser").value_or(L""), L"");
  }
};

TEST_F(SaveOperationEndTest, ASaveCancelledBeforeTheWriteEndsIt) {
  Document* part = StartUpdate();
  handler_->BeginSave(part, kBefore, &code_);
  // Set after BeginSave, which was given the address of code_, to play an event whose handling was
  // turned into a cancel. No after event follows a cancelled save, so the operation has to end
  // now.
  code_ = kCancel;
  handler_->SettleUpdateOperation(0, CSaveDocumentHandler::ChainRun());
  ExpectEnded();
}

TEST_F(SaveOperationEndTest, AnAfterChainThatStopsBeforeTheUpdateEndsIt) {
  Document* part = StartUpdate();
  handler_->BeginSave(part, kAfter, &code_);
  // In this file's numbering the structure is step 8 and the update belongs to a later one, so a
  // chain that stops at 8 does not reach the step that would normally end the operation.
  handler_->SettleUpdateOperation(8, CSaveDocumentHandler::ChainRun());
  ExpectEnded();
}

TEST_F(SaveOperationEndTest, AnotherDocumentsAfterChainLeavesItRunning) {
  StartUpdate();
  // The drawing's chain stops at the same step, but its key is not the recorded one. The part's
  // own after event is still to come and will end the operation.
  handler_->BeginSave(Open(L"Sheet.qdw"), kAfter, &code_);
  handler_->SettleUpdateOperation(8, CSaveDocumentHandler::ChainRun());
  EXPECT_EQ(handler_->MatchActiveKey(L"2002"), -2);
  handler_->EndUpdateOperation();
}

TEST_F(SaveOperationEndTest, WithoutAddInServerTheChainEndsAndSoDoesTheOperation) {
  Document* part = Open(L"Model.qpt");
  CSettings::GetInstance()->m_nPromptPropUpdateMode = 0;
  Core()->SetServer(nullptr);
  // Here the step ends the chain with 0. Nothing may stay recorded, or MatchActiveKey would hold
  // back the update of the documents saved later.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, part, kBefore), 0);
  EXPECT_EQ(handler_->MatchActiveKey(L"2001"), 0);
  EXPECT_EQ(handler_->m_bUpdateRunning, 0u);
}

TEST_F(SaveOperationEndTest, TheDeactivationReleasesTheReservationsWhileTheClientIsThere) {
  StartUpdate();
  // The reservation is released by deleting the handler, without any after event. The client is
  // still connected at this point, so the request can reach the PDM.
  CSaveDocumentHandler::DeleteInstance();
  handler_ = nullptr;
  model_ = client_.Core().ModelForTesting();
  EXPECT_EQ(model_.FindRecord(sim::pdm::Folder::kDocuments, L"2002")->Field(L"LockUser").value_or(L""), L"");
}

TEST_F(SaveOperationEndTest, AReleaseThePdmRefusesIsKeptForTheNextReleasePoint) {
  Document* part = StartUpdate();
  client_.Core().FailMatchingRequest(sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kCall, L"___UnLock"),
                                     E_FAIL);
  // A refused release neither ends the chain nor keeps the operation open. The key moves to the
  // core's list of locked documents, where the explicit release below finds it; that one succeeds
  // and clears the lock in the record.
  EXPECT_EQ(Run(&CSaveDocumentHandler::UpdateFromPDMBeforeSave, part, kAfter), 1);
  EXPECT_EQ(handler_->MatchActiveKey(L"2001"), 0);
  EXPECT_EQ(Core()->LockedDocuments(), std::vector<CString>{L"2002"});
  Core()->ReleaseLockedDocument(L"2002");
  model_ = client_.Core().ModelForTesting();
  EXPECT_EQ(model_.FindRecord(sim::pdm::Folder::kDocuments, L"2002")->Field(L"LockUser").value_or(L""), L"");
}

// ----- Log lines and status texts of the steps after the write --------------

class SaveStepLogTest : public SaveStepsTest {
 protected:
  // The log lines since the last call that hold the text.
  Lines LogHolding(const std::wstring& text) {
    // Reads the whole log but searches only from seen_ on, and then moves seen_ to the end whether
    // or not lines matched. Two searches for different texts in the same stretch do not work: the
    // second finds nothing.
    const Lines all = log_.Read();
    Lines found;
    for (std::size_t i = seen_; i < all.size(); ++i)
      if (all[i].find(text) != std::wstring::npos) found.push_back(all[i]);
    seen_ = all.size();
    return found;
  }
  // Compares the end of the line only, so whatever the log puts before the message does not
  // matter. The length check comes first because the subtraction of the unsigned sizes would wrap
  // around for a line shorter than the text.
  static bool EndsWith(const std::wstring& line, const std::wstring& end) {
    return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
  }

  pdmtest::LogLines log_;
  std::size_t seen_ = 0;
};

TEST_F(SaveStepLogTest, TheStructureStepLogsItsStartAndShowsItsStatusBeforeCollecting) {
  Document* part = Open(L"Model.qpt");
  IGNORE_RESULT(Run(&CSaveDocumentHandler::SynchronizeStructure, part, kAfter));
  const Lines started = LogHolding(L"synchronizing structure");
  ASSERT_FALSE(started.empty());
  EXPECT_TRUE(EndsWith(started.front(), L"Start synchronizing structure for  ZELKEY: 2001")) << started.front();
  ASSERT_FALSE(host_.App().StatusBarHistory().empty());
  EXPECT_NE(host_.App().StatusBarHistory().back().find(L"Synchronizing structure"), std::wstring::npos);
}

TEST_F(SaveStepLogTest, ADwfJobIsBracketedByItsLogLinesAndAPublicationIsNot) {
  Document* part = Open(L"Model.qpt");
  Document* drawing = Open(L"Sheet.qdw");
  EXPECT_EQ(Run(&CSaveDocumentHandler::PublishDWFOnSave, part, kAfter), 1);
  // The part's type has no job, so the DWF is published in the host without these lines. The
  // status text appears all the same: the fixture's "Publishing DWF" followed by three dots.
  EXPECT_EQ(LogHolding(L"publishing DWF on save"), Lines{});
  EXPECT_NE(host_.App().StatusBarHistory().back().find(L"Publishing DWF ..."), std::wstring::npos);
  EXPECT_EQ(Run(&CSaveDocumentHandler::PublishDWFOnSave, drawing, kAfter), 1);
  const Lines lines = LogHolding(L"publishing DWF on save");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(EndsWith(lines[0], L"Start publishing DWF on save for ZELKEY: 2002")) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], L"End publishing DWF on save for ZELKEY: 2002")) << lines[1];
}

TEST_F(SaveStepLogTest, ASaveCopysDwfIsPublishedForTheCopysFile) {
  Document* drawing = Open(L"Sheet.qdw");
  const std::wstring copy = Folder() + L"\\Copies\\Sheet.qdw";
  // Plays the before event with the copy's name, which the after run below then finds.
  Run(&CSaveDocumentHandler::PublishDWFOnSave, drawing, kBefore, copy);
  EXPECT_EQ(Run(&CSaveDocumentHandler::PublishDWFOnSave, drawing, kAfter), 1);
  // The copy's key decides, and the publication looks the copy's file up.
  EXPECT_EQ(RequestsHolding(L"ZELKEYfromPath").size(), 1u);
  const Lines lines = LogHolding(L"publishing DWF on save");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(EndsWith(lines[0], L"ZELKEY: 2003")) << lines[0];
}

TEST_F(SaveStepLogTest, TheTransferToThePdmStartsWithItsLineOnlyWhenTheDocumentTypeAsks) {
  // Switches the transfer off for type A only. The fixture sets nothing of the kind for QPT, and
  // the part of that type does start the transfer.
  client_.Core().EditModel(
      [](sim::pdm::PdmModel& model) { model.SetDocumentTypeSetting(L"A", L"TransferPropertiesOnSave", L"0"); });
  EXPECT_EQ(Run(&CSaveDocumentHandler::PropertiesToKESTRANA, Open(L"Sheet.qdw"), kAfter), 1);
  EXPECT_EQ(LogHolding(L"PropertiesToKESTRANA"), Lines{});
  IGNORE_RESULT(Run(&CSaveDocumentHandler::PropertiesToKESTRANA, Open(L"Model.qpt"), kAfter));
  const Lines lines = LogHolding(L"PropertiesToKESTRANA");
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(
      EndsWith(lines.front(), L"PropertiesToKESTRANA: Start transferring properties to Kestrana for ZELKEY: 2001"))
      << lines.front();
}

// ----- Whole saves through the host, with the PDM or the designer refusing --

class SaveFaultTest : public SaveStepsTest {
 protected:
  void SetUp() override {
    SaveStepsTest::SetUp();
    // With the sinks in place, the host's own save sends its events to the add-in, so these tests
    // run the whole chain instead of calling a step through Run.
    ASSERT_EQ(server_->InstallEventSinks(), S_OK);
  }
  // Nothing the save took is left behind: no reservation, no operation
  // recorded, the designer can work in the host.
  void ExpectNothingLeft() {
    model_ = client_.Core().ModelForTesting();
    for (const sim::pdm::Record& record : model_.Records(sim::pdm::Folder::kDocuments))
      EXPECT_EQ(record.Field(L"LockUser").value_or(L""), L"") << record.key;
    // A result of 0 means that nothing is recorded at all. If another document were recorded, the
    // answer for 2001 would be negative, so this one key is enough.
    EXPECT_EQ(handler_->MatchActiveKey(L"2001"), 0);
    EXPECT_TRUE(handler_->m_UnlockKeys.empty());
    EXPECT_TRUE(IsWindowEnabled(host_.App().MainWindow()));
  }
};

// A keyed part with a design file, dirty, saved with the host's own save:
// whatever the PDM or the designer refuses, the host writes the file.
TEST_F(SaveFaultTest, ASaveCompletesWhateverTheStepsRequestsAnswer) {
  struct Row {
    const char* what;
    // Runs just before the save and sets up what goes wrong in it. Answers, faults and scripts
    // last until they are used or cleared, which is why the loop clears the PDM's after each save.
    std::function<void()> fault;
    bool designerCancels;     // the PDM's dialog of the design file
    std::size_t designFiles;  // records the save made for its own design file
  };
  const Row rows[] = {
      {"no fault", [] {}, false, 1},
      {"the designer cancels the update prompt",
       [this] {
         CSettings* settings = CSettings::GetInstance();
         settings->m_nPromptPropUpdateMode = 1;
         settings->m_bPropUpdatePromptArmed = 1;
         dialogs_.QueueAnswer({sim::host::DialogAction::Escape()});
       },
       false, 1},
      {"the designer cancels the design file's dialog", [] {}, true, 0},
      {"the client gone at the design file's lookup",
       [this] {
         client_.Core().FailMatchingRequest(
             sim::pdm::RequestMatcher::Containing(sim::pdm::RequestKind::kPrep, L"UPPER(FILE_LINKNAME)"),
             sim::pdm::kServerUnavailable);
       },
       false, 0},
      {"the design file's dialog refused by the PDM",
       [this] {
         client_.Core().ScriptReply(
             sim::pdm::RequestMatcher::Exactly(sim::pdm::RequestKind::kCall, L"StartNewModal SAT"),
             sim::pdm::Reply::Value(-1));
       },
       false, 0},
  };
  Document* part = OpenUpdated(L"Model.qpt");
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row's own design file; one that an earlier row's fault left
    // unregistered is asked again at each later save.
    const std::wstring linkName = L"MESH" + std::to_wstring(++number) + L".FSAT";
    part->AddReferencedFile(L"C:\\Work\\" + linkName);
    const std::size_t before = NewDocumentTypes().size();
    // The PDM's dialog saves the new record without showing itself.
    const std::wstring answer = row.designerCancels ? L"!" : Folder() + L"\\Design\\" + linkName;
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& model) { model.Dialogs().ScriptAnswer(L"SaveNewModalNoDialog", answer); });
    row.fault();
    // The document must be dirty for every row, because the save before has cleared the flag. The
    // check after the save then shows that the file was written despite the fault.
    part->SetModified(true);
    EXPECT_EQ(host_.User().SaveDocument(part), S_OK);
    EXPECT_FALSE(part->IsModified());
    // This call also refreshes model_, and the loop below reads the protocols from it.
    const std::size_t after = NewDocumentTypes().size();
    std::size_t made = 0;
    for (std::size_t i = before; i < after; ++i) {
      const sim::pdm::DialogProtocol& protocol = model_.Dialogs().Protocols()[i];
      const bool ownFile =
          std::any_of(protocol.setSteps.begin(), protocol.setSteps.end(),
                      [&](const std::wstring& step) { return step.find(linkName) != std::wstring::npos; });
      // Only a protocol that names this row's own file and ended with a key is counted. If a later
      // save asks again for MESH3.FSAT, which the designer's cancel left unregistered, that must
      // not count as a record for MESH4.FSAT.
      if (ownFile && !protocol.createdKey.empty()) ++made;
    }
    EXPECT_EQ(made, row.designFiles);
    ExpectNothingLeft();
    client_.Core().ClearFaults();
    client_.Core().ClearScripts();
    // The fault that makes the server unavailable costs the add-in its connection. It is made
    // again only after the faults are cleared, so that the next row starts with a working client.
    if (!theKestranaApp.HasCallback()) {
      ASSERT_TRUE(pdmtest::Connect(client_, theKestranaApp));
    }
  }
}

// The part's before event started the update from the PDM; the assembly's
// before event is refused (the designer may not write it) and the host
// abandons the whole save: no after event will come, so the update ends now.
TEST_F(SaveFaultTest, AnUpdateEndsWhenALaterDocumentOfTheSaveIsRefused) {
  Document* part = OpenUpdated(L"Model.qpt");
  Document* assembly = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Cart.qam", &assembly), S_OK);
  assembly->AddOccurrence(part);
  Settled(assembly);
  CSettings::GetInstance()->m_nPromptPropUpdateMode = 0;
  // Both documents are dirty, so the host writes the part as well as the assembly, and the part's
  // before event comes first.
  part->SetModified(true);
  assembly->SetModified(true);
  // Record 2005 gives the designer read rights only. The refusal makes the host give up the whole
  // save, the part included, although nothing was wrong with the part.
  EXPECT_EQ(host_.User().SaveDocument(assembly), E_ABORT);
  // Shows that the part's step really got as far as asking for the prompt setting. Without this,
  // the checks for a clean end would also pass if no update had been tried.
  EXPECT_EQ(RequestsHolding(L"#(DTY:PromptPropUpdate)").size(), 1u);
  ExpectNothingLeft();
  EXPECT_EQ(handler_->m_bUpdateRunning, 0u);
}

// The custom standard part got its PDM name at its before event; the host
// then abandons the assembly's save (the designer may not write the
// assembly). The next save writes the part under that name: no second
// record, nothing asked twice.
TEST_F(SaveFaultTest, ADocumentNamedForAnAbandonedSaveKeepsItsNameForTheNext) {
  Document* part = New(DocumentType::kPart);
  part->Properties()
      .AddSet(L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81")
      ->AddProperty(L"IsCustomPart", CComVariant(L"1"));
  Document* assembly = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(Folder() + L"\\Cart.qam", &assembly), S_OK);
  assembly->AddOccurrence(part);
  // The part is updated from the PDM at its second save: the host's
  // transactions keep it.
  Settled(assembly);
  assembly->SetModified(true);
  EXPECT_EQ(host_.User().SaveDocument(assembly), E_ABORT);
  // The name given at the before event survives the abandoned save, although no file has been
  // written under it yet.
  const std::wstring named = part->FullFileName();
  EXPECT_EQ(named, Folder() + L"\\Custom\\C1.qpt");
  ASSERT_NE(RecordOf(named), nullptr);
  // The PDM grants the designer the new record, and now the assembly too.
  const std::wstring newKey = RecordOf(named)->key;
  // The assembly needs write rights for the second save to go through, and so does the part, which
  // now has a record of its own and is checked like any other document.
  client_.Core().EditModel([&](sim::pdm::PdmModel& model) {
    model.PutDocument(L"2005").fields[L"DynamicRights"] = L"W";
    model.PutDocument(newKey).fields[L"DynamicRights"] = L"W";
  });
  const std::size_t protocols = NewDocumentTypes().size();
  EXPECT_EQ(host_.User().SaveDocument(assembly), S_OK);
  EXPECT_EQ(part->FullFileName(), named);
  // The count of dialog protocols is unchanged, so the second save has used the existing record
  // and not made another for the same part.
  EXPECT_EQ(NewDocumentTypes().size(), protocols);
  ExpectNothingLeft();
}

}  // namespace
