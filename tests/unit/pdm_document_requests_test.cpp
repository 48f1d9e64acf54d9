// Golden transcripts of the gateway's requests on one PDM document against
// the simulated Kestrana client: the exact requests in their order, what the
// PDM holds afterwards, the failure paths, and what hostile values send.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/transcript_verifier.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The tests depend on the contrasts between these records. 1001 is free and writable, while 1002
// is held by colleague and only readable. 1003 has no STATUS_ID, 2001 points to 2002 as its
// current revision, and 2002 answers 0. The dots around the ids in StatusForNewVersion keep status
// 1 from matching inside 10. A changed value here also changes the expected transcripts below.
constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[document 1001]
DOCNAME0 = C:\Work\Bracket.crvprt
DynamicRights = R;W
StaticRights = Print;Release
STATUS_ID = 10

[document 1002]
DOCNAME0 = C:\Work\Cover.crvprt
LockUser = colleague
DynamicRights = R
STATUS_ID = 1

[document 1003]
DOCNAME0 = C:\Work\Draft.crvprt

[document 2001]
DOCNAME0 = C:\Work\Shaft.crvprt
REVISION = A
CurrentRevisionKey = 2002
HighestRevision = C

[document 2002]
DOCNAME0 = C:\Work\Shaft_B.crvprt
REVISION = B
CurrentRevisionKey = 0
HighestRevision = B

[symbols]
USERID = designer
USERGROUPS = Design;Markup

[attributes]
MarkupGroups = Review;Markup
StatusForNewVersion = .10.20.
)";

// The base class supplies client_ and app_. GoogleTest builds a new fixture object for each test
// and SetUp starts the client from kFixture again, so a test may lock documents, edit fields or
// release the callback without restoring them.
class DocumentRequestsTest : public pdmtest::GatewayClientTest {
 protected:
  // A fatal assertion inside a helper only leaves that helper. The macro passes the failure on to
  // SetUp, and GoogleTest then skips the test body instead of running it against a client that did
  // not start.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartClient(kFixture)); }
  void TearDown() override { StopClient(); }

  // The requests that one action sent, from a clean transcript.
  Lines Sent(const std::function<void()>& action) { return pdmtest::RequestsSentBy(client_, action); }
  // Clears the transcript before it asks, so a test that still needs the requests of its last
  // action must read them before calling this. The copy into std::wstring makes EXPECT_EQ compare
  // the text.
  std::wstring LockUser(const wchar_t* key) {
    client_.Core().ClearTranscript();
    return std::wstring(app_.GetLockUser(key));
  }
};

// The hook is switched off by setting an environment symbol to 1 and on again by setting it to the
// empty text, with the procedure between the two. Lock and unlock use different symbols,
// DisablePreLock and DisablePreUnLock, so neither switches off the hook of the other.
TEST_F(DocumentRequestsTest, LockAndUnlockDisableThePreHooksForExactlyTheirProcedure) {
  EXPECT_EQ(Sent([&] { app_.LockDocument(L"1001"); }),
            (Lines{L"Call \"___Environment\" \"DisablePreLock=1\" \"\" -> 0",
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ___Lock\" \"\" -> 0",
                   L"Call \"___Environment\" \"DisablePreLock=\" \"\" -> 0"}));
  // The value is checked inside the lambda and the request outside it, so both expectations
  // concern the same single call. The name is the fixture's USERID, which shows that the lock was
  // taken for the current user.
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.GetLockUser(L"1001"), L"designer"); }),
            (Lines{L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #(LockUser))\" -> \"designer\""}));

  EXPECT_EQ(Sent([&] { app_.UnlockDocument(L"1001"); }),
            (Lines{L"Call \"___Environment\" \"DisablePreUnLock=1\" \"\" -> 0",
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ___UnLock\" \"\" -> 0",
                   L"Call \"___Environment\" \"DisablePreUnLock=\" \"\" -> 0"}));
  EXPECT_EQ(LockUser(L"1001"), L"");
}

// Covers two kinds of failure: a procedure that runs and answers -1, and a call that itself fails
// with an HRESULT. After both, the last request must empty the symbol, or the hook would stay
// disabled for later operations.
TEST_F(DocumentRequestsTest, HookIsEnabledAgainWhenTheProcedureFails) {
  // Another user holds 1002: the PDM refuses both procedures.
  EXPECT_EQ(Sent([&] { app_.LockDocument(L"1002"); }),
            (Lines{L"Call \"___Environment\" \"DisablePreLock=1\" \"\" -> 0",
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1002 ___Lock\" \"\" -> -1",
                   L"Call \"___Environment\" \"DisablePreLock=\" \"\" -> 0"}));
  EXPECT_EQ(LockUser(L"1002"), L"colleague");

  // The matcher's text is the procedure name and its argument joined by one blank, without the
  // quotes that the transcript prints around them. The failure touches only this procedure, so the
  // two requests that switch the hook are still answered.
  client_.Core().FailMatchingRequest(
      RequestMatcher::Exactly(RequestKind::kCall, L"___ForRela db=Folder_All_Document ZELKEY=1002 ___UnLock"), E_FAIL);
  const Lines sent = Sent([&] { app_.UnlockDocument(L"1002"); });
  // This has to be a fatal check, because back() on an empty vector is undefined behaviour.
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), L"Call \"___Environment\" \"DisablePreUnLock=\" \"\" -> 0");
  // Reads the transcript that the unlock left in the client, so it must stay ahead of the LockUser
  // call below, which clears it. E_FAIL appears in the transcript as 0x80004005.
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript())
                  .ContainsInOrder({L"Call \"___Environment\" \"DisablePreUnLock=1\" \"\" -> 0",
                                    L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1002 ___UnLock\" \"\" -> "
                                    L"failed 0x80004005",
                                    L"Call \"___Environment\" \"DisablePreUnLock=\" \"\" -> 0"}));
  EXPECT_EQ(LockUser(L"1002"), L"colleague");
}

// Unlike LockDocument and UnlockDocument, these two send a single request and switch no hook.
// Document 1002 is used for the forced release because colleague holds it, not the fixture's own
// user.
TEST_F(DocumentRequestsTest, LockOnOpenReservesAndForcedUnlockReleasesAnyHolder) {
  EXPECT_EQ(Sent([&] { app_.LockDocumentOnOpen(L"1001"); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 LockOnOpen\" \"\" -> 0"}));
  EXPECT_EQ(LockUser(L"1001"), L"designer");

  EXPECT_EQ(Sent([&] { app_.ForceUnlockDocument(L"1002"); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1002 ApplForceUnlockDocument\" \"\" -> 0"}));
  EXPECT_EQ(LockUser(L"1002"), L"");
}

// Document 1002 is locked by colleague in the fixture, yet the answer here is empty. An empty lock
// user can therefore mean that there was no client to ask, not only that the document is free.
TEST_F(DocumentRequestsTest, WithoutClientReservationsSendNothingAndNobodyHoldsTheLock) {
  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] {
              app_.LockDocument(L"1001");
              app_.UnlockDocument(L"1001");
              app_.LockDocumentOnOpen(L"1001");
              app_.ForceUnlockDocument(L"1001");
              EXPECT_STREQ(app_.GetLockUser(L"1002"), L"");
            }),
            Lines{});
}

// Looks into the simulated PDM's model instead of asking through the gateway, so a mistake in the
// gateway's own reading cannot hide one in its writing. The local model must outlive the record
// pointer, which points into it. The two bracketed texts keep a missing field and a missing
// document apart from a field that holds the empty text.
std::wstring StoredField(sim::pdm::KestranaClient& client, const wchar_t* key, const wchar_t* field) {
  const sim::pdm::PdmModel model = client.Core().ModelForTesting();
  const sim::pdm::Record* document = model.FindRecord(sim::pdm::Folder::kDocuments, key);
  return document != nullptr ? document->Field(field).value_or(L"(none)") : L"(no document)";
}

TEST_F(DocumentRequestsTest, FieldAndFileTypeAreWrittenAndReadBack) {
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ChangeField(L"1001", L"SHORT_DESC", L"Cover plate"), 0); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ___ChangeField 'SHORT_DESC=Cover "
                   L"plate'\" \"\" -> 0"}));
  EXPECT_EQ(StoredField(client_, L"1001", L"SHORT_DESC"), L"Cover plate");
  // An empty value is a valid change: the request ends in 'SHORT_DESC=' and the field afterwards
  // holds the empty text. An empty field name, by contrast, is refused in the next test.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ChangeField(L"1001", L"SHORT_DESC", L""), 0); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ___ChangeField 'SHORT_DESC='\" \"\" "
                   L"-> 0"}));
  EXPECT_EQ(StoredField(client_, L"1001", L"SHORT_DESC"), L"");

  EXPECT_EQ(Sent([&] { app_.SetFileType(L"1001", L"QPT"); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ___ChangeField 'FILE_TYPE=QPT'\" "
                   L"\"\" -> 0"}));
  // GetFileType writes its condition with blanks and apostrophes, ZELKEY = '1001', while
  // GetDocumentName below writes ZELKEY=1001. The transcripts compare exact text, so unifying the
  // two forms would fail here.
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.GetFileType(L"1001"), L"QPT"); }),
            (Lines{L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY = '1001'\" #FILE_TYPE)\" -> \"QPT\""}));
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.GetDocumentName(L"1001"), L"C:\\Work\\Bracket.crvprt"); }),
            (Lines{L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #DOCNAME0)\" -> "
                   L"\"C:\\Work\\Bracket.crvprt\""}));
}

// The result -1 has two sources: the gateway refuses an unusable key or field without sending
// anything, or the PDM receives the request and answers -1. Only the transcript tells them apart.
// For SetFileType, whose result is not looked at, it is the only evidence.
TEST_F(DocumentRequestsTest, FieldRequestsWithoutKeyOrFieldSendNothingAndARefusalIsTheResult) {
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.ChangeField(L"", L"SHORT_DESC", L"x"), -1);
              EXPECT_EQ(app_.ChangeField(L"1001", L"", L"x"), -1);
              EXPECT_EQ(app_.ChangeField(L"10 01", L"SHORT_DESC", L"x"), -1);
              app_.SetFileType(L"1001", L"");
              app_.SetFileType(L"", L"QPT");
              EXPECT_STREQ(app_.GetFileType(L""), L"");
              EXPECT_STREQ(app_.GetDocumentName(L""), L"");
            }),
            Lines{});
  // A document the PDM does not hold: its refusal is the result.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ChangeField(L"9999", L"SHORT_DESC", L"x"), -1); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=9999 ___ChangeField 'SHORT_DESC=x'\" "
                   L"\"\" -> -1"}));
}

// The apostrophe in O'Brien's stays single here, because the path stands between double quotes.
// ChangeField doubles it, since its entry stands between apostrophes. This is also why a double
// quote is what gets refused here.
TEST_F(DocumentRequestsTest, SavesAndClosesAreNotifiedWithThePathAsItIs) {
  EXPECT_EQ(Sent([&] {
              app_.NotifySaveFile(L"C:\\Work\\O'Brien's 50% _draft.crvprt");
              app_.NotifyCloseFile(L"C:\\Work\\Bracket.crvprt");
            }),
            (Lines{L"Call \"OnAppSaveFile\" \"C:\\Work\\O'Brien's 50% _draft.crvprt\" \"\" -> 0",
                   L"Call \"OnAppCloseFile\" \"C:\\Work\\Bracket.crvprt\" \"\" -> 0"}));
  // No file name holds a double quote: such a text is refused.
  EXPECT_EQ(Sent([&] {
              app_.NotifySaveFile(L"");
              app_.NotifyCloseFile(L"");
              app_.NotifySaveFile(L"C:\\Work\\12\" bolt.crvprt");
            }),
            Lines{});
}

// What a field change sends for hostile values, and what the PDM then holds.
TEST_F(DocumentRequestsTest, HostileFieldValuesAreSentAsTextAndStoredAsGiven) {
  // One row gives the value passed in and the text expected in the request. The value is also what
  // the model must hold afterwards, so a row tests the quoting and its undoing together.
  struct HostileValue {
    const wchar_t* field;
    const wchar_t* value;
    const wchar_t* entry;  // between the request's apostrophes
  };
  // Only the apostrophe changes on the way: O'Brien's is sent as O''Brien''s. Double quotes,
  // commas, percent signs and outer blanks go through as they are. For a value that starts with an
  // equals sign the entry has two in a row, the first separating the field name and the second
  // belonging to the value.
  const HostileValue values[] = {
      {L"SHORT_DESC", L"O'Brien's", L"SHORT_DESC=O''Brien''s"},
      {L"SHORT_DESC", L"say \"yes\"", L"SHORT_DESC=say \"yes\""},
      {L"SHORT_DESC", L"12\" bolt", L"SHORT_DESC=12\" bolt"},
      {L"SHORT_DESC", L"=#(=crdynamic(\"W\"))", L"SHORT_DESC==#(=crdynamic(\"W\"))"},
      {L"SHORT_DESC", L"a,b", L"SHORT_DESC=a,b"},
      {L"RATE_50_x", L"100%_", L"RATE_50_x=100%_"},
      {L"SHORT_DESC", L"  padded  ", L"SHORT_DESC=  padded  "},
  };
  for (const HostileValue& v : values) {
    const std::wstring call = L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ___ChangeField '" +
                              std::wstring(v.entry) + L"'\" \"\" -> 0";
    EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ChangeField(L"1001", v.field, v.value), 0) << v.value; }), Lines{call})
        << v.value;
    // Compares with the given value and not with the entry sent, so a doubled apostrophe that
    // reached the stored field would fail here.
    EXPECT_EQ(StoredField(client_, L"1001", v.field), v.value);
  }
}

// The model's place stays in the request when the drawing has no model; a
// text that is no key, in either place, sends nothing.
TEST_F(DocumentRequestsTest, AutoAssignmentNamesTheModelOrLeavesItsPlaceEmpty) {
  // The spaces are part of the expected text: two after the folder name, and one after
  // AutoAssignment even when no model follows. Tidying them in the gateway would change the
  // request.
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.RequestAutoAssignment(L"1001", L"1001"), 0);
              EXPECT_EQ(app_.RequestAutoAssignment(L"1001", L""), 0);
            }),
            (Lines{L"Call \"___ForRela\" \"DB=Folder_EngineeringDocument  ZELKEY=1001 AutoAssignment 1001\" \"\" -> 0",
                   L"Call \"___ForRela\" \"DB=Folder_EngineeringDocument  ZELKEY=1001 AutoAssignment \" \"\" -> 0"}));
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.RequestAutoAssignment(L"", L"1001"), -1);
              EXPECT_EQ(app_.RequestAutoAssignment(L"1001", L"10 01"), -1);
            }),
            Lines{});
}

// CreateJob needs a usable key and passes on the PDM's answer, 0 for 1001 and -1 for the unknown
// 9999. The job name can then be read from the document's JOBS field.
TEST_F(DocumentRequestsTest, JobsAreCreatedForAKeyOnlyAndTheUtilitiesSendTheirFixedTexts) {
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.CreateJob(L"PublishDWF", L"1001"), 0); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_EngineeringDocument ZELKEY=1001 ___JobCreate PublishDWF "
                   L"-Silent\" \"\" -> 0"}));
  EXPECT_EQ(StoredField(client_, L"1001", L"JOBS"), L"PublishDWF");
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.CreateJob(L"PublishDWF", L"9999"), -1); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_EngineeringDocument ZELKEY=9999 ___JobCreate PublishDWF "
                   L"-Silent\" \"\" -> -1"}));
  // Empty arguments are not treated alike. RunUpdateProps2 refuses an empty path with -1,
  // ShowElementDetails sends nothing but answers 0, and RunSaveCounter, further down, does send
  // its request for an empty path.
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.CreateJob(L"PublishDWF", L""), -1);
              EXPECT_EQ(app_.CreateJob(L"PublishDWF", L"10 01"), -1);
              EXPECT_EQ(app_.RunUpdateProps2(L""), -1);
              EXPECT_EQ(app_.RunUpdateProps2(L"C:\\Work\\12\" bolt.crvprt"), -1);
              EXPECT_EQ(app_.RunSaveCounter(L"C:\\Work\\12\" bolt.crvprt"), -1);
              EXPECT_EQ(app_.ShowElementDetails(L""), 0);
            }),
            Lines{});

  // The path has its own double quotes inside the argument, which the transcript quotes once more.
  // An empty path therefore shows three quotes in a row: two around the empty path and one that
  // closes the argument.
  EXPECT_EQ(
      Sent([&] {
        app_.SyncSelection();
        app_.SyncCurrent();
        EXPECT_EQ(app_.OpenHelpFile(), 0);
        EXPECT_EQ(app_.RunSaveCounter(L""), 0);
        EXPECT_EQ(app_.RunSaveCounter(L"C:\\Work\\O'Brien's 50%_a.crvprt"), 0);
        EXPECT_EQ(app_.RunUpdateProps2(L"C:\\Work\\Bracket.crvprt"), 0);
        EXPECT_EQ(app_.ShowElementDetails(L"1001"), 0);
      }),
      (Lines{L"Call \"___DbUtils\" \"sync;selection\" \"\" -> 0", L"Call \"___DbUtils\" \"sync;current\" \"\" -> 0",
             L"Call \"___Shell\" \"Shellexecute(open '$HELPFILE_CRV')\" \"\" -> 0",
             L"Call \"ApplCall\" \"ZELDSaveCounter \"\"\" \"\" -> 0",
             L"Call \"ApplCall\" \"ZELDSaveCounter \"C:\\Work\\O'Brien's 50%_a.crvprt\"\" \"\" -> 0",
             L"Call \"ApplCall\" \"ZELDUpdateProps2 \"C:\\Work\\Bracket.crvprt\"\" \"\" -> 0",
             L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ShowElementDetails\" \"\" -> 0"}));

  // The fixture sets no JobServer value, so the first answer is FALSE. The second call sees the
  // edited model, which shows that the gateway asks again instead of keeping its first answer.
  EXPECT_EQ(Sent([&] { EXPECT_FALSE(app_.IsJobServer()); }), (Lines{L"Prep \"#(=isJobServer())\" -> \"FALSE\""}));
  client_.Core().EditModel([](sim::pdm::PdmModel& model) { model.SetApplicationValue(L"JobServer", L"1"); });
  EXPECT_TRUE(app_.IsJobServer());
}

// Works in two steps: the procedure answers with a key, and a second request turns that key into
// the document's name. For 2001 the key is 2002, whose DOCNAME0 is returned. The answers 0 and
// empty name no document, so they come back as they are and the second request is left out.
// Callers can thus receive the text 0 where they might expect a path.
TEST_F(DocumentRequestsTest, CurrentRevisionIsNamedByTheDocumentThePdmPointsTo) {
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.FindCurrentRevision(L"2001"), L"C:\\Work\\Shaft_B.crvprt"); }),
            (Lines{L"Prep \"#(call FindCurrentRevision 2001)\" -> \"2002\"",
                   L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=2002\" #(DOCNAME0))\" -> "
                   L"\"C:\\Work\\Shaft_B.crvprt\""}));
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.FindCurrentRevision(L"2002"), L"0"); }),
            (Lines{L"Prep \"#(call FindCurrentRevision 2002)\" -> \"0\""}));
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.FindCurrentRevision(L"1001"), L""); }),
            (Lines{L"Prep \"#(call FindCurrentRevision 1001)\" -> \"\""}));
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.FindCurrentRevision(L""), L""); }), Lines{});
}

// The procedure leaves its result in the symbol tempRevision, which the gateway then reads and
// compares with the document's own REVISION. For 2001 it reads C against A and returns C; for 2002
// it reads B against B and returns the empty text. Clearing first keeps an earlier result from
// being taken for this one, which matters when the procedure fails, as for 9999. There the symbol
// reads empty and REVISION is not asked.
TEST_F(DocumentRequestsTest, HighestVersionClearsItsSymbolBeforeAndAfterAndHidesTheOwnRevision) {
  const Lines clear = {L"Call \"___Environment\" \"tempRevision=\" \"\" -> 0"};
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.GetHighestVersion(L"2001"), L"C"); }),
            (Lines{clear[0],
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=2001 GetHighestVersion \"tempRevision\" \" "
                   L"\"\" -> 0",
                   L"Prep \"$tempRevision\" -> \"C\"",
                   L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=2001\" #REVISION)\" -> \"A\"", clear[0]}));
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.GetHighestVersion(L"2002"), L""); }),
            (Lines{clear[0],
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=2002 GetHighestVersion \"tempRevision\" \" "
                   L"\"\" -> 0",
                   L"Prep \"$tempRevision\" -> \"B\"",
                   L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=2002\" #REVISION)\" -> \"B\"", clear[0]}));
  // A procedure that fails leaves no revision, and the symbol is cleared all the same.
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.GetHighestVersion(L"9999"), L""); }),
            (Lines{clear[0],
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=9999 GetHighestVersion \"tempRevision\" \" "
                   L"\"\" -> -1",
                   L"Prep \"$tempRevision\" -> \"\"", clear[0]}));
  // The key is checked before the first clearing request, so an unusable one does not even touch
  // the symbol.
  EXPECT_EQ(Sent([&] { EXPECT_STREQ(app_.GetHighestVersion(L"20 01"), L""); }), Lines{});
}

// The second argument decides whether the setting is consulted: with 1 it is asked first and an
// empty answer ends the matter with 0, while with 0 the report runs without asking.
TEST_F(DocumentRequestsTest, ObsoleteDocumentsAreReportedOnOpeningOnlyWhenTheTypeAsksForIt) {
  const std::wstring setting = L"Prep \"#(DTY:ReportObsoleteDocumentsOnOpen)\" -> ";
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ReportObsoleteDocuments(L"1001", 1), 0); }), Lines{setting + L"\"\""});
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kPrep, L"#(DTY:ReportObsoleteDocumentsOnOpen)"),
                             sim::pdm::Reply::Text(L"1"));
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ReportObsoleteDocuments(L"1001", 1), 0); }),
            (Lines{setting + L"\"1\"",
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 m_ReportObsoleteDocuments\" \"\" -> 0"}));
  // An empty key is allowed here and calls the procedure directly, without ___ForRela and a
  // document. A key that is present but malformed, as in the last check, is refused with -1 and
  // does not fall back to this form.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ReportObsoleteDocuments(L"", 0), 0); }),
            (Lines{L"Call \"m_ReportObsoleteDocuments\" \"\" \"\" -> 0"}));
  EXPECT_EQ(
      Sent([&] { EXPECT_EQ(app_.ReportObsoleteDocuments(L"9999", 0), -1); }),
      (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=9999 m_ReportObsoleteDocuments\" \"\" -> -1"}));
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.ReportObsoleteDocuments(L"10 01", 0), -1); }), Lines{});
}

// The percent sign belongs to the fixed pattern for RELATIONSHIP_ID. A key that carries one is
// refused, as it could otherwise act as a wildcard too.
TEST_F(DocumentRequestsTest, ReferenceIsAskedWithTheKeyAndOnlyThePatternsOwnWildcard) {
  const std::wstring asked =
      L"#(=chkexist(\"db=XREF_ELEMENT CHILD_ZELKEY=1001 AND RELATIONSHIP_ID like 'ZEL.XREF.DOC.ENG%'\"))";
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kPrep, asked), sim::pdm::Reply::Text(L"TRUE"));
  EXPECT_EQ(Sent([&] { EXPECT_TRUE(app_.IsReferenced(L"1001")); }), (Lines{L"Prep \"" + asked + L"\" -> \"TRUE\""}));
  client_.Core().ClearScripts();
  EXPECT_FALSE(app_.IsReferenced(L"1001"));  // the client knows no references: an answer that is no yes
  EXPECT_EQ(Sent([&] {
              EXPECT_FALSE(app_.IsReferenced(L""));
              EXPECT_FALSE(app_.IsReferenced(L"1001%"));
            }),
            Lines{});
}

using Entries = std::vector<CKestranaApplication::PropertyEntry>;

// An entry is split at its first equals sign, after a pair of quotes around the whole entry has
// been removed. WEIGHT==#(=sqrt(2,25)) so gives the name WEIGHT and a value that starts with an
// equals sign, its comma untouched. The entry without an equals sign is sent with an empty name
// and refused by the PDM, yet the next entry still goes out and the overall result is 0.
TEST_F(DocumentRequestsTest, PropertiesAreSentOneByOneAndHostTextIsNeverEvaluated) {
  CStringList list;
  list.AddTail(L"\"SHORT_DESC=Cover plate\"");
  list.AddTail(L"WEIGHT==#(=sqrt(2,25))");
  list.AddTail(L"no name");
  list.AddTail(L"RATE_50_x=O'Brien's");
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.SetProperties(L"1001", &list), 0); }),
            (Lines{L"Call \"SetProperty\" \"1001 SHORT_DESC \"Cover plate\"\" \"\" -> 0",
                   L"Call \"SetProperty\" \"1001 WEIGHT \"=#(=sqrt(2,25))\"\" \"\" -> 0",
                   L"Call \"SetProperty\" \"1001  \"no name\"\" \"\" -> -1",
                   L"Call \"SetProperty\" \"1001 RATE_50_x \"O'Brien's\"\" \"\" -> 0"}));
  EXPECT_EQ(StoredField(client_, L"1001", L"SHORT_DESC"), L"Cover plate");
  EXPECT_EQ(StoredField(client_, L"1001", L"WEIGHT"), L"=#(=sqrt(2,25))");
  EXPECT_EQ(StoredField(client_, L"1001", L"RATE_50_x"), L"O'Brien's");

  // Only the template's own function is evaluated, and only there do commas become points.
  const Entries marked = {{L"PERM=#(=crdynamic(\"W\")),x", true}, {L"NOTE=a,b", true}};
  // The flag alone does not cause an evaluation. PERM contains a function, so the whole entry is
  // sent as a Prep with its comma already turned into a point, and the split happens on the answer
  // PERM=TRUE.x. NOTE has the flag but no function, so it needs no Prep and keeps its comma.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.SetProperties(L"1001", &marked), 0); }),
            (Lines{L"Prep \"PERM=#(=crdynamic(\"W\")).x\" -> \"PERM=TRUE.x\"",
                   L"Call \"SetProperty\" \"1001 PERM \"TRUE.x\"\" \"\" -> 0",
                   L"Call \"SetProperty\" \"1001 NOTE \"a,b\"\" \"\" -> 0"}));
}

TEST_F(DocumentRequestsTest, PropertiesWithoutListOrKeyOrWithAnInchMarkSendNothing) {
  CStringList empty;
  CStringList inch;
  inch.AddTail(L"SHORT_DESC=12\" bolt");
  EXPECT_EQ(Sent([&] {
              // The casts choose between the two overloads, as a bare nullptr would fit both
              // pointer types. A missing list gives -1, whereas an empty one is a success with
              // nothing to do.
              EXPECT_EQ(app_.SetProperties(L"1001", static_cast<CStringList*>(nullptr)), -1);
              EXPECT_EQ(app_.SetProperties(L"1001", static_cast<const Entries*>(nullptr)), -1);
              EXPECT_EQ(app_.SetProperties(L"1001", &empty), 0);
              EXPECT_EQ(app_.SetProperties(L"", &inch), -1);
              EXPECT_EQ(app_.SetProperties(L"10 01", &inch), -1);
              // The value's double quote would end the request's own: refused.
              EXPECT_EQ(app_.SetProperties(L"1001", &inch), -1);
            }),
            Lines{});
}

// BOOL is an integer type in which any nonzero value counts as true. Mapping both sides to text
// keeps a result of, say, 2 from being reported as different from TRUE, and makes the failure
// message readable.
const wchar_t* YesNo(BOOL value) { return value ? L"TRUE" : L"FALSE"; }

// An empty transcript is an expectation too: the method must decide without asking the PDM.
struct RightCase {
  const char* what;
  std::function<BOOL(CKestranaApplication&)> method;
  BOOL result;
  Lines transcript;
};

TEST_F(DocumentRequestsTest, RightsAndStatusAreAskedForTheDocumentAndGrantOnlyOnAYes) {
  const std::wstring where1001 = L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" ";
  const std::wstring where1002 = L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1002\" ";
  const std::wstring where1003 = L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1003\" ";
  // The status check reads the document's id between dots and looks for it in the configured list.
  // For 1001, .10. occurs in .10.20. and is allowed; for 1002, .1. does not occur; for 1003, which
  // has no status, the two dots alone do not occur either. With an empty key the write right is
  // refused, but the markup and status checks allow.
  const RightCase cases[] = {
      {"write right held",
       [](CKestranaApplication& app) { return app.HasWriteRight(L"1001"); },
       TRUE,
       {where1001 + L"#(=crdynamic(\"W\")))\" -> \"TRUE\""}},
      {"write right missing",
       [](CKestranaApplication& app) { return app.HasWriteRight(L"1002"); },
       FALSE,
       {where1002 + L"#(=crdynamic(\"W\")))\" -> \"FALSE\""}},
      {"write right of no key", [](CKestranaApplication& app) { return app.HasWriteRight(L""); }, FALSE, {}},
      {"static right held",
       [](CKestranaApplication& app) { return app.HasStaticRight(L"1001", L"Release"); },
       TRUE,
       {where1001 + L"#(==crstatic(\"Release\")))\" -> \"TRUE\""}},
      {"static right missing",
       [](CKestranaApplication& app) { return app.HasStaticRight(L"1002", L"Release"); },
       FALSE,
       {where1002 + L"#(==crstatic(\"Release\")))\" -> \"FALSE\""}},
      {"static right named with a double quote",
       [](CKestranaApplication& app) { return app.HasStaticRight(L"1001", L"Release\") OR (\""); },
       FALSE,
       {}},
      {"markup group member",
       [](CKestranaApplication& app) { return app.IsMarkupGroupMember(L"1001"); },
       TRUE,
       {where1001 + L"#(=isMemberOfGroup(\"#(CFGAttribute MarkupGroups)\")))\" -> \"TRUE\""}},
      {"markup group of no key", [](CKestranaApplication& app) { return app.IsMarkupGroupMember(L""); }, TRUE, {}},
      {"status for a new version",
       [](CKestranaApplication& app) { return app.IsStatusForNewVersion(L"1001"); },
       TRUE,
       {where1001 + L".#(status:id).)\" -> \".10.\"",
        where1001 + L"#(CFGAttribute StatusForNewVersion))\" -> \".10.20.\""}},
      {"status that is only part of a listed id",
       [](CKestranaApplication& app) { return app.IsStatusForNewVersion(L"1002"); },
       FALSE,
       {where1002 + L".#(status:id).)\" -> \".1.\"",
        where1002 + L"#(CFGAttribute StatusForNewVersion))\" -> \".10.20.\""}},
      {"document without status",
       [](CKestranaApplication& app) { return app.IsStatusForNewVersion(L"1003"); },
       FALSE,
       {where1003 + L".#(status:id).)\" -> \"..\"",
        where1003 + L"#(CFGAttribute StatusForNewVersion))\" -> \".10.20.\""}},
      {"status of no key", [](CKestranaApplication& app) { return app.IsStatusForNewVersion(L""); }, TRUE, {}},
  };
  for (const RightCase& c : cases) {
    client_.Core().ClearTranscript();
    EXPECT_STREQ(YesNo(c.method(app_)), YesNo(c.result)) << c.what;
    EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).LinesAre(c.transcript)) << c.what;
  }
}

// The write rights grant only on a yes; the markup and new-version checks,
// which the PDM makes again when it makes the document, refuse only on what
// they read as a no.
TEST_F(DocumentRequestsTest, WithoutAnAnswerRightsGrantNothingAndTheChecksTheyRepeatAllow) {
  // The order of the scripts matters in this test, because replies set for one check stay in the
  // client until they are used or cleared. The cases go from a failed request to an empty answer
  // and only later to an explicit FALSE, the one markup answer here that refuses.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"isMemberOfGroup"), E_FAIL);
  EXPECT_TRUE(app_.IsMarkupGroupMember(L"1001"));
  client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"isMemberOfGroup"),
                             sim::pdm::Reply::Text(L""));
  EXPECT_TRUE(app_.IsMarkupGroupMember(L"1001"));
  // No status read: the empty text occurs in any list.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"status:id"), E_FAIL);
  EXPECT_TRUE(app_.IsStatusForNewVersion(L"1002"));
  // A real status and no list: the list holds no status.
  client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"StatusForNewVersion"),
                             sim::pdm::Reply::Text(L""));
  // This result depends on the status of 1001 being read from the model again, so the failure set
  // for the check before must not apply any more. The id .10. is then looked for in an empty list
  // and not found.
  EXPECT_FALSE(app_.IsStatusForNewVersion(L"1001"));
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"crdynamic"), E_FAIL);
  EXPECT_FALSE(app_.HasWriteRight(L"1001"));
  client_.Core().ClearScripts();
  EXPECT_TRUE(app_.IsStatusForNewVersion(L"1001"));  // the same request answered from the model allows
  client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"isMemberOfGroup"),
                             sim::pdm::Reply::Text(L"FALSE"));
  EXPECT_FALSE(app_.IsMarkupGroupMember(L"1001"));
  client_.Core().ClearScripts();

  // Comes last because the gateway has no client from here on. The four results match those of the
  // failed requests above, so a missing client and a missing answer are treated alike.
  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] {
              EXPECT_FALSE(app_.HasWriteRight(L"1001"));
              EXPECT_FALSE(app_.HasStaticRight(L"1001", L"Release"));
              EXPECT_TRUE(app_.IsMarkupGroupMember(L"1001"));
              EXPECT_TRUE(app_.IsStatusForNewVersion(L"1001"));
            }),
            Lines{});
}

// What each reservation request sends for a key from outside: only a text
// that is a key goes in (without its surrounding blanks); anything else
// sends nothing at all, so no bracket is left half open.
TEST_F(DocumentRequestsTest, HostileKeysSendNothingOrOnlyTheKey) {
  struct HostileKey {
    const wchar_t* key;
    const wchar_t* sentAs;  // nullptr: nothing is sent
  };
  // Surrounding blanks are removed, but a blank inside makes the text unusable. That also stops
  // 1001 ___UnLock, which would otherwise place a second procedure name in the argument, right
  // after the key.
  const HostileKey keys[] = {
      {L"", nullptr},
      {L" 1001 ", L"1001"},
      {L"10 01", nullptr},
      {L"1001'", nullptr},
      {L"O'Brien", nullptr},
      {L"1001\"", nullptr},
      {L"12\" bolt", nullptr},
      {L"=#(=crdynamic(\"W\"))", nullptr},
      {L"1001 ___UnLock", nullptr},
      {L"%_", nullptr},
  };
  for (const HostileKey& k : keys) {
    const std::wstring prefix = std::wstring(L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=");
    const Lines lock = Sent([&] { app_.LockDocument(k.key); });
    const Lines unlock = Sent([&] { app_.UnlockDocument(k.key); });
    const Lines onOpen = Sent([&] { app_.LockDocumentOnOpen(k.key); });
    // The lock user must be read after LockDocumentOnOpen and before ForceUnlockDocument, since
    // the expected answer designer exists only between these two. Reordering the five actions
    // would change the transcripts.
    const Lines user = Sent([&] { IGNORE_RESULT(app_.GetLockUser(k.key)); });
    const Lines force = Sent([&] { app_.ForceUnlockDocument(k.key); });
    if (k.sentAs == nullptr) {
      EXPECT_EQ(lock, Lines{}) << k.key;
      EXPECT_EQ(unlock, Lines{}) << k.key;
      EXPECT_EQ(onOpen, Lines{}) << k.key;
      EXPECT_EQ(force, Lines{}) << k.key;
      EXPECT_EQ(user, Lines{}) << k.key;
      continue;
    }
    const std::wstring key(k.sentAs);
    // Fatal because the next line reads the element at index 1. Of the three requests, the first
    // and last switch the hook and carry no key, so only the middle one is compared.
    ASSERT_EQ(lock.size(), 3u) << k.key;
    EXPECT_EQ(lock[1], prefix + key + L" ___Lock\" \"\" -> 0") << k.key;
    ASSERT_EQ(unlock.size(), 3u) << k.key;
    EXPECT_EQ(unlock[1], prefix + key + L" ___UnLock\" \"\" -> 0") << k.key;
    EXPECT_EQ(onOpen, Lines{prefix + key + L" LockOnOpen\" \"\" -> 0"}) << k.key;
    EXPECT_EQ(force, Lines{prefix + key + L" ApplForceUnlockDocument\" \"\" -> 0"}) << k.key;
    EXPECT_EQ(user, Lines{L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=" + key +
                          L"\" #(LockUser))\" -> \"designer\""})
        << k.key;
  }
}

}  // namespace
