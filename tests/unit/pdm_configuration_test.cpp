// The configuration requests of the gateway against the simulated Kestrana
// client: for every configuration key its request text, what an empty
// answer and a number outside its range give, and its write-back through
// "___WriteConfiguration", read back by the next request; the client's
// configuration attributes; the document-type settings by id.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pdm/KestranaApplication.h"
#include "sim/pdm/kestrana_client.h"
#include "simulated_pdm.h"

namespace {

using Lines = std::vector<std::wstring>;

// Joins a fresh simulated client and a fresh gateway for each test. Load changes what the client
// answers, the gateway's getters and setters send their requests, and TranscriptIs compares what
// was sent and answered since the last comparison. Checking the transcript as well as the value
// shows whether an answer came from the client or from a default.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(pdmtest::Connect(client_, app_));
  }
  void TearDown() override {
    // The callback is a COM reference, so it has to be given up before COM is closed. Leaving it
    // to the destructor of app_ would be too late, because members are destroyed after TearDown.
    app_.ReleaseCallback();
    CoUninitialize();
  }

  // Loading changes the client's data but keeps the transcript, so a test may load twice and
  // compare the requests of both rounds together.
  void Load(const std::wstring& fixture) { ASSERT_TRUE(pdmtest::LoadFixture(client_, fixture)); }
  // Taking the transcript also empties it. The next comparison therefore lists new requests only,
  // and an empty list means that nothing was sent since.
  testing::AssertionResult TranscriptIs(const Lines& lines) { return pdmtest::TakeTranscriptIs(client_, lines); }

  sim::pdm::KestranaClient client_;
  CKestranaApplication app_;
};

// One row drives four checks of a key: the empty answer, an entry outside the range, one inside it
// and the write-back. A new key needs a row here and no further test code.
struct KeyCase {
  const wchar_t* section;
  const wchar_t* key;
  std::function<int(CKestranaApplication&)> get;
  // Also the value expected when there is no client at all, so both situations must share one
  // default.
  int onEmptyAnswer;
  const wchar_t* outOfRange;  // an entry outside the range, or nullptr for a yes/no reading
  int onOutOfRange;
  const wchar_t* inRange;  // an entry inside the range and what it reads as
  int onInRange;
  std::function<void(CKestranaApplication&, int)> set;  // empty for a key that is only read
  int setTo;
  // Differs from setTo where the setter normalizes its argument: ShowLODDialog is set to 7 and
  // sends 1.
  int written;  // the value the write-back sends, read back as onWritten
  int onWritten;
};

// Every configuration key with its getter and, where it has one, its setter.
const std::vector<KeyCase>& KeyCases() {
  using App = CKestranaApplication;
  // An entry outside the range need not give the default. TransferComponentsMode reads an empty
  // answer as 1 but "3" as 0, while MsgForReservation returns to its default 1 for "-2". The
  // yes/no keys differ too: RespondMsgForReservation takes "-4" as yes, ShowLODDialog takes "5" as
  // no. ShowLODDialog has two rows so that writing yes and writing no are both covered.
  static const std::vector<KeyCase> cases = {
      {L"Corvael", L"TransferComponentsMode", [](App& a) { return a.GetTransferComponentsMode(); }, 1, L"3", 0, L"2", 2,
       [](App& a, int v) { a.SetTransferComponentsMode(v); }, 0, 0, 0},
      {L"Corvael", L"TransferCopiedComponentsMode", [](App& a) { return a.GetTransferCopiedComponentsMode(); }, 2,
       L"-1", 2, L"0", 0, [](App& a, int v) { a.SetTransferCopiedComponentsMode(v); }, 1, 1, 1},
      {L"Corvael", L"TransferComponentsRecursive", [](App& a) { return a.GetTransferComponentsRecursive(); }, 1, L"2",
       0, L"1", 1, nullptr, 0, 0, 0},
      {L"QAM", L"ShowLODDialog", [](App& a) { return a.GetShowLODDialog(); }, 1, L"5", 0, L"1", 1,
       [](App& a, int v) { a.SetShowLODDialog(v); }, 7, 1, 1},
      {L"QAM", L"ShowLODDialog", [](App& a) { return a.GetShowLODDialog(); }, 1, L"5", 0, L"1", 1,
       [](App& a, int v) { a.SetShowLODDialog(v); }, 0, 0, 0},
      {L"CRV_COMMON", L"MsgForReservation", [](App& a) { return a.GetMsgForReservation(); }, 1, L"-2", 1, L"3", 3,
       [](App& a, int v) { a.SetMsgForReservation(v); }, 0, 0, 0},
      {L"CRV_COMMON", L"RespondMsgForReservation", [](App& a) { return a.GetRespondMsgForReservation(); }, 1, L"0", 0,
       L"-4", 1, [](App& a, int v) { a.SetRespondMsgForReservation(v); }, 0, 0, 0},
      {L"CRV_COMMON", L"PromptPropUpdateMode", [](App& a) { return a.GetPromptPropUpdateMode(); }, 1, L"4", 1, L"2", 2,
       [](App& a, int v) { a.SetPromptPropUpdateMode(v); }, 3, 3, 3},
      {L"CRV_COMMON", L"RespondPromptPropUpdate", [](App& a) { return a.GetRespondPromptPropUpdate(); }, 1, L"0", 0,
       L"2", 1, [](App& a, int v) { a.SetRespondPromptPropUpdate(v); }, 0, 0, 0},
      {L"CRV_COMMON", L"XLSCompsInStructure", [](App& a) { return a.GetXLSCompsInStructure(); }, 0, L"2", 0, L"1", 1,
       nullptr, 0, 0, 0},
  };
  return cases;
}

TEST_F(ConfigurationTest, EveryKeyHasItsRequestItsDefaultItsRangeAndItsWriteBack) {
  for (const KeyCase& c : KeyCases()) {
    const std::wstring what = std::wstring(c.section) + L":" + c.key;
    // For the ShowLODDialog rows this gives #(INI:QAM:ShowLODDialog), which must match the sent
    // text character by character.
    const std::wstring request = L"#(INI:" + std::wstring(c.section) + L":" + c.key + L")";
    const auto asked = [&](const std::wstring& answer) { return L"Prep \"" + request + L"\" -> \"" + answer + L"\""; };
    const auto entry = [&](const std::wstring& value) {
      Load(L"[configuration " + std::wstring(c.section) + L"]\n" + c.key + L" = " + value + L"\n");
    };

    // The key is present with no value, so the client answers with an empty text and the getter
    // has to supply its default.
    entry(L"");
    EXPECT_EQ(c.get(app_), c.onEmptyAnswer) << what.c_str() << " empty";
    EXPECT_TRUE(TranscriptIs({asked(L"")})) << what.c_str();
    entry(c.outOfRange);
    EXPECT_EQ(c.get(app_), c.onOutOfRange) << what.c_str() << " " << c.outOfRange;
    EXPECT_TRUE(TranscriptIs({asked(c.outOfRange)})) << what.c_str();
    entry(c.inRange);
    EXPECT_EQ(c.get(app_), c.onInRange) << what.c_str() << " " << c.inRange;
    EXPECT_TRUE(TranscriptIs({asked(c.inRange)})) << what.c_str();
    // Keys that are only read hold an empty function here, and calling it would throw.
    if (!c.set) continue;
    // The transcript was emptied just before, so the list below must hold exactly the write and
    // the read that follows it. The getter asks the client again instead of remembering what was
    // set; for a ShowLODDialog of 7 the write carries "QAM ShowLODDialog 1" and the read answers
    // "1".
    c.set(app_, c.setTo);
    EXPECT_EQ(c.get(app_), c.onWritten) << what.c_str() << " written";
    const std::wstring argument = std::wstring(c.section) + L" " + c.key + L" " + std::to_wstring(c.written);
    EXPECT_TRUE(TranscriptIs(
        {L"Call \"___WriteConfiguration\" \"" + argument + L"\" \"\" -> 0", asked(std::to_wstring(c.written))}))
        << what.c_str();
  }
}

TEST_F(ConfigurationTest, WithoutClientEveryKeyGivesItsDefaultAndNothingIsSent) {
  // TearDown releases the callback once more, so ReleaseCallback has to bear a call when none is
  // held.
  app_.ReleaseCallback();
  for (const KeyCase& c : KeyCases()) {
    EXPECT_EQ(c.get(app_), c.onEmptyAnswer) << c.section << ":" << c.key;
    // The setters must return quietly as well; the empty transcript below covers them together
    // with the getters.
    if (c.set) c.set(app_, c.setTo);
  }
  EXPECT_TRUE(TranscriptIs({}));
}

TEST_F(ConfigurationTest, FailedWriteIsNotReportedAndTheValueStays) {
  Load(L"[configuration CRV_COMMON]\nMsgForReservation = 2\n");
  // Matches the one write that sets the value to 0 and leaves other requests alone, so the getter
  // afterwards still reaches the client.
  client_.Core().FailMatchingRequest(
      sim::pdm::RequestMatcher::Exactly(sim::pdm::RequestKind::kCall,
                                        L"___WriteConfiguration CRV_COMMON MsgForReservation 0"),
      E_FAIL);
  app_.SetMsgForReservation(0);
  // 0 would be a valid setting, so reading 2 shows that the getter returns the client's value and
  // not the one that failed to be written.
  EXPECT_EQ(app_.GetMsgForReservation(), 2);
}

TEST_F(ConfigurationTest, TextValuesAreAskedOnlyForASectionOrKey) {
  Load(
      L"[configuration Corvael]\nTransferDataFile = C:\\Kestrana\\transfer.ini\n"
      L"[configuration CRV_COMMON]\nTransferDataFileForVirtualComponent = virtual.ini\n"
      L"BrowserNameForVirtualComponent = #(IDENT)\n[part 2001]\nIDENT = P-100\n");
  EXPECT_STREQ(app_.GetTransferDataFile(L"Corvael"), L"C:\\Kestrana\\transfer.ini");
  // An empty section, like the empty component key further down, gives an empty text without a
  // request. That is why four calls leave two lines in the transcript.
  EXPECT_STREQ(app_.GetTransferDataFile(L""), L"");
  // The setting is asked within the part's own record, so the request wraps it in a Where on the
  // part folder with the component's key.
  EXPECT_STREQ(app_.GetVirtualComponentTransferDataFile(L"2001"), L"virtual.ini");
  EXPECT_STREQ(app_.GetVirtualComponentBrowserName(L""), L"");
  EXPECT_TRUE(TranscriptIs({L"Prep \"#(INI:Corvael:TransferDataFile)\" -> \"C:\\Kestrana\\transfer.ini\"",
                            L"Prep \"@(Where \"db=Folder_All_Part\" \"ZELKEY=2001\" "
                            L"#(INI:CRV_COMMON:TransferDataFileForVirtualComponent))\" "
                            L"-> \"virtual.ini\""}));
}

TEST_F(ConfigurationTest, AttributesReadByTheirOwnRules) {
  // The two attributes treat unexpected answers in opposite ways. MsgForNoPermission is on for an
  // empty answer and for "2", and off for "0"; MsgForNoPermissionResponse is on for "1" and off
  // for an empty answer and for "2".
  struct AttributeCase {
    const wchar_t* name;
    std::function<BOOL(CKestranaApplication&)> get;
    BOOL onEmpty;
    const wchar_t* answer;
    BOOL onAnswer;
  };
  using App = CKestranaApplication;
  const AttributeCase cases[] = {
      {L"MsgForNoPermission", [](App& a) { return a.GetMsgForNoPermission(); }, TRUE, L"0", FALSE},
      {L"MsgForNoPermission", [](App& a) { return a.GetMsgForNoPermission(); }, TRUE, L"2", TRUE},
      {L"MsgForNoPermissionResponse", [](App& a) { return a.GetMsgForNoPermissionResponse(); }, FALSE, L"1", TRUE},
      {L"MsgForNoPermissionResponse", [](App& a) { return a.GetMsgForNoPermissionResponse(); }, FALSE, L"2", FALSE},
  };
  for (const AttributeCase& c : cases) {
    const std::wstring request = L"Prep \"#(CFGAttribute " + std::wstring(c.name) + L")\" -> \"";
    // The attribute exists without a value. Its request and the one after the second Load are
    // compared together below.
    Load(L"[attributes]\n" + std::wstring(c.name) + L" =\n");
    EXPECT_EQ(c.get(app_), c.onEmpty) << c.name;
    Load(L"[attributes]\n" + std::wstring(c.name) + L" = " + c.answer + L"\n");
    EXPECT_EQ(c.get(app_), c.onAnswer) << c.name << " " << c.answer;
    EXPECT_TRUE(TranscriptIs({request + L"\"", request + c.answer + L"\""})) << c.name;
  }
  // Without a client the designer still hears of a missing permission.
  app_.ReleaseCallback();
  EXPECT_TRUE(app_.GetMsgForNoPermission());
  EXPECT_FALSE(app_.GetMsgForNoPermissionResponse());
  EXPECT_TRUE(TranscriptIs({}));
}

TEST_F(ConfigurationTest, LockAllowedIsAskedOncePerCallback) {
  Load(L"[attributes]\nLockAllowed = 1\n");
  EXPECT_TRUE(app_.IsLockAllowed());
  Load(L"[attributes]\nLockAllowed = 0\n");
  // The client would now say 0, but the first answer is kept. The transcript confirms that a
  // single request was sent for both calls.
  EXPECT_TRUE(app_.IsLockAllowed());
  const Lines first = {L"Prep \"#(CFGAttribute LockAllowed)\" -> \"1\""};
  EXPECT_TRUE(TranscriptIs(first));
  // No client: the answer "no" stays until a callback is handed over again.
  app_.ReleaseCallback();
  // This reference ends with the test body, which comes before TearDown closes COM.
  CComPtr<IQRTCallback> callback;
  ASSERT_EQ(client_.GetCallback(&callback), S_OK);
  // Handing over a callback drops the remembered answer, so the next call asks again and gets 0.
  // The call after it is served from memory, leaving one request for the two.
  ASSERT_EQ(app_.SetCallback(callback), S_OK);
  EXPECT_FALSE(app_.IsLockAllowed());
  EXPECT_FALSE(app_.IsLockAllowed());
  EXPECT_TRUE(TranscriptIs({L"Prep \"#(CFGAttribute LockAllowed)\" -> \"0\""}));
}

TEST_F(ConfigurationTest, DocumentTypeSettingsByIdSendNothingForNoId) {
  Load(
      L"[document type 12]\nRefCompsInStructure = 1\nNoTransferToKESTRANA = DWG\nNonEditMode = 2\n"
      L"[document type 13]\nNonEditMode = 3\n");
  EXPECT_TRUE(app_.GetRefCompsInStructure(L"12"));
  EXPECT_STREQ(app_.GetNoTransferToPDM(L"12"), L"DWG");
  EXPECT_EQ(app_.GetNonEditMode(L"12"), 2);
  // The entry 3 lies outside the accepted range and reads as 0, whereas 2 above is returned
  // unchanged.
  EXPECT_EQ(app_.GetNonEditMode(L"13"), 0);
  // With an empty id the getters return FALSE, an empty text and 0 on their own, and the
  // transcript holds just the four requests made with an id.
  EXPECT_FALSE(app_.GetRefCompsInStructure(L""));
  EXPECT_STREQ(app_.GetNoTransferToPDM(L""), L"");
  EXPECT_EQ(app_.GetNonEditMode(L""), 0);
  EXPECT_TRUE(TranscriptIs(
      {L"Prep \"#(DTYID:12:RefCompsInStructure)\" -> \"1\"", L"Prep \"#(DTYID:12:NoTransferToKESTRANA)\" -> \"DWG\"",
       L"Prep \"#(DTYID:12:NonEditMode)\" -> \"2\"", L"Prep \"#(DTYID:13:NonEditMode)\" -> \"3\""}));
}

// The getters return texts, flags and numbers. Turning each result into text lets one table and
// one loop cover them all.
struct DocumentTypeCase {
  const wchar_t* expression;
  std::function<std::wstring(CKestranaApplication&, const CString&)> get;
  std::wstring answer;       // the QPT type's setting
  std::wstring onAnswer;     // what it reads as
  // Here the client is asked and answers with nothing, while onNoKey is reached without a request.
  // The two agree in the rows below, but they come about in different ways.
  std::wstring onNoSetting;  // for the QAM type, which has none
  std::wstring onNoKey;
};

// Spells a flag out as a word, so that a row cannot confuse it with the number getters that give 0
// or 1.
std::wstring Yes(BOOL value) { return value ? L"TRUE" : L"FALSE"; }

TEST_F(ConfigurationTest, DocumentTypeSettingsOfOneDocumentReadByTheirRules) {
  using App = CKestranaApplication;
  using S = const CString&;
  // Some rows do not simply pass the answer on. A ShrinkwrapTitle of "!" reads as an empty text.
  // TransferPropertiesOnSave is TRUE unless the setting says otherwise, as "0" does.
  // CheckComponentTransferBOM gives 3 when nothing is set but 0 for the text "x1", so an
  // unreadable number is not treated like a missing one.
  const DocumentTypeCase cases[] = {
      {L"@(DTY:BROWSERNAMEPATTERN)", [](App& a, S k) { return std::wstring(a.GetBrowserNamePattern(k)); }, L"P-#NR",
       L"P-#NR", L"", L""},
      {L"@(DTY:MessageElementIdentifier)", [](App& a, S k) { return std::wstring(a.GetMessageElementIdentifier(k)); },
       L"ELEM", L"ELEM", L"", L""},
      {L"#(DTY:UpdateDocumentDisplayName)", [](App& a, S k) { return Yes(a.GetUpdateDocumentDisplayName(k)); }, L"1",
       L"TRUE", L"FALSE", L"FALSE"},
      {L"@(DTY:LayoutTitle)", [](App& a, S k) { return std::wstring(a.GetLayoutTitle(k)); }, L"Layout", L"Layout", L"",
       L""},
      {L"@(DTY:ShrinkwrapTitle)", [](App& a, S k) { return std::wstring(a.GetShrinkwrapTitle(k)); }, L"!", L"", L"",
       L""},
      {L"@(DTY:SubstituteTitle)", [](App& a, S k) { return std::wstring(a.GetSubstituteTitle(k)); }, L"Sub", L"Sub",
       L"", L""},
      {L"#(DTY:ContainerAutoDWF)", [](App& a, S k) { return std::wstring(a.GetContainerAutoDWF(k)); }, L"C:\\a.dwf",
       L"C:\\a.dwf", L"", L""},
      {L"#(DTY:JobDWFCreation)", [](App& a, S k) { return std::wstring(a.GetJobDWFCreation(k)); }, L"MakeDWF",
       L"MakeDWF", L"", L""},
      {L"#(DTY:PromptPropUpdate)", [](App& a, S k) { return std::to_wstring(a.GetPromptPropUpdate(k)); }, L"1", L"1",
       L"0", L"0"},
      {L"#(DTY:AutomaticPropertyUpdate)", [](App& a, S k) { return std::to_wstring(a.GetAutomaticPropertyUpdate(k)); },
       L"2", L"2", L"0", L"0"},
      {L"#(DTY:AutomaticBrowserNameUpdate)",
       [](App& a, S k) { return std::to_wstring(a.GetAutomaticBrowserNameUpdate(k)); }, L"1", L"1", L"0", L"0"},
      {L"#(DTY:TransferPropertiesOnSave)", [](App& a, S k) { return Yes(a.GetTransferPropertiesOnSave(k)); }, L"0",
       L"FALSE", L"TRUE", L"TRUE"},
      {L"#(DTY:CheckComponentTransferBOM)",
       [](App& a, S k) { return std::to_wstring(a.GetCheckComponentTransferBOM(k)); }, L"x1", L"0", L"3", L"3"},
      {L"#(DTY:CheckComponentTransferBOM)",
       [](App& a, S k) { return std::to_wstring(a.GetCheckComponentTransferBOM(k)); }, L"2", L"2", L"3", L"3"},
  };
  for (const DocumentTypeCase& c : cases) {
    // Cuts the bare setting name out of the expression by dropping the six characters in front and
    // the closing bracket. "@(DTY:LayoutTitle)" has 18 characters, so 11 are taken from position
    // 6, which gives "LayoutTitle".
    const std::wstring setting = std::wstring(c.expression).substr(6, std::wstring(c.expression).size() - 7);
    // The setting belongs to the type QPT. Document 1001 has that type and finds it, while 1002 is
    // a QAM and gets an empty answer from the same fixture.
    Load(L"[document 1001]\nFILE_TYPE = QPT\n[document 1002]\nFILE_TYPE = QAM\n[document type QPT]\n" + setting +
         L" = " + c.answer + L"\n");
    EXPECT_EQ(c.get(app_, L"1001"), c.onAnswer) << c.expression << " " << c.answer.c_str();
    EXPECT_TRUE(TranscriptIs({L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" " +
                              std::wstring(c.expression) + L")\" -> \"" + c.answer + L"\""}))
        << c.expression;
    EXPECT_EQ(c.get(app_, L"1002"), c.onNoSetting) << c.expression;
    // The request for 1002 is not compared. It has to be cleared, or it would show up in the check
    // that an empty key sends nothing.
    client_.Core().ClearTranscript();
    EXPECT_EQ(c.get(app_, L""), c.onNoKey) << c.expression;
    EXPECT_TRUE(TranscriptIs({})) << c.expression;
  }
}

TEST_F(ConfigurationTest, AttachmentStartKeyDocumentTypesOfAnExtensionAndHeadline) {
  Load(
      L"[document 1001]\nFILE_TYPE = QPT\n[document type QDW]\nAttachmentStartKey = 500\n"
      L"[extensions]\nxls = XLS MISC\n[symbols]\nKESTRANA_Headline_0 = Kestrana 9\n");
  // The document key selects the record and the second argument the type whose setting is read, so
  // the QDW value is found although 1001 is a QPT. If either is empty, the result is empty and no
  // request is sent.
  EXPECT_STREQ(app_.GetAttachmentStartKey(L"1001", L"QDW"), L"500");
  EXPECT_STREQ(app_.GetAttachmentStartKey(L"1001", L""), L"");
  EXPECT_STREQ(app_.GetAttachmentStartKey(L"", L"QDW"), L"");
  EXPECT_STREQ(app_.GetDocTypesForExtension(L"xls"), L"XLS MISC");
  // Unlike the calls with an empty key, an empty extension is still sent to the client, which
  // answers with an empty text. The transcript below lists that request.
  EXPECT_STREQ(app_.GetDocTypesForExtension(L""), L"");
  EXPECT_STREQ(app_.GetHeadline(), L"Kestrana 9");
  EXPECT_TRUE(TranscriptIs(
      {L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #(DTYID:QDW:AttachmentStartKey))\" -> \"500\"",
       L"Prep \"#(DTYDocTypes:Ext0=xls)\" -> \"XLS MISC\"", L"Prep \"#(DTYDocTypes:Ext0=)\" -> \"\"",
       L"Prep \"$KESTRANA_Headline_0\" -> \"Kestrana 9\""}));
}

TEST_F(ConfigurationTest, PublishModeAndBomFileFallBackInTheirOrder) {
  Load(
      L"[document 1001]\nFILE_TYPE = QPT\n[document 1002]\nFILE_TYPE = QAM\n"
      L"[document type QPT]\nPublishDWFMode = 1\nBOMDefinitionFile = C:\\own.ini\n[symbols]\nQRTPATH = C:\\K\n");
  // The temporary symbol is asked first. It is not set here, so its empty answer leads on to the
  // setting of the document's type.
  EXPECT_EQ(app_.GetPublishDWFMode(L"1001"), 1);
  EXPECT_STREQ(app_.GetBOMDefinitionFile(L"1001"), L"C:\\own.ini");
  // The type QAM names no file of its own, so a second request builds the default from QRTPATH:
  // C:\K gives C:\K\Brovane\Corvael\bom.ini. For 1001 that request is not sent.
  EXPECT_STREQ(app_.GetBOMDefinitionFile(L"1002"), L"C:\\K\\Brovane\\Corvael\\bom.ini");
  EXPECT_TRUE(TranscriptIs(
      {L"Prep \"$(CrvTmpPublishDWFMode:-)\" -> \"\"",
       L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #(DTY:PublishDWFMode))\" -> \"1\"",
       L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #(DTY:BOMDefinitionFile))\" -> \"C:\\own.ini\"",
       L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1002\" #(DTY:BOMDefinitionFile))\" -> \"\"",
       L"Prep \"$(QRTPATH:|+)Brovane\\Corvael\\bom.ini\" -> \"C:\\K\\Brovane\\Corvael\\bom.ini\""}));
  // The temporary symbol overrides the document type, which is then not asked.
  Load(L"[symbols]\nCrvTmpPublishDWFMode = 2\n");
  // A value of 2 in the symbol ends the search after one request, which the single transcript line
  // confirms.
  EXPECT_EQ(app_.GetPublishDWFMode(L"1001"), 2);
  EXPECT_TRUE(TranscriptIs({L"Prep \"$(CrvTmpPublishDWFMode:-)\" -> \"2\""}));
}

}  // namespace
