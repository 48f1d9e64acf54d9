// Golden transcripts of the gateway against the simulated Kestrana client in
// its own thread and apartment: for each method the exact requests that
// reach the client, the log lines, and the result read by the gateway's
// rules; with failing requests, a client that has gone, and no client.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/transcript_verifier.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::pdm::Reply;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The values tell one reading rule from another. Broken holds letters where a number is asked for,
// SHORT_DESC holds the mark that reads as no value, WSPATH has no closing backslash, so one in an
// answer was added on request, and DATPATH is in mixed case, so upper-casing shows. Document 0043
// carries the link name of 0042 with an X where the first apostrophe stands, so a pattern with a
// wildcard there would fit both. The tests compare these values literally; a change here has to be
// carried into their expected transcripts and logs.
constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[document 1001]
path = C:\Work\Bracket.crvprt
DOCNAME0 = C:\Work\Bracket.crvprt
FILE_LINKNAME = $$(DATPATH)\PARTS\BRACKET.CRVPRT
REVISION = B
SHORT_DESC = !

[document 0042]
path = C:\Work\O'Brien's.crvprt
FILE_LINKNAME = ##(INI:Corvael:StdPartPath_1)\DIN_933\O'BRIEN'S M8.CRVPRT

[document 0043]
FILE_LINKNAME = ##(INI:Corvael:StdPartPath_1)\DIN_933\OXBRIEN'S M8.CRVPRT

[part 2001]
IDENT = P-100

[configuration Corvael]
TransferComponentsMode = 2
Label = Bracket
Broken = abc

[texts]
crvt230 = Corvael Integration
crvt500 = #REVISION
crvt501 = $(NoSuchSymbol:-)

[symbols]
WSPATH = C:\Work\Space
DATPATH = c:\Data\Vault
USERID = designer
KSTEXE = C:\Kestrana\bin
QRTPATH = C:\Kestrana
JobServerRunning = 1

[application]
LogLevel = 5

[field types]
FILE_LINKNAME = W
)";

// Any non-zero BOOL counts as TRUE, so the rows do not pin the gateway to the exact value 1.
const wchar_t* YesNo(BOOL value) { return value ? L"TRUE" : L"FALSE"; }

// Each test begins with a running client that the gateway does not know yet. The tests act on app_
// and then check the other two ends: the transcript kept by client_ and the lines in log_.
class GatewayTest : public pdmtest::GatewayClientTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper returns only from that helper. The wrapper passes it on to
    // SetUp, and googletest then skips the test body.
    ASSERT_NO_FATAL_FAILURE(StartClient(kFixture, false));  // each test connects when it needs to
  }
  // googletest calls TearDown even after a fatal failure in SetUp, so this also runs when the
  // client did not start.
  void TearDown() override { StopClient(); }

  // The member hides the free function of the same name, so the namespace has to be spelled out. A
  // test may connect again after ReleaseCallback.
  void Connect() { ASSERT_TRUE(pdmtest::Connect(client_, app_)); }
};

// One row of the table test. The result is text whatever the method returns, so numbers, flags and
// HRESULTs are converted in the lambda and compared alike. The transcript and log hold only what
// this one call adds; an empty list demands that nothing was sent or logged.
struct MethodCase {
  const char* what;
  std::function<std::wstring(CKestranaApplication&)> method;
  std::wstring result;
  Lines transcript;
  Lines log;
};

// All rows share one gateway and one connection, so what a row leaves behind reaches the rows
// after it. The folder and user rows expect a request, yet the gateway keeps those answers; a row
// that asked the same getter earlier would leave them with an empty transcript. New rows for kept
// values therefore need care with their place in the table.
TEST_F(GatewayTest, EachMethodSendsItsRequestAndReadsTheAnswerByItsRule) {
  // A key is checked before anything is sent: blanks around 1001 are trimmed, while a text such as
  // "1 OR 1=1" gives no request at all. Keys stay text, so 0042 keeps its zeros, and the path
  // lookup reads the answer 0 as no document. A path with a double quote would end the quoted
  // argument early, so it is refused with an error line in the log instead of a request.
  const MethodCase cases[] = {
      {"configuration text",
       [](CKestranaApplication& app) { return std::wstring(app.GetIniString(L"Corvael", L"Label", L"d")); },
       L"Bracket",
       {L"Prep \"#(INI:Corvael:Label)\" -> \"Bracket\""},
       {L"CB: Prep: #(INI:Corvael:Label)", L"CB: Prep result: Bracket"}},
      {"configuration text without answer",
       [](CKestranaApplication& app) { return std::wstring(app.GetIniString(L"Corvael", L"Missing", L"d")); },
       L"d",
       {L"Prep \"#(INI:Corvael:Missing)\" -> \"\""},
       {L"CB: Prep: #(INI:Corvael:Missing)", L"CB: Prep result: "}},
      {"configuration text without section",
       [](CKestranaApplication& app) { return std::wstring(app.GetIniString(L"", L"Label", L"d")); },
       L"d",
       {},
       {}},
      {"configuration number",
       [](CKestranaApplication& app) {
         // The default stands in only for an absent answer. With "2" the result is 2, with "abc"
         // it is 0 although the default is 7, and only the row whose key has no entry returns 7.
         return std::to_wstring(app.GetIniInt(L"Corvael", L"TransferComponentsMode", 1));
       },
       L"2",
       {L"Prep \"#(INI:Corvael:TransferComponentsMode)\" -> \"2\""},
       {L"CB: Prep: #(INI:Corvael:TransferComponentsMode)", L"CB: Prep result: 2"}},
      {"configuration number that is no number",
       [](CKestranaApplication& app) { return std::to_wstring(app.GetIniInt(L"Corvael", L"Broken", 7)); },
       L"0",
       {L"Prep \"#(INI:Corvael:Broken)\" -> \"abc\""},
       {L"CB: Prep: #(INI:Corvael:Broken)", L"CB: Prep result: abc"}},
      {"configuration number without answer",
       [](CKestranaApplication& app) { return std::to_wstring(app.GetIniInt(L"Corvael", L"Missing", 7)); },
       L"7",
       {L"Prep \"#(INI:Corvael:Missing)\" -> \"\""},
       {L"CB: Prep: #(INI:Corvael:Missing)", L"CB: Prep result: "}},
      {"configuration number without key",
       [](CKestranaApplication& app) { return std::to_wstring(app.GetIniInt(L"Corvael", L"", 7)); },
       L"7",
       {},
       {}},
      {"log level",
       [](CKestranaApplication& app) { return std::to_wstring(app.GetLogLevel()); },
       L"5",
       {L"Prep \"#(Appl:LogLevel)\" -> \"5\""},
       {L"CB: Prep: #(Appl:LogLevel)", L"CB: Prep result: 5"}},
      {"job server",
       [](CKestranaApplication& app) { return std::wstring(YesNo(app.IsJobServerRunning())); },
       L"TRUE",
       {L"Prep \"$(JobServerRunning:-0)\" -> \"1\""},
       {L"CB: Prep: $(JobServerRunning:-0)", L"CB: Prep result: 1"}},
      {"document value",
       [](CKestranaApplication& app) { return std::wstring(app.GetDocumentValue(L"1001", L"#REVISION")); },
       L"B",
       {L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #REVISION)\" -> \"B\""},
       {L"CB: Prep: @(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #REVISION)", L"CB: Prep result: B"}},
      {"document value for a key with blanks",
       [](CKestranaApplication& app) { return std::wstring(app.GetDocumentValue(L" 1001 ", L"#REVISION")); },
       L"B",
       {L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #REVISION)\" -> \"B\""},
       {L"CB: Prep: @(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #REVISION)", L"CB: Prep result: B"}},
      {"document value that is none",
       [](CKestranaApplication& app) { return std::wstring(app.GetDocumentValue(L"1001", L"#SHORT_DESC")); },
       L"",
       {L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #SHORT_DESC)\" -> \"!\""},
       {L"CB: Prep: @(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #SHORT_DESC)", L"CB: Prep result: !"}},
      {"document value for a text that is no key",
       [](CKestranaApplication& app) { return std::wstring(app.GetDocumentValue(L"1 OR 1=1", L"#REVISION")); },
       L"",
       {},
       {}},
      {"document value for no key",
       [](CKestranaApplication& app) { return std::wstring(app.GetDocumentValue(L"", L"#REVISION")); },
       L"",
       {},
       {}},
      {"part value",
       [](CKestranaApplication& app) { return std::wstring(app.GetPartValue(L"2001", L"#(IDENT)")); },
       L"P-100",
       {L"Prep \"@(Where \"db=Folder_All_Part\" \"ZELKEY=2001\" #(IDENT))\" -> \"P-100\""},
       {L"CB: Prep: @(Where \"db=Folder_All_Part\" \"ZELKEY=2001\" #(IDENT))", L"CB: Prep result: P-100"}},
      {"message text",
       [](CKestranaApplication& app) { return std::wstring(app.GetText(L"CRVT230", 0, L"1001")); },
       L"Corvael Integration",
       {L"Utex \"CRVT230\" -> \"Corvael Integration\""},
       {L"CB: Utex: CRVT230", L"CB: Utex result: Corvael Integration"}},
      {"message text evaluated for a document",
       [](CKestranaApplication& app) { return std::wstring(app.GetText(L"crvt500", 1, L"1001")); },
       L"B",
       {L"Utex \"crvt500\" -> \"#REVISION\"",
        L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #REVISION)\" -> \"B\""},
       {L"CB: Utex: crvt500", L"CB: Utex result: #REVISION",
        L"CB: Prep: @(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #REVISION)", L"CB: Prep result: B"}},
      {"message text whose evaluation is empty",
       [](CKestranaApplication& app) { return std::wstring(app.GetText(L"crvt501", 1, L"")); },
       L"$(NoSuchSymbol:-)",
       {L"Utex \"crvt501\" -> \"$(NoSuchSymbol:-)\"", L"Prep \"$(NoSuchSymbol:-)\" -> \"\""},
       {L"CB: Utex: crvt501", L"CB: Utex result: $(NoSuchSymbol:-)", L"CB: Prep: $(NoSuchSymbol:-)",
        L"CB: Prep result: "}},
      {"key by path",
       [](CKestranaApplication& app) { return std::wstring(app.FindKeyByPath(L"C:\\Work\\Bracket.crvprt")); },
       L"1001",
       {L"Prep \"@(ZELKEYfromPath \"C:\\Work\\Bracket.crvprt\")\" -> \"1001\""},
       {L"CB: Prep: @(ZELKEYfromPath \"C:\\Work\\Bracket.crvprt\")", L"CB: Prep result: 1001"}},
      {"key by path with an apostrophe and leading zeros",
       [](CKestranaApplication& app) { return std::wstring(app.FindKeyByPath(L"C:\\Work\\O'Brien's.crvprt")); },
       L"0042",
       {L"Prep \"@(ZELKEYfromPath \"C:\\Work\\O'Brien's.crvprt\")\" -> \"0042\""},
       {L"CB: Prep: @(ZELKEYfromPath \"C:\\Work\\O'Brien's.crvprt\")", L"CB: Prep result: 0042"}},
      {"key by path of no document",
       [](CKestranaApplication& app) { return std::wstring(app.FindKeyByPath(L"C:\\Work\\None.crvprt")); },
       L"",
       {L"Prep \"@(ZELKEYfromPath \"C:\\Work\\None.crvprt\")\" -> \"0\""},
       {L"CB: Prep: @(ZELKEYfromPath \"C:\\Work\\None.crvprt\")", L"CB: Prep result: 0"}},
      {"key by path with an inch mark",
       [](CKestranaApplication& app) { return std::wstring(app.FindKeyByPath(L"C:\\Work\\Bolt 1/2\".crvprt")); },
       L"",
       {},
       {L"ERROR: PDM request not sent, a file path holds a double quote: C:\\Work\\Bolt 1/2\".crvprt"}},
      {"literal prefix of a narrow column",
       [](CKestranaApplication& app) {
         // The prefix is a single character, wrapped in a string of length one for the comparison.
         // The fixture lists no type for FILE_NAME, so the result is a blank; FILE_LINKNAME with
         // type W gives the N seen in the link name tests.
         return std::wstring(1, app.GetLiteralPrefix(L"Folder_All_Document", L"FILE_NAME"));
       },
       L" ",
       {L"Prep \"#(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_NAME\")))\" -> \"\""},
       {L"CB: Prep: #(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_NAME\")))",
        L"CB: Prep result: "}},
      {"symbol",
       [](CKestranaApplication& app) { return std::wstring(app.GetSymbol(L"USERID")); },
       L"designer",
       {L"Prep \"$(USERID:-)\" -> \"designer\""},
       {L"CB: Prep: $(USERID:-)", L"CB: Prep result: designer"}},
      {"symbol without a name",
       [](CKestranaApplication& app) { return std::wstring(app.GetSymbol(L"")); },
       L"",
       {},
       {}},
      {"symbol set and read back",
       [](CKestranaApplication& app) {
         // Setting goes out as a Call with "name=value" as its first argument, while reading is a
         // Prep, so this row has two requests. The value remains in the simulated client after the
         // row ends.
         app.SetSymbol(L"tempZelkey", L"1001");
         return std::wstring(app.GetSymbol(L"tempZelkey"));
       },
       L"1001",
       {L"Call \"___Environment\" \"tempZelkey=1001\" \"\" -> 0", L"Prep \"$(tempZelkey:-)\" -> \"1001\""},
       {L"CB: Call: Cmd:___Environment Arg1:tempZelkey=1001 Arg2:)", L"CB: Call return value: 0",
        L"CB: Prep: $(tempZelkey:-)", L"CB: Prep result: 1001"}},
      {"symbol cleared",
       [](CKestranaApplication& app) {
         // The row before left 1001 in this symbol, which is what makes the read below a proof of
         // clearing. Moved ahead of that row, it would also pass if clearing had no effect.
         app.SetSymbol(L"tempZelkey", L"");
         return std::wstring(app.GetSymbol(L"tempZelkey"));
       },
       L"",
       {L"Call \"___Environment\" \"tempZelkey=\" \"\" -> 0", L"Prep \"$(tempZelkey:-)\" -> \"\""},
       {L"CB: Call: Cmd:___Environment Arg1:tempZelkey= Arg2:)", L"CB: Call return value: 0",
        L"CB: Prep: $(tempZelkey:-)", L"CB: Prep result: "}},
      {"symbol set without a name",
       [](CKestranaApplication& app) {
         // There is no value to read back here, so the fixed return only fills the column. The
         // empty transcript and log are the real check.
         app.SetSymbol(L"", L"1");
         return std::wstring();
       },
       L"",
       {},
       {}},
      {"workspace folder",
       [](CKestranaApplication& app) { return std::wstring(app.GetWorkspacePath()); },
       L"C:\\Work\\Space\\",
       {L"Prep \"$(WSPATH:|+)\" -> \"C:\\Work\\Space\\\""},
       {L"CB: Prep: $(WSPATH:|+)", L"CB: Prep result: C:\\Work\\Space\\"}},
      {"workspace as the symbol",
       [](CKestranaApplication& app) { return std::wstring(app.GetWorkspaceDir()); },
       L"C:\\Work\\Space",
       {L"Prep \"$WSPATH\" -> \"C:\\Work\\Space\""},
       {L"CB: Prep: $WSPATH", L"CB: Prep result: C:\\Work\\Space"}},
      {"data folder in upper case",
       [](CKestranaApplication& app) { return std::wstring(app.GetDataPath()); },
       L"C:\\DATA\\VAULT",
       {L"Prep \"$(DATPATH:|-)\" -> \"c:\\Data\\Vault\""},
       {L"CB: Prep: $(DATPATH:|-)", L"CB: Prep result: c:\\Data\\Vault"}},
      {"user",
       [](CKestranaApplication& app) { return std::wstring(app.GetUserId()); },
       L"designer",
       {L"Prep \"$(USERID)\" -> \"designer\""},
       {L"CB: Prep: $(USERID)", L"CB: Prep result: designer"}},
      {"client program folder",
       [](CKestranaApplication& app) { return std::wstring(app.GetClientProgramPath()); },
       L"C:\\Kestrana\\bin\\",
       {L"Prep \"$(KSTEXE:|+)\" -> \"C:\\Kestrana\\bin\\\""},
       {L"CB: Prep: $(KSTEXE:|+)", L"CB: Prep result: C:\\Kestrana\\bin\\"}},
      {"standard-parts configuration",
       [](CKestranaApplication& app) { return std::wstring(app.GetStdPartsConfigPath()); },
       L"C:\\Kestrana\\Brovane\\Corvael\\StdPartsConfig.ini",
       {L"Prep \"$(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini\" -> "
        L"\"C:\\Kestrana\\Brovane\\Corvael\\StdPartsConfig.ini\""},
       {L"CB: Prep: $(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini",
        L"CB: Prep result: C:\\Kestrana\\Brovane\\Corvael\\StdPartsConfig.ini"}},
      {"connection probe",
       [](CKestranaApplication& app) { return std::to_wstring(app.CheckConnection(0, 1, 1)); },
       L"0",
       {L"Prep \"#ZELKEY\" -> \"1001\""},
       {}},
      {"facade expression",
       [](CKestranaApplication& app) {
         // The gateway hands over a string that this object owns and frees when the lambda ends.
         // The expression goes to the client as it was given, and the log marks the call as "Prep
         // COM" to set it apart from the gateway's own requests.
         CComBSTR result;
         const HRESULT hr = app.PrepCOM(CComBSTR(L"@(Where \"db=Folder_All_Part\" \"ZELKEY=2001\" #(IDENT))"), &result);
         // A null result is replaced before joining, because appending a null pointer to a
         // std::wstring is undefined. S_OK prints as 0, which gives "0 P-100".
         return std::to_wstring(hr) + L" " + (result ? result.m_str : L"");
       },
       L"0 P-100",
       {L"Prep \"@(Where \"db=Folder_All_Part\" \"ZELKEY=2001\" #(IDENT))\" -> \"P-100\""},
       {L"CB: Prep COM: @(Where \"db=Folder_All_Part\" \"ZELKEY=2001\" #(IDENT))", L"CB: Prep COM result: P-100"}},
      {"facade procedure",
       [](CKestranaApplication& app) {
         // The start value differs from the expected 0, so "0 0" shows that the call really wrote
         // its output and did not just leave it alone.
         LONG value = -9;
         const HRESULT hr = app.CallCOM(CComBSTR(L"___Environment"), CComBSTR(L"A=1"), CComBSTR(L""), &value);
         return std::to_wstring(hr) + L" " + std::to_wstring(value);
       },
       L"0 0",
       {L"Call \"___Environment\" \"A=1\" \"\" -> 0"},
       {L"CB: Call COM: Cmd:___Environment Arg1:A=1 Arg2:)", L"CB: Call COM return value: 0"}},
  };
  Connect();
  for (const MethodCase& c : cases) {
    // The transcript can be emptied between rows, but the log is only read, so its length before
    // the call marks where this row's lines begin.
    client_.Core().ClearTranscript();
    const std::size_t logged = log_.Read().size();
    // The method has to run before the transcript and the log are read below. EXPECT lets the
    // remaining rows run after a mismatch, and the row's name tells which one failed.
    EXPECT_EQ(c.method(app_), c.result) << c.what;
    EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).LinesAre(c.transcript)) << c.what;
    const Lines log = log_.Read();
    // With 10 lines before and 12 after, the lines from index 10 on are compared. The minimum
    // keeps the start inside the vector if the log ever came back shorter; the tail is then empty
    // and no iterator passes the end.
    EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(std::min(logged, log.size())), log.end()), c.log)
        << c.what;
  }
}

// Three lookups give four requests: the column type is asked before the first one and its answer W
// puts an N before the literal in all three.
TEST_F(GatewayTest, LinkNameLookupAsksTheColumnTypeOnceAndMatchesTheMacroFormLiterally) {
  Connect();
  EXPECT_STREQ(app_.FindKeyByLinkName(L"$$(DATPATH)\\PARTS\\BRACKET.CRVPRT"), L"1001");
  // A name that begins with the ##(INI:...) macro is searched with LIKE instead of an equals sign.
  // The backslash after the macro's closing parenthesis becomes a percent sign, so
  // StdPartPath_1)\DIN_933 is sent as StdPartPath_1)%DIN_933, and the rest of the name stays in
  // place.
  EXPECT_STREQ(app_.FindKeyByLinkName(L"##(INI:Corvael:StdPartPath_1)\\DIN_933\\O'BRIEN'S M8.CRVPRT"), L"0042");
  EXPECT_STREQ(app_.FindKeyByLinkName(L"C:\\NOWHERE.CRVPRT"), L"");
  const Lines transcript = {
      L"Prep \"#(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_LINKNAME\")))\" -> \"W\"",
      L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
      L"UPPER(N'$$(DATPATH)\\PARTS\\BRACKET.CRVPRT')\" "
      L"#ZELKEY)\" -> \"1001\"",
      // The pattern as the name holds it, apostrophes doubled: a doubled
      // apostrophe matches only itself, so 0043 does not match.
      L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE "
      L"UPPER(N'##(INI:Corvael:StdPartPath_1)%DIN_933\\O''BRIEN''S M8.CRVPRT')\" #ZELKEY)\" -> \"0042\"",
      L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(N'C:\\NOWHERE.CRVPRT')\" #ZELKEY)\" "
      L"-> "
      L"\"\""};
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).LinesAre(transcript));
}

// A prefix fixed by the first, unconnected lookup would be a blank, and the later requests would
// then read UPPER( '...') where the transcript demands UPPER(N'...').
TEST_F(GatewayTest, LinkNamePrefixIsFixedOnlyByAConnectedClientAndSurvivesANewCallback) {
  // Asked while no client is connected: nothing is sent and nothing is kept.
  EXPECT_STREQ(app_.FindKeyByLinkName(L"$$(DATPATH)\\PARTS\\BRACKET.CRVPRT"), L"");
  Connect();
  EXPECT_STREQ(app_.FindKeyByLinkName(L"$$(DATPATH)\\PARTS\\BRACKET.CRVPRT"), L"1001");
  // Only the callback is given up here. The prefix belongs to the gateway and not to the
  // connection, so the lookup after the second Connect goes straight to the search.
  app_.ReleaseCallback();
  Connect();
  EXPECT_STREQ(app_.FindKeyByLinkName(L"$$(DATPATH)\\PARTS\\BRACKET.CRVPRT"), L"1001");
  const std::wstring byName =
      L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
      L"UPPER(N'$$(DATPATH)\\PARTS\\BRACKET.CRVPRT')\" "
      L"#ZELKEY)\" -> \"1001\"";
  // The transcript runs across both connections. Its single type request comes from the first
  // connected lookup; a second one would mean that the new callback had reset the prefix.
  const Lines transcript = {
      L"Prep \"#(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_LINKNAME\")))\" -> \"W\"", byName,
      byName};
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).LinesAre(transcript));
}

TEST_F(GatewayTest, AConnectedClientsEmptyColumnTypeIsKeptAsNarrow) {
  Connect();
  // The scripted reply overrides the W of the fixture. An empty answer from a connected client is
  // a valid one, unlike the silence without a client in the test above, so it settles the prefix
  // as a blank.
  client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"fieldtype"), Reply::Text(L""));
  for (int lookup = 0; lookup < 3; ++lookup) {
    EXPECT_STREQ(app_.FindKeyByLinkName(L"$$(DATPATH)\\PARTS\\BRACKET.CRVPRT"), L"1001");
  }
  const std::wstring byName =
      L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
      L"UPPER( '$$(DATPATH)\\PARTS\\BRACKET.CRVPRT')\" "
      L"#ZELKEY)\" -> \"1001\"";
  // One type request and three searches: a gateway that took the empty answer for "not asked yet"
  // would send the type request again before each search.
  const Lines transcript = {
      L"Prep \"#(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_LINKNAME\")))\" -> \"\"", byName,
      byName, byName};
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript()).LinesAre(transcript));
}

// After a failed request the gateway sends #ZELKEY to learn whether the client is still there.
// Here the probe is answered with 1001, so the callback is kept and the next request goes out as
// usual.
TEST_F(GatewayTest, FailedRequestAnswersAsNoAnswerAndProbesTheClient) {
  Connect();
  client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kPrep, L"#(INI:Corvael:Label)"),
                                     sim::pdm::kCallRejected);
  // For a Call the matcher compares the command and its argument joined by a blank. Each failure
  // set up here hits one request only, which is why the second read of Label succeeds.
  client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kCall, L"___Environment A=1"), E_FAIL);
  EXPECT_STREQ(app_.GetIniString(L"Corvael", L"Label", L"d"), L"d");
  // The failure of this call is seen only through the transcript and the log, where it has its own
  // probe and its own "Call failed" line.
  app_.SetSymbol(L"A", L"1");
  EXPECT_STREQ(app_.GetIniString(L"Corvael", L"Label", L"d"), L"Bracket");  // the client stayed
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript())
                  .LinesAre({L"Prep \"#(INI:Corvael:Label)\" -> failed 0x80010001", L"Prep \"#ZELKEY\" -> \"1001\"",
                             L"Call \"___Environment\" \"A=1\" \"\" -> failed 0x80004005",
                             L"Prep \"#ZELKEY\" -> \"1001\"", L"Prep \"#(INI:Corvael:Label)\" -> \"Bracket\""}));
  // The two probes are in the transcript but not in the log, so five requests leave only three
  // pairs of lines.
  EXPECT_EQ(log_.Read(), (Lines{L"CB: Prep: #(INI:Corvael:Label)", L"CB: Prep failed",
                                L"CB: Call: Cmd:___Environment Arg1:A=1 Arg2:)", L"CB: Call failed",
                                L"CB: Prep: #(INI:Corvael:Label)", L"CB: Prep result: Bracket"}));
}

TEST_F(GatewayTest, ClientThatHasGoneIsDroppedAndLaterRequestsSendNothing) {
  Connect();
  // Taken after connecting and before the failures begin, so it includes what the gateway holds on
  // the callback.
  const ULONG referencesConnected = client_.CallbackReferencesForTesting().current;
  client_.Core().FailEveryRequest(sim::pdm::kServerUnavailable);
  // The fixture has 2 for this key, so the 1 can only be the default. The request fails, the probe
  // fails as well, and that second failure makes the gateway let go of the callback.
  EXPECT_EQ(app_.GetIniInt(L"Corvael", L"TransferComponentsMode", 1), 1);
  // Only a drop is required, not an exact number, so the test does not depend on how many
  // references a connection takes.
  EXPECT_LT(client_.CallbackReferencesForTesting().current, referencesConnected);
  EXPECT_STREQ(app_.FindKeyByPath(L"C:\\Work\\Bracket.crvprt"), L"");
  // Without an answer the message key itself comes back, and although evaluation is asked for, no
  // Prep follows. Neither this call nor the path lookup adds to the transcript or the log.
  EXPECT_STREQ(app_.GetText(L"crvt230", 1, L"1001"), L"crvt230");
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript())
                  .LinesAre({L"Prep \"#(INI:Corvael:TransferComponentsMode)\" -> failed 0x800706BA",
                             L"Prep \"#ZELKEY\" -> failed 0x800706BA"}));
  EXPECT_EQ(log_.Read(), (Lines{L"CB: Prep: #(INI:Corvael:TransferComponentsMode)", L"CB: Prep failed"}));
}

// The client is running but Connect is not called, so the empty transcript at the end shows that
// the gateway held back, not that there was nobody to record a request.
TEST_F(GatewayTest, WithoutClientEveryMethodAnswersItsNoAnswerResultAndSendsNothing) {
  struct NoClientCase {
    const char* what;
    std::function<std::wstring(CKestranaApplication&)> method;
    std::wstring result;
  };
  const NoClientCase cases[] = {
      {"configuration text",
       [](CKestranaApplication& app) { return std::wstring(app.GetIniString(L"Corvael", L"Label", L"d")); }, L"d"},
      {"configuration number",
       [](CKestranaApplication& app) { return std::to_wstring(app.GetIniInt(L"Corvael", L"Label", 7)); }, L"7"},
      {"log level", [](CKestranaApplication& app) { return std::to_wstring(app.GetLogLevel()); }, L"0"},
      {"job server", [](CKestranaApplication& app) { return std::wstring(YesNo(app.IsJobServerRunning())); }, L"FALSE"},
      {"document value",
       [](CKestranaApplication& app) { return std::wstring(app.GetDocumentValue(L"1001", L"#REVISION")); }, L""},
      {"message text", [](CKestranaApplication& app) { return std::wstring(app.GetText(L"crvt230", 1, L"1001")); },
       L"crvt230"},
      {"key by path",
       [](CKestranaApplication& app) { return std::wstring(app.FindKeyByPath(L"C:\\Work\\Bracket.crvprt")); }, L""},
      {"key by link name", [](CKestranaApplication& app) { return std::wstring(app.FindKeyByLinkName(L"X")); }, L""},
      {"literal prefix",
       [](CKestranaApplication& app) {
         return std::wstring(1, app.GetLiteralPrefix(L"Folder_All_Document", L"FILE_LINKNAME"));
       },
       L" "},
      {"symbol",
       [](CKestranaApplication& app) {
         app.SetSymbol(L"A", L"1");
         return std::wstring(app.GetSymbol(L"A"));
       },
       L""},
      {"folders and user",
       [](CKestranaApplication& app) {
         // The six answers are joined, so the result is empty only if each of them is.
         return std::wstring(app.GetWorkspacePath() + app.GetWorkspaceDir() + app.GetDataPath() + app.GetUserId() +
                             app.GetClientProgramPath() + app.GetStdPartsConfigPath());
       },
       L""},
      {"connection probe", [](CKestranaApplication& app) { return std::to_wstring(app.CheckConnection(0, 1, 1)); },
       std::to_wstring(E_NOINTERFACE)},
      {"facade",
       [](CKestranaApplication& app) {
         CComBSTR result;
         LONG value = 0;
         // Both HRESULTs are negative and print as signed decimals, E_POINTER as -2147467261.
         // PrepCOM is given valid pointers and still returns it, so the code stands for the absent
         // callback and not for the null arguments of CallCOM.
         return std::to_wstring(app.PrepCOM(CComBSTR(L"#ZELKEY"), &result)) + L" " +
                std::to_wstring(app.CallCOM(CComBSTR(L"x"), nullptr, nullptr, &value));
       },
       std::to_wstring(E_POINTER) + L" " + std::to_wstring(E_POINTER)},
  };
  for (const NoClientCase& c : cases) EXPECT_EQ(c.method(app_), c.result) << c.what;
  // Checked once for the whole table: a request or log line from any row fails the test, but the
  // message does not say which row it came from.
  EXPECT_TRUE(client_.Core().Transcript().empty());
  EXPECT_TRUE(log_.Read().empty());
}

TEST_F(GatewayTest, FoldersAreKeptOnceNamedAndAskedAgainAfterNoAnswer) {
  Connect();
  // The two replies to the same request are used up in the order they are scripted, first the
  // empty one and then the folder.
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kPrep, L"$(DATPATH:|-)"), Reply::Text(L""));
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kPrep, L"$(DATPATH:|-)"), Reply::Text(L"d:\\Vault"));
  EXPECT_STREQ(app_.GetDataPath(), L"");
  // The empty answer was not kept, so this call asks again. It keeps d:\Vault in its upper-case
  // form, and the next call gets that form without a request.
  EXPECT_STREQ(app_.GetDataPath(), L"D:\\VAULT");
  EXPECT_STREQ(app_.GetDataPath(), L"D:\\VAULT");
  EXPECT_STREQ(app_.GetWorkspacePath(), L"C:\\Work\\Space\\");
  EXPECT_STREQ(app_.GetWorkspacePath(), L"C:\\Work\\Space\\");
  app_.ReleaseCallback();  // leaves the caches
  EXPECT_STREQ(app_.GetDataPath(), L"D:\\VAULT");
  // Six getter calls leave three requests. The last call is made after the callback was released,
  // so its answer can only come from the kept value.
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript())
                  .LinesAre({L"Prep \"$(DATPATH:|-)\" -> \"\"", L"Prep \"$(DATPATH:|-)\" -> \"d:\\Vault\"",
                             L"Prep \"$(WSPATH:|+)\" -> \"C:\\Work\\Space\\\""}));
}

// The user is kept like the folders, but for a shorter time: SetCallback clears it before it
// matters whether the offered callback is taken, while the folders outlast even a release.
TEST_F(GatewayTest, UserIdIsForgottenByEveryOfferedCallbackEvenOneThatIsNotTaken) {
  Connect();
  EXPECT_STREQ(app_.GetUserId(), L"designer");
  EXPECT_STREQ(app_.GetUserId(), L"designer");
  // A second client session for a standard part offers its callback; the
  // connected one stays, but the user is asked again.
  pdmtest::FakeCallback standardPartSession;
  // The fake finds its answers by request kind and text. This entity type marks the session as one
  // for a standard part, the case in which the gateway returns S_OK yet stays with the callback it
  // has.
  standardPartSession.answers[L"Prep #(ENTITY_TYPE)"].text = L"ZEL.DOC.ENG.STD";
  EXPECT_EQ(app_.SetCallback(static_cast<IQRTCallback*>(&standardPartSession)), S_OK);
  // The fake lives on the stack of this test, so a reference kept by the gateway would point to a
  // dead object once the test returns.
  EXPECT_EQ(standardPartSession.References(), 0u);
  EXPECT_STREQ(app_.GetUserId(), L"designer");
  // Three reads give two requests: the second read used the kept value, and the third went to the
  // first client again, not to the fake.
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript())
                  .LinesAre({L"Prep \"$(USERID)\" -> \"designer\"", L"Prep \"$(USERID)\" -> \"designer\""}));
}

}  // namespace
