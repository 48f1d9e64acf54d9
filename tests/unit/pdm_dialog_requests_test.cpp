// Golden transcripts of the gateway's dialog protocols against the simulated
// Kestrana client: the new document, the new attachment, the copy and the
// new version, the selection dialogs and the smaller dialogs, each with the
// designer's cancel ("!" and empty), the failure paths, what the PDM holds
// afterwards, and what hostile values send.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/callback_marshaling.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/transcript_verifier.h"
#include "zel/result.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::pdm::PdmModel;
using sim::pdm::Reply;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The PDM that each test starts from. Document 1001 is current and is an engineering part; 2001 is
// a standard part that tests make current when the entity type matters. USERID ends up in
// UPDATED_BY of a new record, and ZELS549 is the text shown when the PDM refuses a document type.
// The first document made on top of this fixture gets the key 9001.
constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[document 1001]
path = C:\Work\Bracket.crvprt
DOCNAME0 = C:\Work\Bracket.crvprt
FILE_TYPE = QPT
ENTITY_TYPE = ZEL.DOC.ENG
SHORT_DESC = Bracket

[document 2001]
path = C:\Lib\Screw.crvprt
ENTITY_TYPE = ZEL.DOC.ENG.STD

[texts]
ZELS549 = This document type cannot be created here.

[symbols]
USERID = designer
)";

// The request that goes out right before a dialog opens. It has the key 1001 built in, so a test
// that makes 2001 current has to write its own Asked line for #ZELKEY.
constexpr wchar_t kProbe[] = L"Prep \"#ZELKEY\" -> \"1001\"";
constexpr wchar_t kPlate[] = L"C:\\Work\\Plate.crvprt";

// The line for setting one symbol. An assignment that ends in "=" clears the symbol, and Symbol()
// then reads "(unset)"; "CRV_PSEUDO_MODAL=0" on the other hand leaves a symbol with the value "0".
std::wstring Env(const std::wstring& assignment) {
  return L"Call \"___Environment\" \"" + assignment + L"\" \"\" -> 0";
}
// The line for one verb with one argument; the second argument of the call is empty in these
// protocols. The result is part of the line, so a step that the PDM answers with -1 or -100 has to
// be expected with that number.
std::wstring Step(const wchar_t* verb, const std::wstring& argument, int result = 0) {
  return L"Call \"" + std::wstring(verb) + L"\" \"" + argument + L"\" \"\" -> " + std::to_wstring(result);
}
// The line for an expression that the PDM evaluated. Both texts go in without any escaping, so
// quotes inside an expression stand in the line just as they were sent.
std::wstring Asked(const std::wstring& expression, const std::wstring& answer) {
  return L"Prep \"" + expression + L"\" -> \"" + answer + L"\"";
}
// Kept apart from Confirmed because some tests need the bare expression, either to script a reply
// for it or to build the line of a request that failed. The dialog gets the name of the symbol as
// well as its value, which is why a name left in the symbol matters.
std::wstring ConfirmExpression(const wchar_t* procedure) {
  return L"@(=calldbpproc(\"" + std::wstring(procedure) + L"\", \"NewModalFileName\", \"$(NewModalFileName)\"))";
}
std::wstring Confirmed(const wchar_t* procedure, const std::wstring& answer) {
  return Asked(ConfirmExpression(procedure), answer);
}
// The title and types must come in their sent form: the title inside apostrophes with its own
// apostrophes doubled, then the types, as in 'Open' QPT.
std::wstring SelectExpression(const wchar_t* procedure, const std::wstring& titleAndTypes) {
  return L"@(=calldbpproc(\"" + std::wstring(procedure) + L"\", \"" + titleAndTypes + L"\", \"$(choosenDocument)\"))";
}
// The key lookup that follows a confirmed document. The answer "0" stands for a path that the PDM
// has no record of.
std::wstring KeyOfPath(const std::wstring& path, const std::wstring& key) {
  return Asked(L"@(ZELKEYfromPath \"" + path + L"\")", key);
}
// The last step of a successful creation. It puts the current user into the record, which the
// tests read back as UPDATED_BY.
std::wstring UserUpdated(const std::wstring& key) {
  return Step(L"___ForRela", L"db=Folder_All_Document ZELKEY=" + key + L" UpdateUserDateAndName");
}

// Lets a test write the field entries as a braced list and hand them over as the CStringList
// pointer that the requests take. The list lives inside the object, so the object must outlive the
// request.
class Entries {
 public:
  // The order is kept, and it matters: each entry becomes a set step of its own, and the tests
  // compare those steps in sequence.
  Entries(std::initializer_list<const wchar_t*> entries) {
    for (const wchar_t* entry : entries) list_.AddTail(entry);
  }
  // Taking the address gives the inner list, so &fields fits the parameter directly. The address
  // of the wrapper itself is only to be had through std::addressof.
  CStringList* operator&() { return &list_; }

 private:
  CStringList list_;
};

// Each test gets its own simulated client with the fixture above. The client, the add-in object
// and the log reader come from the base class; this class adds the message box script and short
// ways to script answers and to read the model back.
class DialogRequestsTest : public pdmtest::GatewayClientTest {
 protected:
  // The box script is in place before the client starts, so a message box during the start meets
  // the script as well. A fatal failure in StartClient ends the set-up here, and the test body is
  // then not run.
  void SetUp() override {
    sim::host::InstallMessageBoxScript(boxes_);
    ASSERT_NO_FATAL_FAILURE(StartClient(kFixture));
  }
  // Runs even when the set-up or the test body failed, and takes the box script down while boxes_
  // still exists.
  void TearDown() override {
    sim::host::RemoveMessageBoxScript();
    StopClient();
  }

  // The requests that one action sent, from a clean transcript.
  Lines Sent(const std::function<void()>& action) { return pdmtest::RequestsSentBy(client_, action); }
  // The designer's answer to the next dialog of the procedure.
  void Answer(const wchar_t* procedure, const wchar_t* answer) {
    client_.Core().EditModel([&](PdmModel& model) { model.Dialogs().ScriptAnswer(procedure, answer); });
  }
  void SetSymbol(const wchar_t* name, const wchar_t* value) {
    client_.Core().EditModel([&](PdmModel& model) { model.SetSymbol(name, value); });
  }
  // A copy taken at this moment. Requests sent later do not show in it, so tests call this after
  // the action that they check.
  PdmModel Model() { return client_.Core().ModelForTesting(); }
  // Tells three cases apart: "(no document)" when the key has no record, "(none)" when the record
  // lacks the field, and otherwise the value, which may be empty.
  std::wstring Field(const wchar_t* key, const wchar_t* field) {
    // The copy has to stay in a local variable because the record pointer points into it.
    const PdmModel model = Model();
    const sim::pdm::Record* record = model.FindRecord(sim::pdm::Folder::kDocuments, key);
    return record != nullptr ? record->Field(field).value_or(L"(none)") : L"(no document)";
  }
  // The value at this moment, after the request has ended. For what held while a dialog was open,
  // use SymbolWhenShown.
  std::wstring Symbol(const wchar_t* name) { return Model().Symbol(name).value_or(L"(unset)"); }
  // Reads the symbols recorded with the dialog when it opened. This is the only way to see
  // settings that the request clears again before it returns, such as the attachment parent.
  std::wstring SymbolWhenShown(const sim::pdm::ShownDialog& dialog, const wchar_t* name) {
    const auto found = dialog.symbols.find(name);
    return found != dialog.symbols.end() ? found->second : L"(unset)";
  }
  // Returns an empty dialog when none was shown, so that a comparison fails with a readable
  // message instead of reading past an empty list.
  sim::pdm::ShownDialog LastShown() {
    const PdmModel model = Model();
    return model.Dialogs().Shown().empty() ? sim::pdm::ShownDialog{} : model.Dialogs().Shown().back();
  }

  // Stands in for real message boxes and keeps their text and style, which the refusal test reads.
  sim::host::MessageBoxScript boxes_;
};

// --- New document -------------------------------------------------------------

TEST_F(DialogRequestsTest, NewDocumentRunsTheWholeProtocolAndTheNewRecordIsUpdatedForTheUser) {
  Answer(L"ConfirmNewModal", kPlate);
  // The leftover text proves that the request writes the out parameter itself. Tests that expect
  // no file start the same way, since an untouched variable would otherwise look like a correct
  // empty answer.
  CString file = L"stale";
  Entries fields{L"\"SHORT_DESC=Plate\"", L"\"FILE_LINKNAME=$$$$(DATPATH)\\PLATE.CRVPRT\""};
  // The order is the contract. Type and extension come first, then the update symbol, then the
  // caller's entries. The entity type is asked because entries were given and none of them names
  // it; the answer ZEL.DOC.ENG needs no correction, so no set step follows. The symbol is cleared
  // before the dialog, and the key lookup and user update come only after a file name is back.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, &fields, 1, L"QPT"), 0); }),
            (Lines{Step(L"StartNewModal", L"DTY:QPT"), Step(L"SetNewModal", L"FILE_TYPE=QPT"),
                   Step(L"SetNewModal", L"FILE_EXT=QPT"), Step(L"SetNewModal", L"Symbol:UpdatePropsInApp=TRUE"),
                   Step(L"SetNewModal", L"\"SHORT_DESC=Plate\""),
                   Step(L"SetNewModal", L"\"FILE_LINKNAME=$$$$(DATPATH)\\PLATE.CRVPRT\""),
                   Asked(L"#(ENTITY_TYPE)", L"ZEL.DOC.ENG"), Asked(L"$CrvSaveAll", L""), Env(L"NewModalFileName="),
                   kProbe, Confirmed(L"ConfirmNewModal", kPlate), KeyOfPath(kPlate, L"9001"), UserUpdated(L"9001")}));
  EXPECT_STREQ(file, kPlate);
  EXPECT_EQ(Field(L"9001", L"FILE_TYPE"), L"QPT");
  EXPECT_EQ(Field(L"9001", L"SHORT_DESC"), L"Plate");
  EXPECT_EQ(Field(L"9001", L"FILE_LINKNAME"), L"$$$$(DATPATH)\\PLATE.CRVPRT");
  EXPECT_EQ(Field(L"9001", L"UPDATED_BY"), L"designer");
  // A name left over from an earlier document could be taken for this dialog's answer, so the
  // symbol has to be empty by the time the dialog opens.
  EXPECT_EQ(SymbolWhenShown(LastShown(), L"NewModalFileName"), L"(unset)") << "cleared before the confirm";
  EXPECT_EQ(SymbolWhenShown(LastShown(), L"UpdatePropsInApp"), L"TRUE");
  // Checks the whole transcript once more for requests in a form that the simulated client does
  // not know.
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).NoUnknownForms());
}

TEST_F(DialogRequestsTest, TheConfirmDialogRunsOnTheWorkerThread) {
  if (!sim::pdm::ProxiesTellTheCallerThread()) GTEST_SKIP() << "the runtime's proxies do not tell the caller";
  Answer(L"ConfirmNewModal", kPlate);
  CString file;
  // Without this the search below could stop at a dialog request sent before the one under test.
  client_.Core().ClearTranscript();
  EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L""), 0);
  const std::vector<sim::pdm::TranscriptEntry> entries = client_.Core().Transcript();
  // Of the requests in this protocol only the dialog contains calldbpproc, so this finds the
  // confirm without spelling out its full expression.
  const auto dialog = std::find_if(entries.begin(), entries.end(), [](const sim::pdm::TranscriptEntry& entry) {
    return entry.request.text.find(L"calldbpproc") != std::wstring::npos;
  });
  ASSERT_NE(dialog, entries.end());
  // An id of zero would also differ from this thread's id, so it has to be ruled out before the
  // next check means anything.
  EXPECT_NE(dialog->callerThreadId, 0u);
  EXPECT_NE(dialog->callerThreadId, GetCurrentThreadId());
  // Only the dialog moves to another thread. The save-all question before it still comes from the
  // thread that called NewDocument.
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(entries).CameFrom(
      RequestMatcher::Exactly(RequestKind::kPrep, L"$CrvSaveAll"), GetCurrentThreadId()));
}

// What the set steps and the confirm are for each kind of caller.
TEST_F(DialogRequestsTest, SetStepsAndConfirmFollowTheTypesTheEntriesAndTheSaveAllState) {
  // One caller of NewDocument, the PDM state it meets and what must follow from both. Set steps
  // are written without their verb, as the model's protocol stores them.
  struct Case {
    const char* name;
    const wchar_t* docType;
    const wchar_t* fileType;
    int withDialog;
    // No value passes a null list, while an empty vector passes a list without entries. The two
    // differ: a null list skips the entity type question and an empty list still asks it.
    std::optional<std::vector<const wchar_t*>> entries;
    const wchar_t* currentDocument;
    const wchar_t* saveAll;
    bool inTransfer;
    Lines setSteps;
    bool probesEntityType;
    // The procedure that must run in the end, and the one that gets the scripted answer:
    // ConfirmNewModal with the designer, SaveNewModalNoDialog without.
    const wchar_t* confirm;
    const wchar_t* saveAllButtonWhenShown;
  };
  const wchar_t* kUpdate = L"Symbol:UpdatePropsInApp=TRUE";
  // FILE_TYPE is the file type if there is one, and otherwise the first word of the document type:
  // "QPT QAM" gives QPT, while "DTY:QPT" is one word and goes whole. FILE_EXT is sent only with a
  // file type. With document 2001 current the PDM answers ZEL.DOC.ENG.STD and a step sets
  // ZEL.DOC.ENG, unless an entry names the entity type already. The two cases that save without a
  // dialog also run inside a transfer, which shows that no save-all button is offered there.
  const Case cases[] = {
      {"whole type without file type",
       L"DTY:QPT",
       L"",
       1,
       std::nullopt,
       L"1001",
       L"",
       false,
       {L"FILE_TYPE=DTY:QPT", kUpdate},
       false,
       L"ConfirmNewModal",
       L"(unset)"},
      {"type list: its first word",
       L"QPT QAM",
       L"",
       1,
       std::nullopt,
       L"1001",
       L"",
       false,
       {L"FILE_TYPE=QPT", kUpdate},
       false,
       L"ConfirmNewModal",
       L"(unset)"},
      {"file type: type and extension",
       L"DTY:QAM",
       L"QAM",
       1,
       std::nullopt,
       L"1001",
       L"",
       false,
       {L"FILE_TYPE=QAM", L"FILE_EXT=QAM", kUpdate},
       false,
       L"ConfirmNewModal",
       L"(unset)"},
      {"entries probe the entity type",
       L"STDQPT",
       L"",
       1,
       std::vector<const wchar_t*>{L"\"SHORT_DESC=M6\""},
       L"1001",
       L"",
       false,
       {L"FILE_TYPE=STDQPT", kUpdate, L"\"SHORT_DESC=M6\""},
       true,
       L"ConfirmNewModal",
       L"(unset)"},
      {"a standard part becomes engineering",
       L"DTY:QPT",
       L"",
       1,
       std::vector<const wchar_t*>{},
       L"2001",
       L"",
       false,
       {L"FILE_TYPE=DTY:QPT", kUpdate, L"ENTITY_TYPE=ZEL.DOC.ENG"},
       true,
       L"ConfirmNewModal",
       L"(unset)"},
      {"a named entity type is not probed",
       L"DTY:QPT",
       L"",
       1,
       std::vector<const wchar_t*>{L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FRM\""},
       L"2001",
       L"",
       false,
       {L"FILE_TYPE=DTY:QPT", kUpdate, L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FRM\""},
       false,
       L"ConfirmNewModal",
       L"(unset)"},
      {"no dialog asked",
       L"DTY:QPT",
       L"",
       0,
       std::nullopt,
       L"1001",
       L"",
       true,
       {L"FILE_TYPE=DTY:QPT", kUpdate},
       false,
       L"SaveNewModalNoDialog",
       L"(unset)"},
      {"save all chosen earlier",
       L"DTY:QPT",
       L"",
       1,
       std::nullopt,
       L"1001",
       L"1",
       true,
       {L"FILE_TYPE=DTY:QPT", kUpdate},
       false,
       L"SaveNewModalNoDialog",
       L"(unset)"},
      {"save-all button inside a transfer",
       L"DTY:QPT",
       L"",
       1,
       std::nullopt,
       L"1001",
       L"",
       true,
       {L"FILE_TYPE=DTY:QPT", kUpdate},
       false,
       L"ConfirmNewModal",
       L"TRUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one client, so each round sets the current document, both save-all symbols
    // and the answer again. A "1" left in CrvSaveAll would send the next case down the path
    // without a dialog.
    client_.Core().EditModel([&](PdmModel& model) {
      model.SetCurrentDocument(c.currentDocument);
      model.SetSymbol(L"CrvSaveAll", c.saveAll);
      model.SetSymbol(L"CrvSaveAllButton", L"");
      model.Dialogs().ScriptAnswer(c.confirm, kPlate);
    });
    // The transfer begins before the transcript is cleared and ends after it is read, so requests
    // of its own would not mix with those of NewDocument.
    if (c.inTransfer) app_.BeginTransferComponents();
    CStringList list;
    if (c.entries) {
      for (const wchar_t* entry : *c.entries) list.AddTail(entry);
    }
    CString file;
    const Lines sent = Sent([&] {
      EXPECT_EQ(app_.NewDocument(c.docType, file, c.entries ? &list : nullptr, c.withDialog, c.fileType), 0);
    });
    if (c.inTransfer) app_.EndTransferComponents();
    EXPECT_STREQ(file, kPlate);
    const PdmModel model = Model();
    // Calling back() on an empty list is undefined, so the test stops here if no protocol was
    // started.
    ASSERT_FALSE(model.Dialogs().Protocols().empty());
    // Compared with what the PDM took in, not with the transcript, so this also shows that the
    // steps reached the protocol of this document.
    EXPECT_EQ(model.Dialogs().Protocols().back().setSteps, c.setSteps);
    // The expected line carries the answer for the current document, so a question answered for
    // the wrong document counts as missing. One side of the comparison is a wstring on purpose:
    // two wchar_t pointers would compare addresses, not text.
    EXPECT_EQ(std::count(sent.begin(), sent.end(),
                         Asked(L"#(ENTITY_TYPE)",
                               c.currentDocument == std::wstring(L"2001") ? L"ZEL.DOC.ENG.STD" : L"ZEL.DOC.ENG")),
              c.probesEntityType ? 1 : 0);
    EXPECT_EQ(LastShown().procedure, c.confirm);
    EXPECT_EQ(SymbolWhenShown(LastShown(), L"CrvSaveAllButton"), c.saveAllButtonWhenShown);
    // Offered for the one dialog only.
    EXPECT_EQ(Symbol(L"CrvSaveAllButton"), c.saveAllButtonWhenShown == std::wstring(L"TRUE") ? L"FALSE" : L"(unset)");
  }
}

// Only attachment 1 is an attachment and only attachment 0 sends the file
// extension: any other value runs the document's verbs without either.
TEST_F(DialogRequestsTest, AnAttachmentValueOtherThanZeroOrOneSendsNoExtension) {
  // A standard part is current because the entity type question separates the two kinds: a
  // document has its type asked and corrected, an attachment does not.
  client_.Core().EditModel([](PdmModel& model) { model.SetCurrentDocument(L"2001"); });
  Answer(L"ConfirmNewModal", kPlate);
  CString file;
  Entries fields{L"\"SHORT_DESC=Plate\""};
  // The value 2 is neither of the two known ones. The file type QPT is given, yet no FILE_EXT step
  // follows, and the parent key 1001 shows up in no line. The verbs, the entity type question and
  // its correction are those of a document.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.RunNewDocumentDialog(L"DTY:QPT", file, &fields, 1, L"QPT", 2, L"1001"), 0); }),
            (Lines{Step(L"StartNewModal", L"DTY:QPT"), Step(L"SetNewModal", L"FILE_TYPE=QPT"),
                   Step(L"SetNewModal", L"Symbol:UpdatePropsInApp=TRUE"), Step(L"SetNewModal", L"\"SHORT_DESC=Plate\""),
                   Asked(L"#(ENTITY_TYPE)", L"ZEL.DOC.ENG.STD"), Step(L"SetNewModal", L"ENTITY_TYPE=ZEL.DOC.ENG"),
                   Asked(L"$CrvSaveAll", L""), Env(L"NewModalFileName="), Asked(L"#ZELKEY", L"2001"),
                   Confirmed(L"ConfirmNewModal", kPlate), KeyOfPath(kPlate, L"9001"), UserUpdated(L"9001")}));
  EXPECT_STREQ(file, kPlate);
}

// A cancel is an empty answer or one that starts with "!", whatever comes after the mark. The
// request still answers 0, so a caller can tell a cancel only by the empty file name.
TEST_F(DialogRequestsTest, ACancelledConfirmMakesNoFileAndUpdatesNoRecord) {
  for (const wchar_t* cancel : {L"!", L"", L"!cancelled"}) {
    SCOPED_TRACE(testing::Message() << "answer \"" << std::wstring(cancel) << "\"");
    Answer(L"ConfirmNewModal", cancel);
    CString file = L"stale";
    const Lines sent = Sent([&] { EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L""), 0); });
    EXPECT_STREQ(file, L"");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Confirmed(L"ConfirmNewModal", cancel)) << "no key lookup, no user update";
    // The cancel also reached the PDM's side: its protocol ended without making a record.
    EXPECT_EQ(Model().Dialogs().Protocols().back().createdKey, L"");
  }
  // 9001 is the key that the first creation would have been given, so its absence shows that none
  // of the three rounds made a document.
  EXPECT_EQ(Field(L"9001", L"DOCNAME0"), L"(no document)");
}

// Each case makes one step answer something other than zero and expects that number back from
// NewDocument. The count includes the failing line: the field entry is the fifth, after the start,
// type, extension and update symbol. A call that fails outright, without an answer, comes back as
// -2.
TEST_F(DialogRequestsTest, NewDocumentEndsAtTheFirstFailingStepWithItsResult) {
  struct Case {
    const char* name;
    RequestMatcher step;
    Reply reply;
    int result;
    std::size_t linesSent;
  };
  const Case cases[] = {
      {"start", RequestMatcher::Exactly(RequestKind::kCall, L"StartNewModal DTY:QPT"), Reply::Value(5), 5, 1},
      {"file type", RequestMatcher::Exactly(RequestKind::kCall, L"SetNewModal FILE_TYPE=QPT"), Reply::Value(-3), -3, 2},
      {"file extension", RequestMatcher::Exactly(RequestKind::kCall, L"SetNewModal FILE_EXT=QPT"), Reply::Value(7), 7,
       3},
      {"field entry", RequestMatcher::Exactly(RequestKind::kCall, L"SetNewModal \"SHORT_DESC=Plate\""),
       Reply::Value(-1), -1, 5},
      {"call failed", RequestMatcher::Exactly(RequestKind::kCall, L"StartNewModal DTY:QPT"),
       Reply::Failure(sim::pdm::kCallRejected), -2, 2},  // and the connection probe
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripts from the round before would still apply. The start step scripted to answer 5 would
    // end every later case at its first line.
    client_.Core().ClearScripts();
    client_.Core().ScriptReply(c.step, c.reply);
    CString file = L"stale";
    Entries fields{L"\"SHORT_DESC=Plate\""};
    // Equal line counts show that no step follows the failing one, neither the dialog nor a step
    // that would undo the start.
    const Lines sent = Sent([&] { EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, &fields, 1, L"QPT"), c.result); });
    EXPECT_EQ(sent.size(), c.linesSent);
    EXPECT_STREQ(file, L"");
  }
}

TEST_F(DialogRequestsTest, ThePdmsOwnRefusalIsShownOnceAndAnswersZero) {
  // The number -100 is treated apart from other failures: the text ZELS549 is fetched from the PDM
  // and shown, and the caller gets 0 instead of -100. To the caller it then looks like a cancel.
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kCall, L"StartNewModal DTY:QPT"), Reply::Value(-100));
  CString file = L"stale";
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L"QPT"), 0); }),
            (Lines{Step(L"StartNewModal", L"DTY:QPT", -100),
                   L"Utex \"ZELS549\" -> \"This document type cannot be created here.\""}));
  EXPECT_STREQ(file, L"");
  // Exactly one box also guards the index below.
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"This document type cannot be created here.");
  // The low four bits of the style hold the choice of buttons. The mask leaves icon and other
  // flags out of the comparison.
  EXPECT_EQ(boxes_.Shown()[0].style & 0xF, static_cast<UINT>(MB_OK));
}

// The creation counts as done when the dialog names a file, even if the key lookup then finds
// nothing. The caller gets the path and the result 0.
TEST_F(DialogRequestsTest, AFileThePdmHasNoKeyForSendsNoUpdateOnAnEmptyKey) {
  // The dialog names a file that the PDM then does not find.
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kPrep, ConfirmExpression(L"ConfirmNewModal")),
                             Reply::Text(L"C:\\Elsewhere\\Lost.crvprt"));
  CString file;
  const Lines sent = Sent([&] { EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L""), 0); });
  EXPECT_STREQ(file, L"C:\\Elsewhere\\Lost.crvprt");
  ASSERT_FALSE(sent.empty());
  // The lookup is the last request. The answer "0" is not taken for a key, so no update goes out
  // for ZELKEY=0.
  EXPECT_EQ(sent.back(), KeyOfPath(L"C:\\Elsewhere\\Lost.crvprt", L"0"));
}

TEST_F(DialogRequestsTest, WithoutClientTheNewDocumentRequestsAnswerMinusOneAndSendNothing) {
  // From here on the add-in has no client to talk to. All the calls share one recording, so a
  // single request from any of them would fail the comparison with the empty list.
  app_.ReleaseCallback();
  CString file = L"stale";
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L"QPT"), -1);
              EXPECT_STREQ(file, L"");
              app_.SetNewFileExtension(L"xml");
              EXPECT_EQ(app_.NewAttachment(L"XML", file, nullptr, 1, L"", L"1001"), -1);
              EXPECT_EQ(app_.CopyDocument(L"1001", 0, file, 1), -1);
            }),
            Lines{});
}

// --- New attachment -----------------------------------------------------------

TEST_F(DialogRequestsTest, NewAttachmentSetsItsSymbolsRunsTheAttachmentVerbsAndClearsThemAgain) {
  Answer(L"ConfirmNewAttachmentModal", L"C:\\Work\\Bracket.xml");
  // The extension is handed over before the request and is held for the next attachment only. It
  // travels as the symbol fileExt and not as a set step.
  app_.SetNewFileExtension(L"xml");
  CString file;
  Entries fields{L"\"ENTITY_TYPE=ZEL.DOC.SECONDARY\"", L"\"SHORT_DESC=Bracket\""};
  // The parent comes first and is cleared last. The folder is cleared and then set again, so a
  // folder from an earlier request cannot remain. Although the file type XML is given there is no
  // FILE_EXT step, and the entity type is not asked. The clearing at the end waits for the key
  // lookup and the user update.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.NewAttachment(L"XML", file, &fields, 1, L"XML", L"1001"), 0); }),
            (Lines{Env(L"attachment_parent_zelkey=1001"),
                   Env(L"folderAttachment="),
                   Env(L"fileExt=xml"),
                   Env(L"ActivatedBy=NEWATTACHMENT"),
                   Env(L"folderAttachment=Folder_Attachment"),
                   Step(L"StartNewAttachmentModal", L"XML"),
                   Step(L"SetNewAttachmentModal", L"FILE_TYPE=XML"),
                   Step(L"SetNewAttachmentModal", L"Symbol:UpdatePropsInApp=TRUE"),
                   Step(L"SetNewAttachmentModal", L"\"ENTITY_TYPE=ZEL.DOC.SECONDARY\""),
                   Step(L"SetNewAttachmentModal", L"\"SHORT_DESC=Bracket\""),
                   Asked(L"$CrvSaveAll", L""),
                   Env(L"NewModalFileName="),
                   kProbe,
                   Confirmed(L"ConfirmNewAttachmentModal", L"C:\\Work\\Bracket.xml"),
                   KeyOfPath(L"C:\\Work\\Bracket.xml", L"9001"),
                   UserUpdated(L"9001"),
                   Env(L"folderAttachment="),
                   Env(L"fileExt="),
                   Env(L"ActivatedBy="),
                   Env(L"attachment_parent_zelkey=")}));
  EXPECT_STREQ(file, L"C:\\Work\\Bracket.xml");
  EXPECT_EQ(Field(L"9001", L"ATTACHMENT_PARENT"), L"1001");
  EXPECT_EQ(Field(L"9001", L"ATTACHMENT_FOLDER"), L"Folder_Attachment");
  // The lower case shows where the value comes from: the symbol fileExt held "xml", while the file
  // type passed to the request was "XML".
  EXPECT_EQ(Field(L"9001", L"FILE_EXT"), L"xml");
  EXPECT_EQ(Field(L"9001", L"ENTITY_TYPE"), L"ZEL.DOC.SECONDARY");
  EXPECT_EQ(SymbolWhenShown(LastShown(), L"ActivatedBy"), L"NEWATTACHMENT");
  // These symbols belong to the whole client session. Left set, they would turn up in the next
  // dialog that reads them.
  for (const wchar_t* symbol : {L"folderAttachment", L"fileExt", L"ActivatedBy", L"attachment_parent_zelkey"})
    EXPECT_EQ(Symbol(symbol), L"(unset)") << symbol;

  // The extension served that one request.
  Answer(L"ConfirmNewAttachmentModal", L"!");
  // No call to SetNewFileExtension comes before this one. The third line is the fileExt step,
  // after parent and folder, and it has to be empty now instead of repeating "xml".
  const Lines next = Sent([&] { EXPECT_EQ(app_.NewAttachment(L"XML", file, nullptr, 1, L"", L"1001"), 0); });
  ASSERT_GE(next.size(), 3u);
  EXPECT_EQ(next[2], Env(L"fileExt="));
  EXPECT_STREQ(file, L"");
}

// The document type is compared without regard to case: both spellings lead to
// Folder_Attachment_Markup in place of Folder_Attachment.
TEST_F(DialogRequestsTest, MarkupAttachmentsGoToTheirFolderAndAnExtensionWithABlankIsNotSent) {
  for (const wchar_t* markup : {L"DWF_MARKUP", L"dwf_Markup"}) {
    Answer(L"ConfirmNewAttachmentModal", L"C:\\Work\\Review.dwfx");
    // A blank makes this no single extension, so the step is dropped altogether instead of being
    // sent empty. The later steps move up by one, which is why ActivatedBy is expected at index 2
    // and the folder at index 3.
    app_.SetNewFileExtension(L"dwfx dwf");
    CString file;
    const Lines sent = Sent([&] { EXPECT_EQ(app_.NewAttachment(markup, file, nullptr, 1, L"", L"1001"), 0); });
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[2], Env(L"ActivatedBy=NEWATTACHMENT")) << "no fileExt step";
    EXPECT_EQ(sent[3], Env(L"folderAttachment=Folder_Attachment_Markup"));
    EXPECT_EQ(SymbolWhenShown(LastShown(), L"folderAttachment"), L"Folder_Attachment_Markup");
  }
}

// The settings go out before the start step, so every way out after that point has to clear them:
// a failing start, a refusal by the PDM and a failing set step. The results follow the rules for
// documents, including 0 for a refusal.
TEST_F(DialogRequestsTest, AnAttachmentThatEndsEarlyStillClearsItsSettings) {
  struct Case {
    const char* name;
    RequestMatcher step;
    Reply reply;
    int result;
  };
  const Case cases[] = {
      {"start fails", RequestMatcher::Exactly(RequestKind::kCall, L"StartNewAttachmentModal XML"), Reply::Value(5), 5},
      {"PDM refuses", RequestMatcher::Exactly(RequestKind::kCall, L"StartNewAttachmentModal XML"), Reply::Value(-100),
       0},
      {"set step fails", RequestMatcher::Exactly(RequestKind::kCall, L"SetNewAttachmentModal FILE_TYPE=XML"),
       Reply::Value(-4), -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_.Core().ClearScripts();
    client_.Core().ScriptReply(c.step, c.reply);
    // Set again in each round because every request uses the extension up, even one that fails.
    app_.SetNewFileExtension(L"xml");
    CString file = L"stale";
    const Lines sent =
        Sent([&] { EXPECT_EQ(app_.NewAttachment(L"XML", file, nullptr, 1, L"XML", L"1001"), c.result); });
    EXPECT_STREQ(file, L"");
    ASSERT_GE(sent.size(), 4u);
    // The last four lines are the clearing in its fixed order, with the parent at the end. Nothing
    // may follow them, and the size check above keeps the iterator arithmetic inside the list.
    EXPECT_EQ(Lines(sent.end() - 4, sent.end()), (Lines{Env(L"folderAttachment="), Env(L"fileExt="),
                                                        Env(L"ActivatedBy="), Env(L"attachment_parent_zelkey=")}));
    for (const wchar_t* symbol : {L"folderAttachment", L"fileExt", L"ActivatedBy", L"attachment_parent_zelkey"})
      EXPECT_EQ(Symbol(symbol), L"(unset)") << symbol;
  }
  // Nor does the extension stay for the next attachment.
  client_.Core().ClearScripts();
  Answer(L"ConfirmNewAttachmentModal", L"!");
  CString file;
  // The last failed case had "xml" set. Had the failure kept it, the third line here would read
  // fileExt=xml.
  const Lines next = Sent([&] { EXPECT_EQ(app_.NewAttachment(L"XML", file, nullptr, 1, L"", L"1001"), 0); });
  ASSERT_GE(next.size(), 3u);
  EXPECT_EQ(next[2], Env(L"fileExt="));
}

// The parent is checked before the first symbol is set, so there is nothing to clear and the
// transcript stays empty. A blank inside the number, text after it and a plain zero all fail the
// check and give -1. Blanks around a good key are a different matter and are cut off, as the table
// of outside values shows for a selection.
TEST_F(DialogRequestsTest, AnAttachmentOfAParentThatIsNoKeySendsNothing) {
  for (const wchar_t* parent : {L"10 01", L"1001 OR 1=1", L"0"}) {
    SCOPED_TRACE(testing::Message() << "parent \"" << std::wstring(parent) << "\"");
    app_.SetNewFileExtension(L"xml");
    CString file = L"stale";
    EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.NewAttachment(L"XML", file, nullptr, 1, L"", parent), -1); }), Lines{});
    EXPECT_STREQ(file, L"");
  }
}

// No parent is not a hostile parent: the symbol is cleared and the PDM
// decides. An attachment never has its entity type probed, even when the
// current document is a standard part.
TEST_F(DialogRequestsTest, AnAttachmentWithoutParentClearsTheParentAndRunsItsProtocol) {
  client_.Core().EditModel([](PdmModel& model) { model.SetCurrentDocument(L"2001"); });
  Answer(L"ConfirmNewAttachmentModal", L"C:\\Work\\Notes.xml");
  app_.SetNewFileExtension(L"xml");
  CString file = L"stale";
  Entries fields{L"\"SHORT_DESC=Notes\""};
  // The parent step is sent with an empty value, so a parent from an earlier request cannot take
  // this attachment. FILE_TYPE falls back to the document type because the file type is empty.
  // Document 2001 is current, as the #ZELKEY answer shows, yet there is no question for the entity
  // type.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.NewAttachment(L"XML", file, &fields, 1, L"", L""), 0); }),
            (Lines{Env(L"attachment_parent_zelkey="), Env(L"folderAttachment="), Env(L"fileExt=xml"),
                   Env(L"ActivatedBy=NEWATTACHMENT"), Env(L"folderAttachment=Folder_Attachment"),
                   Step(L"StartNewAttachmentModal", L"XML"), Step(L"SetNewAttachmentModal", L"FILE_TYPE=XML"),
                   Step(L"SetNewAttachmentModal", L"Symbol:UpdatePropsInApp=TRUE"),
                   Step(L"SetNewAttachmentModal", L"\"SHORT_DESC=Notes\""), Asked(L"$CrvSaveAll", L""),
                   Env(L"NewModalFileName="), Asked(L"#ZELKEY", L"2001"),
                   Confirmed(L"ConfirmNewAttachmentModal", L"C:\\Work\\Notes.xml"),
                   KeyOfPath(L"C:\\Work\\Notes.xml", L"9001"), UserUpdated(L"9001"), Env(L"folderAttachment="),
                   Env(L"fileExt="), Env(L"ActivatedBy="), Env(L"attachment_parent_zelkey=")}));
  EXPECT_STREQ(file, L"C:\\Work\\Notes.xml");
  EXPECT_EQ(Field(L"9001", L"ATTACHMENT_PARENT"), L"");
  // The field is absent, not empty: the attachment was given no entity type at all, neither its
  // own nor a corrected one.
  EXPECT_EQ(Field(L"9001", L"ENTITY_TYPE"), L"(none)");
}

// --- Copy and new version -----------------------------------------------------

TEST_F(DialogRequestsTest, CopyAndNewVersionRunTheirProtocolUnderThePseudoModalFlag) {
  // One way to copy document 1001. The confirm lines are those between clearing the file name and
  // resetting the flag, and the marker is the field in which the new record names its source.
  struct Case {
    const char* name;
    int newVersion;
    int withDialog;
    bool inTransfer;
    const wchar_t* start;
    Lines confirm;
    const wchar_t* marker;
  };
  const std::wstring copy = L"C:\\Work\\Bracket_copy.crvprt";
  // Only the value 1 makes a new version; 0 and 2 both run the copy verb. The save-all button is
  // offered around the dialog only inside a transfer and only when there is a dialog, so the case
  // without one has no button lines although it runs inside a transfer.
  const Case cases[] = {
      {"copy", 0, 1, false, L"StartCopyModal", {kProbe, Confirmed(L"ConfirmNewModal", copy)}, L"COPY_OF"},
      {"new version",
       1,
       1,
       false,
       L"StartNewVersionModal",
       {kProbe, Confirmed(L"ConfirmNewModal", copy)},
       L"VERSION_OF"},
      {"any other value copies",
       2,
       1,
       false,
       L"StartCopyModal",
       {kProbe, Confirmed(L"ConfirmNewModal", copy)},
       L"COPY_OF"},
      {"without dialog", 0, 0, true, L"StartCopyModal", {kProbe, Confirmed(L"SaveNewModalNoDialog", copy)}, L"COPY_OF"},
      {"inside a transfer",
       0,
       1,
       true,
       L"StartCopyModal",
       {Env(L"CrvSaveAllButton=TRUE"), kProbe, Confirmed(L"ConfirmNewModal", copy), Env(L"CrvSaveAllButton=FALSE")},
       L"COPY_OF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer goes to the procedure that this case should run. If the other one ran instead,
    // both the transcript and the file name would differ.
    Answer(c.withDialog == 1 ? L"ConfirmNewModal" : L"SaveNewModalNoDialog", copy.c_str());
    // The PDM's save-all state does not count for a copy.
    SetSymbol(L"CrvSaveAll", L"1");
    if (c.inTransfer) app_.BeginTransferComponents();
    CString file;
    // The flag goes up only after the start step has worked, and it comes down as the very last
    // request. Unlike NewDocument, a copy sends no file type and no question for CrvSaveAll, and
    // it ends without a key lookup or user update.
    Lines expected{Step(c.start, L"1001"), Env(L"CRV_PSEUDO_MODAL=1"),
                   Step(L"SetNewModal", L"Symbol:UpdatePropsInApp=TRUE"), Env(L"NewModalFileName=")};
    expected.insert(expected.end(), c.confirm.begin(), c.confirm.end());
    expected.push_back(Env(L"CRV_PSEUDO_MODAL=0"));
    EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.CopyDocument(L"1001", c.newVersion, file, c.withDialog), 0); }), expected);
    if (c.inTransfer) app_.EndTransferComponents();
    EXPECT_EQ(std::wstring(file), copy);
    // The key is read from the protocol because each round makes one more document, so no fixed
    // key would fit them all.
    const std::wstring created = Model().Dialogs().Protocols().back().createdKey;
    EXPECT_EQ(Field(created.c_str(), c.marker), L"1001");
    EXPECT_EQ(Field(created.c_str(), L"SHORT_DESC"), L"Bracket") << "the source's fields";
    // The flag is "1" while the dialog is open and "0" afterwards. It is reset to a value and not
    // cleared, so it does not read as unset.
    EXPECT_EQ(SymbolWhenShown(LastShown(), L"CRV_PSEUDO_MODAL"), L"1");
    EXPECT_EQ(Symbol(L"CRV_PSEUDO_MODAL"), L"0");
  }
}

// A cancel takes the same way out as a success. The confirm is the last request but one, and the
// flag reset still follows it.
TEST_F(DialogRequestsTest, ACancelledCopyMakesNoFileAndResetsTheFlag) {
  for (const wchar_t* cancel : {L"!", L""}) {
    SCOPED_TRACE(testing::Message() << "answer \"" << std::wstring(cancel) << "\"");
    Answer(L"ConfirmNewModal", cancel);
    CString file = L"stale";
    const Lines sent = Sent([&] { EXPECT_EQ(app_.CopyDocument(L"1001", 0, file, 1), 0); });
    EXPECT_STREQ(file, L"");
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], Confirmed(L"ConfirmNewModal", cancel));
    EXPECT_EQ(sent.back(), Env(L"CRV_PSEUDO_MODAL=0"));
  }
}

TEST_F(DialogRequestsTest, ACopyThatCannotStartSetsNoFlag) {
  // The start step's own answer, -1, is passed on. The flag is set only after that step, so a
  // failed start leaves nothing to reset and the symbol was never touched.
  CString file = L"stale";
  // The PDM knows no document 4711: its start step refuses.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.CopyDocument(L"4711", 0, file, 1), -1); }),
            (Lines{Step(L"StartCopyModal", L"4711", -1)}));
  EXPECT_EQ(Symbol(L"CRV_PSEUDO_MODAL"), L"(unset)");
  // No key at all: nothing is asked.
  for (const wchar_t* key : {L"", L"10 01", L"1001 OR 1=1", L"0"}) {
    // A key that fails the check ends the copy with 0 and an empty file name. This differs from an
    // attachment with a bad parent, which answers -1.
    EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.CopyDocument(key, 1, file, 1), 0); }), Lines{}) << std::wstring(key);
    EXPECT_STREQ(file, L"");
  }
}

// The simulated client is replaced by a small callback that can throw while it handles a request.
// It records requests in a form of its own, the verb and arguments parted by bars, so the expected
// lines look different from the rest of the file.
TEST_F(DialogRequestsTest, AnExceptionInTheCopyIsLoggedAndTheFlagsAreStillReset) {
  struct Case {
    const char* name;
    const wchar_t* throwingRequest;
    bool inTransfer;
    Lines requests;
  };
  const Case cases[] = {
      {"in a set step",
       L"Call SetNewModal",
       false,
       {L"Call StartCopyModal|1001|", L"Call ___Environment|CRV_PSEUDO_MODAL=1|",
        L"Call SetNewModal|Symbol:UpdatePropsInApp=TRUE|", L"Call ___Environment|CRV_PSEUDO_MODAL=0|"}},
      // The dialog's connection probe runs on this thread: the save-all
      // button must not stay offered.
      {"while the dialog opens",
       L"Prep #ZELKEY",
       true,
       {L"Call StartCopyModal|1001|", L"Call ___Environment|CRV_PSEUDO_MODAL=1|",
        L"Call SetNewModal|Symbol:UpdatePropsInApp=TRUE|", L"Call ___Environment|NewModalFileName=|",
        L"Call ___Environment|CrvSaveAllButton=TRUE|", L"Prep #ZELKEY", L"Call ___Environment|CrvSaveAllButton=FALSE|",
        L"Call ___Environment|CRV_PSEUDO_MODAL=0|"}},
  };
  // The log is not emptied between the cases, so the expected number of error lines grows by one
  // each round: 1, then 2. A second error line from one copy would show up as a wrong count.
  std::ptrdiff_t logged = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdmtest::FakeCallback pdm;
    // Limits the callback to one exception per case, so the requests that reset the flags
    // afterwards get through and are recorded.
    bool thrown = false;
    pdm.during = [&] {
      // The request being handled is already the last one in the list when this runs. Finding the
      // text at position 0 tests for a prefix, so the case can name a verb without its arguments.
      if (!thrown && pdm.requests.back().rfind(c.throwingRequest, 0) == 0) {
        thrown = true;
        throw std::bad_alloc();
      }
    };
    // The add-in lets go of the simulated client first and then takes the callback in its place.
    app_.ReleaseCallback();
    ASSERT_EQ(app_.SetCallback(static_cast<IQRTCallback*>(&pdm)), S_OK);
    if (c.inTransfer) app_.BeginTransferComponents();
    // Drops what connecting and beginning the transfer may have sent, so the list holds the
    // requests of the copy alone.
    pdm.requests.clear();
    CString file = L"stale";
    // The exception does not reach the caller. The result is 0, as for a cancel, so only the empty
    // file name and the log tell that something went wrong.
    EXPECT_EQ(app_.CopyDocument(L"1001", 0, file, 1), 0);
    EXPECT_STREQ(file, L"");
    EXPECT_EQ(pdm.requests, c.requests);
    if (c.inTransfer) app_.EndTransferComponents();
    // The callback is a local of this round, so the add-in has to let go of it before the round
    // ends.
    app_.ReleaseCallback();
    const Lines lines = log_.Read();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"ERROR: CKestranaApplication::CopyDocument() failed"), ++logged);
  }
}

// --- Selection ----------------------------------------------------------------

TEST_F(DialogRequestsTest, EachSelectionModeShowsItsDialogAndEndsByClearingTheParent) {
  // One way to ask for a selection. The dialog lines are only the middle part; the clearing of
  // choosenDocument before them and of the parent after them is the same for every mode and is
  // added in the loop.
  struct Case {
    const char* name;
    std::function<int(CKestranaApplication&, CString&)> select;
    const wchar_t* procedure;
    Lines dialog;
    const wchar_t* parentWhenShown;
  };
  const std::wstring chosen = L"C:\\Work\\Cover.crvprt";
  // The modes differ in their procedure and in how a parent is used. With a parent key the symbol
  // is set and the dialog runs through ___ForRela with that key; without one the same procedure is
  // called plainly and no parent is set beforehand.
  const Case cases[] = {
      {"documents",
       [](CKestranaApplication& app, CString& out) { return app.SelectDocument(L"#Txcrvt242", L"QPT QAM", out); },
       L"SelectDocument",
       {kProbe, Asked(SelectExpression(L"SelectDocument", L"'#Txcrvt242' QPT QAM"), chosen)},
       L"(unset)"},
      {"unknown mode",
       [](CKestranaApplication& app, CString& out) {
         // The mode 7 is not a known one and falls back to the plain document selection. The
         // parent 1001 is dropped with it: no line carries it and the symbol is unset while the
         // dialog is open.
         return app.RunSelectDocumentDialog(L"Open", L"QPT", out, 7, L"1001");
       },
       L"SelectDocument",
       {kProbe, Asked(SelectExpression(L"SelectDocument", L"'Open' QPT"), chosen)},
       L"(unset)"},
      {"attachments of the parent",
       [](CKestranaApplication& app, CString& out) {
         return app.SelectAttachmentDocument(L"Markups", L"DWF_MARKUP", out, L"1001");
       },
       L"SelectAttachmentDocument",
       {Env(L"attachment_parent_zelkey=1001"), kProbe,
        Asked(L"@(=calldbpproc(\"___ForRela\", \"db=Folder_EngineeringDocument ZELKEY=1001 SelectAttachmentDocument "
              L"'Markups' DWF_MARKUP\", \"$(choosenDocument)\"))",
              chosen)},
       L"1001"},
      {"attachments without parent",
       [](CKestranaApplication& app, CString& out) {
         return app.SelectAttachmentDocument(L"Markups", L"DWF_MARKUP", out, L"");
       },
       L"SelectAttachmentDocument",
       {kProbe, Asked(SelectExpression(L"SelectAttachmentDocument", L"'Markups' DWF_MARKUP"), chosen)},
       L"(unset)"},
      {"related drawings",
       [](CKestranaApplication& app, CString& out) {
         return app.SelectRelatedDrawing(L"#TxCRVT740", L"QDW CRVDWG", out);
       },
       L"SelectRelatedDrawing",
       {kProbe, Asked(SelectExpression(L"SelectRelatedDrawing", L"'#TxCRVT740' QDW CRVDWG"), chosen)},
       L"(unset)"},
      {"all documents",
       [](CKestranaApplication& app, CString& out) { return app.SelectDocumentFromAll(L"Insert", L"XML", out); },
       L"SelectDocumentFromAll",
       {kProbe, Asked(SelectExpression(L"SelectDocumentFromAll", L"'Insert' XML"), chosen)},
       L"(unset)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.procedure, chosen.c_str());
    CString selected = L"stale";
    // The old choice is cleared before the dialog, so that a cancel cannot bring back the file
    // chosen last time. The parent is cleared at the end even in modes that did not set it.
    Lines expected{Env(L"choosenDocument=")};
    expected.insert(expected.end(), c.dialog.begin(), c.dialog.end());
    expected.push_back(Env(L"attachment_parent_zelkey="));
    EXPECT_EQ(Sent([&] { EXPECT_EQ(c.select(app_, selected), 0); }), expected);
    EXPECT_EQ(std::wstring(selected), chosen);
    EXPECT_EQ(LastShown().procedure, c.procedure);
    // Only the attachment mode with a key has a parent while the dialog is open. After the request
    // it is gone in every mode, as the check of the symbol further down shows.
    EXPECT_EQ(SymbolWhenShown(LastShown(), L"attachment_parent_zelkey"), c.parentWhenShown);
    EXPECT_EQ(SymbolWhenShown(LastShown(), L"choosenDocument"), L"(unset)") << "cleared before the dialog";
    EXPECT_EQ(Symbol(L"attachment_parent_zelkey"), L"(unset)");
  }
  // Both values come from the last case. The apostrophes around 'Insert' only mark the title in
  // the request and are not part of what the dialog shows.
  EXPECT_EQ(LastShown().title, L"Insert");
  EXPECT_EQ(LastShown().types, L"XML");
}

// A cancel and a failed dialog look the same to the caller: the result is 0 and the selection is
// empty. In both cases the parent is still cleared as the last request.
TEST_F(DialogRequestsTest, ACancelledOrFailedSelectionChoosesNothing) {
  for (const wchar_t* cancel : {L"!", L""}) {
    Answer(L"SelectDocument", cancel);
    CString selected = L"stale";
    const Lines sent = Sent([&] { EXPECT_EQ(app_.SelectDocument(L"Open", L"QPT", selected), 0); });
    EXPECT_STREQ(selected, L"");
    EXPECT_EQ(sent.back(), Env(L"attachment_parent_zelkey="));
  }
  // The dialog itself fails: no choice, and the request still ends cleanly.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"calldbpproc"),
                                     sim::pdm::kCallRejected);
  CString selected = L"stale";
  const Lines sent = Sent([&] { EXPECT_EQ(app_.SelectDocument(L"Open", L"QPT", selected), 0); });
  EXPECT_STREQ(selected, L"");
  EXPECT_EQ(sent.back(), Env(L"attachment_parent_zelkey="));
}

// If the old choice cannot be cleared, the dialog must not open, because its answer could not be
// told from that old choice. The failed call gives -2, and since no parent was set by then, none
// is cleared.
TEST_F(DialogRequestsTest, ASelectionWhoseFirstStepFailsSendsNothingMore) {
  client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kCall, L"___Environment choosenDocument="),
                                     sim::pdm::kCallRejected);
  CString selected = L"stale";
  const Lines sent =
      Sent([&] { EXPECT_EQ(app_.SelectAttachmentDocument(L"Markups", L"DWF_MARKUP", selected, L"1001"), -2); });
  // Only the first line is compared in full, as a failed call may be followed by a probe of the
  // connection. The count below then rules out the dialog and the parent steps by name.
  EXPECT_EQ(sent.front(), L"Call \"___Environment\" \"choosenDocument=\" \"\" -> failed 0x80010001");
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [](const std::wstring& line) {
                            return line.find(L"calldbpproc") != std::wstring::npos ||
                                   line.find(L"attachment_parent") != std::wstring::npos;
                          }),
            0);
  EXPECT_STREQ(selected, L"");

  // With no client at all the result is -1 and not -2, and not even the clearing step is tried.
  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.SelectRelatedDrawing(L"#TxCRVT740", L"QDW", selected), -1); }), Lines{});
}

// --- The smaller dialogs ------------------------------------------------------

TEST_F(DialogRequestsTest, ChangeDialogOpensOnlyForAKeyAndAlwaysAnswersOne) {
  // The key goes into the expression through ___ForRela, so the dialog opens on that record and
  // not on the current document. The empty answer has no meaning for the result.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.OpenChangeDialog(L"1001"), 1); }),
            (Lines{kProbe, Asked(L"@(=calldbpproc(\"___ForRela\", \"db=Folder_All_Document ZELKEY=1001 ChangeModal\", "
                                 L"\"\"))",
                                 L"")}));
  EXPECT_EQ(LastShown().procedure, L"ChangeModal");
  EXPECT_EQ(LastShown().key, L"1001");
  // The second key would close the quotes of the request and add an expression of its own. It
  // fails the key check like the empty one and the one with a blank inside, so not even the probe
  // goes out.
  for (const wchar_t* key : {L"", L"1001\", \"\")) #(x", L"10 01"})
    EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.OpenChangeDialog(key), 1); }), Lines{}) << std::wstring(key);
  // The answer is 1 without a client as well, so a caller cannot learn from it whether the dialog
  // was open.
  app_.ReleaseCallback();
  EXPECT_EQ(app_.OpenChangeDialog(L"1001"), 1);
}

TEST_F(DialogRequestsTest, SelectItemGivesTheChosenItemAndNothingForACancel) {
  struct Case {
    const wchar_t* answer;
    const wchar_t* result;
  };
  // "!" is the PDM's cancel: read as an item it would reach the caller as a key.
  const Case cases[] = {{L"2001", L"2001"}, {L"", L""}, {L"  ", L"  "}, {L"!", L""}};
  // Two blanks come back as two blanks, since the answer is not trimmed. Only "!" is turned into
  // an empty result.
  for (const Case& c : cases) {
    Answer(L"SelectItem", c.answer);
    CString result = L"stale";
    // This dialog is called by #(call ...) and not by calldbpproc. The prompt goes inside
    // apostrophes within the double quotes.
    EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.SelectItem(L"Pick the part", result), 0); }),
              (Lines{kProbe, Asked(L"#(call SelectItem \"'Pick the part'\")", c.answer)}));
    EXPECT_EQ(std::wstring(result), c.result);
  }
  EXPECT_EQ(LastShown().title, L"Pick the part");
}

// The answer is compared as text: "0" lets the work go on, while "00" stops it although it is the
// same number. A request that fails stops it too, so the absence of an answer is not read as
// consent.
TEST_F(DialogRequestsTest, MissingItemDialogStopsForEveryAnswerButZero) {
  struct Case {
    std::optional<const wchar_t*> answer;
    BOOL stop;
  };
  const Case cases[] = {{L"0", FALSE}, {L"1", TRUE}, {L"00", TRUE}, {std::nullopt, TRUE}};
  for (const Case& c : cases) {
    // A case without an answer makes the request itself fail instead of scripting an empty reply.
    if (c.answer) Answer(L"OpenMissingItemDialog", *c.answer);
    if (!c.answer)
      client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kPrep, L"#(call OpenMissingItemDialog)"),
                                         sim::pdm::kCallRejected);
    EXPECT_EQ(app_.OpenMissingItemDialog(), c.stop);
  }
  app_.ReleaseCallback();
  EXPECT_EQ(app_.OpenMissingItemDialog(), TRUE);
}

// --- Hostile values -----------------------------------------------------------

// What each dialog request sends for values from outside: field entries go
// as their quotes hold them, a stray quote gets the entry quoted afresh; a
// title or prompt keeps its apostrophes inside its own; a double quote that
// would end the request's own is refused; keys pass only as keys.
TEST_F(DialogRequestsTest, HostileValuesTable) {
  using Answers = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
  // One request with difficult text, what the designer answers, and what may and may not be sent.
  // A case that expects a refusal has no lines to find and rests on its result and on the texts
  // that must not appear.
  struct Case {
    const char* name;
    std::function<int(CKestranaApplication&, CString&)> request;
    Answers answers;  // the designer's, by dialog procedure
    int result;
    Lines sentInOrder;                    // lines sent, in this order, others between
    std::vector<std::wstring> neverSent;  // in no line
  };
  // Builds a NewDocument request with the given entries. They are captured by value because the
  // function runs later, in the loop, long after this call has returned.
  const auto newDocument = [](std::vector<const wchar_t*> entries) {
    return [entries](CKestranaApplication& app, CString& out) {
      CStringList list;
      for (const wchar_t* entry : entries) list.AddTail(entry);
      return app.NewDocument(L"DTY:QPT", out, &list, 1, L"");
    };
  };
  // The cases about entries look only at the set steps, which are sent before the dialog, so a
  // cancelled confirm is enough for them.
  const Answers cancel{{L"ConfirmNewModal", L"!"}};
  const Answers chosen{{L"SelectDocument", L"C:\\Work\\Cover.crvprt"},
                       {L"SelectAttachmentDocument", L"C:\\Work\\Cover.dwfx"}};
  // An entry whose outer quotes hold is sent as it stands. If its own kind of quote appears loose
  // inside, the other kind goes around it: "SHORT_DESC=Pipe 3/4" long" becomes 'SHORT_DESC=Pipe
  // 3/4" long'. A doubled apostrophe inside apostrophes is not loose and stays. A title always
  // goes in apostrophes, so O'Brien's turns into 'O''Brien''s'. A double quote in a title or in
  // the types gives -1 before choosenDocument is cleared.
  const Case cases[] = {
      {"apostrophe in a double-quoted entry",
       newDocument({L"\"SHORT_DESC=O'Brien's plate\""}),
       cancel,
       0,
       {Step(L"SetNewModal", L"\"SHORT_DESC=O'Brien's plate\"")},
       {}},
      {"inch mark ends a double-quoted entry early",
       newDocument({L"\"SHORT_DESC=Pipe 3/4\" long\""}),
       cancel,
       0,
       {Step(L"SetNewModal", L"'SHORT_DESC=Pipe 3/4\" long'")},
       {}},
      {"apostrophe form kept as built",
       newDocument({L"'SHORT_DESC=O''Brien 3/4\"'"}),
       cancel,
       0,
       {Step(L"SetNewModal", L"'SHORT_DESC=O''Brien 3/4\"'")},
       {}},
      {"apostrophe form with a stray apostrophe",
       newDocument({L"'SHORT_DESC=O'Brien'"}),
       cancel,
       0,
       {Step(L"SetNewModal", L"\"SHORT_DESC=O'Brien\"")},
       {}},
      {"bare entry kept, bare with a quote quoted",
       newDocument({L"SHORT_DESC=", L"SHORT_DESC=O'Brien"}),
       cancel,
       0,
       {Step(L"SetNewModal", L"SHORT_DESC="), Step(L"SetNewModal", L"\"SHORT_DESC=O'Brien\"")},
       {}},
      {"PDM macros, wildcards and functions reach the PDM as data",
       newDocument({L"\"FILE_LINKNAME=$$$$(DATPATH)\\50%_A.CRVPRT\"", L"\"SHORT_DESC=x=#(=crdynamic(W))\""}),
       cancel,
       0,
       {Step(L"SetNewModal", L"\"FILE_LINKNAME=$$$$(DATPATH)\\50%_A.CRVPRT\""),
        Step(L"SetNewModal", L"\"SHORT_DESC=x=#(=crdynamic(W))\"")},
       {L"Prep \"x=#(=crdynamic"}},
      {"title with apostrophes, types with wildcards",
       [](CKestranaApplication& app, CString& out) { return app.SelectDocument(L"O'Brien's 50%_", L"QPT_ QAM", out); },
       chosen,
       0,
       {Asked(SelectExpression(L"SelectDocument", L"'O''Brien''s 50%_' QPT_ QAM"), L"C:\\Work\\Cover.crvprt")},
       {}},
      {"title with an inch mark",
       [](CKestranaApplication& app, CString& out) { return app.SelectDocument(L"3/4\" pipes", L"QPT", out); },
       chosen,
       -1,
       {},
       {L"choosenDocument", L"calldbpproc"}},
      {"types that would close the request",
       [](CKestranaApplication& app, CString& out) { return app.SelectDocumentFromAll(L"Open", L"QPT\")) #(x", out); },
       chosen,
       -1,
       {},
       {L"choosenDocument", L"calldbpproc"}},
      {"parent key with blanks around",
       [](CKestranaApplication& app, CString& out) {
         // The blanks are cut off before the key is used, both in the symbol and in the dialog's
         // expression, where "ZELKEY= 1001" would otherwise appear.
         return app.SelectAttachmentDocument(L"Markups", L"DWF_MARKUP", out, L" 1001 ");
       },
       chosen,
       0,
       {Env(L"attachment_parent_zelkey=1001")},
       {L"ZELKEY= 1001"}},
      {"parent key with a condition",
       [](CKestranaApplication& app, CString& out) {
         // Here the text after the number makes the key invalid, and the request ends with -1
         // before its first step. Compare an empty parent, which is allowed and opens the dialog
         // without one.
         return app.SelectAttachmentDocument(L"Markups", L"DWF_MARKUP", out, L"1001 OR 1=1");
       },
       chosen,
       -1,
       {},
       {L"choosenDocument", L"OR 1=1"}},
      {"prompt with apostrophes, then with a double quote",
       [](CKestranaApplication& app, CString& out) {
         // Two calls in one case. The result of the first is of no interest, only its line with
         // the doubled apostrophes; the second is refused for its double quotes, sends nothing
         // with that prompt and answers 0.
         IGNORE_RESULT(app.SelectItem(L"Pick 'one'", out));
         return app.SelectItem(L"Pick \"one\"", out);
       },
       {{L"SelectItem", L"2001"}},
       0,
       {Asked(L"#(call SelectItem \"'Pick ''one'''\")", L"2001")},
       {L"Pick \"one\""}},
      {"copy key with blanks around",
       [](CKestranaApplication& app, CString& out) { return app.CopyDocument(L" 1001 ", 0, out, 1); },
       cancel,
       0,
       {Step(L"StartCopyModal", L"1001")},
       {}},
      {"dialog answer with apostrophe, percent and underscore",
       [](CKestranaApplication& app, CString& out) { return app.NewDocument(L"DTY:QPT", out, nullptr, 1, L""); },
       {{L"ConfirmNewModal", L"C:\\Work\\O'Brien 50%_x.crvprt"}},
       0,
       {KeyOfPath(L"C:\\Work\\O'Brien 50%_x.crvprt", L"9001"), UserUpdated(L"9001")},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_.Core().EditModel([&](PdmModel& model) {
      // A fresh desk removes the answers and the dialogs of the case before, so a case gets only
      // the answers that it lists.
      model.Dialogs() = sim::pdm::DialogDesk();
      for (const auto& [procedure, answer] : c.answers) model.Dialogs().ScriptAnswer(procedure, answer);
    });
    CString out;
    const Lines sent = Sent([&] { EXPECT_EQ(c.request(app_, out), c.result); });
    EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).ContainsInOrder(c.sentInOrder));
    // The texts are searched for in the raw lines of the whole request, so a forbidden part is
    // found wherever it might have slipped in, in a symbol step as well as in a dialog.
    for (const std::wstring& never : c.neverSent) {
      for (const std::wstring& line : sent) EXPECT_EQ(line.find(never), std::wstring::npos) << line;
    }
  }
}

// The PDM reads each set step as one entry: an entry that a stray quote
// broke would be refused and the new document lost.
TEST_F(DialogRequestsTest, AnEntryWithAnInchMarkStillGivesTheRecordItsValue) {
  Answer(L"ConfirmNewModal", kPlate);
  CString file;
  // The table above checks the line that is sent; this follows the same entry into the record.
  // Sent inside apostrophes, the inch mark is plain text to the PDM.
  Entries fields{L"\"SHORT_DESC=Pipe 3/4\" long\""};
  EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, &fields, 1, L""), 0);
  EXPECT_STREQ(file, kPlate);
  // The outer quotes are gone and the inner one is kept, so the record holds the text the caller
  // meant.
  EXPECT_EQ(Field(L"9001", L"SHORT_DESC"), L"Pipe 3/4\" long");
}

}  // namespace

namespace {

// The confirm dialog made the document, and its answer was lost on the way
// back: the add-in reads the file name from the symbol the dialog fills, so
// the new record is not forgotten. A lost answer that nothing follows is
// named in the log.
TEST_F(DialogRequestsTest, AConfirmWhoseAnswerIsLostIsReadOnceMore) {
  // Losing a reply differs from failing a request: the dialog runs and the document is made, and
  // only the answer does not arrive. Asking again by opening the dialog a second time could make a
  // second document, so the symbol is read instead.
  Answer(L"ConfirmNewModal", kPlate);
  client_.Core().LoseReplyOfMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"ConfirmNewModal"),
                                            sim::pdm::kCallRejected);
  CString file;
  const Lines sent = Sent([&] { EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L"QPT"), 0); });
  EXPECT_STREQ(file, kPlate);
  ASSERT_GE(sent.size(), 4u);
  // The failed dialog line is followed by a plain read of the symbol, which gives the path. The
  // key lookup and the user update then run as if the answer had arrived.
  EXPECT_EQ(Lines(sent.end() - 4, sent.end()),
            (Lines{L"Prep \"" + ConfirmExpression(L"ConfirmNewModal") + L"\" -> failed 0x80010001",
                   Asked(L"$(NewModalFileName)", kPlate), KeyOfPath(kPlate, L"9001"), UserUpdated(L"9001")}));
  EXPECT_EQ(Field(L"9001", L"UPDATED_BY"), L"designer");

  // Cancelled, and the answer lost: the symbol tells the cancel.
  Answer(L"ConfirmNewModal", L"!");
  client_.Core().LoseReplyOfMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"ConfirmNewModal"),
                                            sim::pdm::kCallRejected);
  // The file still holds the path from the first part, so the empty string afterwards shows that
  // it was reset and that the cancel was not taken for a file name.
  EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L"QPT"), 0);
  EXPECT_STREQ(file, L"");

  // The second reading fails too: the add-in cannot tell, and says so.
  Answer(L"ConfirmNewModal", L"C:\\Work\\Cover.crvprt");
  client_.Core().LoseReplyOfMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"ConfirmNewModal"),
                                            sim::pdm::kCallRejected);
  // Now the fallback is blocked as well, so neither the dialog's answer nor the symbol gets
  // through.
  client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kPrep, L"$(NewModalFileName)"),
                                     sim::pdm::kCallRejected);
  // The result stays 0 with an empty file, just as for a cancel. The log line checked below is
  // what tells the two apart.
  EXPECT_EQ(app_.NewDocument(L"DTY:QPT", file, nullptr, 1, L"QPT"), 0);
  EXPECT_STREQ(file, L"");
  const Lines lines = log_.Read();
  // The line has to match in full, including the name of the dialog. If it is missing, the message
  // prints the end of the log, twelve lines at most or fewer when the log is shorter.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      L"ERROR: PDM dialog ConfirmNewModal gave no answer: a document that it made is not known to "
                      L"the add-in"),
            lines.end())
      << testing::PrintToString(Lines(lines.end() - std::min<std::size_t>(lines.size(), 12), lines.end()));
}

}  // namespace
