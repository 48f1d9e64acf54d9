// The call layer over a callback on the test's own thread: the logged lines
// of every request kind, the answers without a client, the connection
// probe, and the rule that decides whether an offered callback replaces the
// held one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/QRTCallbackHandler.h"
#include "pdm_test_support.h"

namespace {

using pdmtest::FakeCallback;
using Lines = std::vector<std::wstring>;

// The RPC server is unavailable: the client program has ended.
const HRESULT kServerGone = HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);

class CallLayerTest : public ::testing::Test {
 protected:
  // The handler must have given back every reference it took. The check comes after the release,
  // so a reference taken once too often in any test shows up here.
  void TearDown() override {
    handler_.ReleaseCallback();
    EXPECT_EQ(client_.References(), 0u);
    // The switch to the PDM client creates the core object.
    CAddInCore::DeleteInstance();
  }

  // A first callback is taken without a question to it, so the recorded requests are still empty
  // after this.
  void Connect() { ASSERT_EQ(handler_.SetCallback(static_cast<IQRTCallback*>(&client_)), S_OK); }

  pdmtest::LogLines log_;
  FakeCallback client_;
  // Declared after client_ and so destroyed before it: the handler may still release the client in
  // its destructor.
  QRTCallbackHandler handler_;
};

// One request through the call layer and what it gave back, as text.
struct RequestCase {
  const char* what;
  std::function<std::wstring(QRTCallbackHandler&)> request;
  std::wstring result;
  Lines sent;    // what reached the client, the unlogged probe included
  Lines logged;  // the log lines
};

// Scripted answers are found by the same text that is recorded as a request: "Prep", "Call" or
// "Utex", then the arguments, with bars between those of a call. A request without a scripted
// answer succeeds with an empty or zero one. Thus the facade's ___Lock with x and y returns 0, not
// the 5 scripted for other arguments.
TEST_F(CallLayerTest, EachRequestKindIsLoggedWithItsAnswerOrItsFailure) {
  client_.answers[L"Prep #(INI:Corvael:Mode)"].text = L"2";
  client_.answers[L"Prep #BAD"].hr = E_FAIL;
  client_.answers[L"Call ___Lock|db=Folder_All_Document ZELKEY=12 ___Lock|"].value = 5;
  client_.answers[L"Call ___Fail|x|y"].hr = E_FAIL;
  client_.answers[L"Utex crvt230"].text = L"Corvael Integration";
  client_.answers[L"Utex CRVT999"].hr = E_FAIL;
  const auto prep = [](const wchar_t* expr) {
    return [=](QRTCallbackHandler& handler) {
      // Starts with old text so that a failed or empty request must clear it to give the expected
      // empty result.
      CString result = L"stale";
      handler.Prep(result, expr);
      return std::wstring(result);
    };
  };
  // Two negative values tell the failures apart: -1 when nothing was sent, as for an empty
  // command, and -2 when the client was called and failed.
  const auto call = [](const wchar_t* cmd, const wchar_t* arg1, const wchar_t* arg2) {
    return [=](QRTCallbackHandler& handler) { return std::to_wstring(handler.Call(cmd, arg1, arg2)); };
  };
  const auto utex = [](const wchar_t* id) {
    return [=](QRTCallbackHandler& handler) {
      CString text;
      handler.Utex(text, id);
      return std::wstring(text);
    };
  };
  // The result text is the HRESULT in signed decimal, then the answer. E_FAIL, 80004005 in the
  // log, therefore reads -2147467259 here.
  const auto prepCom = [](const wchar_t* expr) {
    return [=](QRTCallbackHandler& handler) {
      CComBSTR request(expr);
      CComBSTR result;
      const HRESULT hr = handler.PrepCOM(request, &result);
      return std::to_wstring(hr) + L" " + (result ? result.m_str : L"");
    };
  };
  const auto callCom = [](const wchar_t* cmd) {
    return [=](QRTCallbackHandler& handler) {
      CComBSTR command(cmd);
      CComBSTR arg1(L"x");
      CComBSTR arg2(L"y");
      // A value no answer here uses. It is still -9 after the failed call, which shows that the
      // caller's variable is left alone on failure.
      LONG value = -9;
      const HRESULT hr = handler.CallCOM(command, arg1, arg2, &value);
      return std::to_wstring(hr) + L" " + std::to_wstring(value);
    };
  };
  // A failed Prep or Call is followed by the probe "Prep #ZELKEY", which is sent but not logged.
  // Utex and the two facade calls do not probe. The empty expression also differs: Prep answers it
  // without sending, while PrepCOM passes it on to the client.
  const RequestCase cases[] = {
      {"expression",
       prep(L"#(INI:Corvael:Mode)"),
       L"2",
       {L"Prep #(INI:Corvael:Mode)"},
       {L"CB: Prep: #(INI:Corvael:Mode)", L"CB: Prep result: 2"}},
      {"empty expression", prep(L""), L"", {}, {}},
      {"failed expression probes the client",
       prep(L"#BAD"),
       L"",
       {L"Prep #BAD", L"Prep #ZELKEY"},
       {L"CB: Prep: #BAD", L"CB: Prep failed"}},
      {"procedure",
       call(L"___Lock", L"db=Folder_All_Document ZELKEY=12 ___Lock", L""),
       L"5",
       {L"Call ___Lock|db=Folder_All_Document ZELKEY=12 ___Lock|"},
       {L"CB: Call: Cmd:___Lock Arg1:db=Folder_All_Document ZELKEY=12 ___Lock Arg2:)", L"CB: Call return value: 5"}},
      {"empty command", call(L"", L"a", L""), L"-1", {}, {}},
      {"failed procedure probes the client",
       call(L"___Fail", L"x", L"y"),
       L"-2",
       {L"Call ___Fail|x|y", L"Prep #ZELKEY"},
       {L"CB: Call: Cmd:___Fail Arg1:x Arg2:y)", L"CB: Call failed"}},
      {"message text",
       utex(L"crvt230"),
       L"Corvael Integration",
       {L"Utex crvt230"},
       {L"CB: Utex: crvt230", L"CB: Utex result: Corvael Integration"}},
      {"failed message text keeps the id and probes nothing",
       utex(L"CRVT999"),
       L"CRVT999",
       {L"Utex CRVT999"},
       {L"CB: Utex: CRVT999", L"CB: Utex failed"}},
      {"facade expression",
       prepCom(L"#(INI:Corvael:Mode)"),
       L"0 2",
       {L"Prep #(INI:Corvael:Mode)"},
       {L"CB: Prep COM: #(INI:Corvael:Mode)", L"CB: Prep COM result: 2"}},
      {"facade expression, empty, is sent",
       prepCom(L""),
       L"0 ",
       {L"Prep "},
       {L"CB: Prep COM: ", L"CB: Prep COM result: "}},
      {"failed facade expression probes nothing",
       prepCom(L"#BAD"),
       L"-2147467259 ",
       {L"Prep #BAD"},
       {L"CB: Prep COM: #BAD", L"CB: Prep COM (hr = 80004005)"}},
      {"facade procedure",
       callCom(L"___Lock"),
       L"0 0",
       {L"Call ___Lock|x|y"},
       {L"CB: Call COM: Cmd:___Lock Arg1:x Arg2:y)", L"CB: Call COM return value: 0"}},
      {"failed facade procedure probes nothing",
       callCom(L"___Fail"),
       L"-2147467259 -9",
       {L"Call ___Fail|x|y"},
       {L"CB: Call COM: Cmd:___Fail Arg1:x Arg2:y)", L"CB: Call COM failed (hr = 80004005)"}},
  };
  Connect();
  Lines logged;
  for (const RequestCase& c : cases) {
    client_.requests.clear();
    EXPECT_EQ(c.request(handler_), c.result) << c.what;
    EXPECT_EQ(client_.requests, c.sent) << c.what;
    // The log is compared once after the loop, so the order of lines across the requests is held
    // too, and a stray line from any row fails the test.
    logged.insert(logged.end(), c.logged.begin(), c.logged.end());
  }
  EXPECT_EQ(log_.Read(), logged);
}

TEST_F(CallLayerTest, LineBreaksInARequestOrAnswerAreShownSoThatEachStaysOneLogLine) {
  // The scripted key holds the line breaks themselves, so this answer is found only if the request
  // arrives unchanged. Escaping belongs to the log text alone.
  client_.answers[L"Prep #(DESCRIPTION)\r\n"].text = L"first\r\nsecond\n";
  client_.answers[L"Utex crvt7"].text = L"a\rb";
  Connect();
  CString result;
  handler_.Prep(result, L"#(DESCRIPTION)\r\n");
  EXPECT_STREQ(result, L"first\r\nsecond\n") << "the answer is not changed";
  EXPECT_EQ(handler_.Call(L"SetProperty", L"1001 NOTE \"x\ny\"", L""), 0);
  CComBSTR answer;
  EXPECT_EQ(handler_.PrepCOM(CComBSTR(L"#(DESCRIPTION)\r\n"), &answer), S_OK);
  CString text;
  handler_.Utex(text, L"crvt7");
  EXPECT_EQ(client_.requests, (Lines{L"Prep #(DESCRIPTION)\r\n", L"Call SetProperty|1001 NOTE \"x\ny\"|",
                                     L"Prep #(DESCRIPTION)\r\n", L"Utex crvt7"}))
      << "the requests go unchanged";
  EXPECT_EQ(log_.Read(),
            (Lines{L"CB: Prep: #(DESCRIPTION)\\r\\n", L"CB: Prep result: first\\r\\nsecond\\n",
                   L"CB: Call: Cmd:SetProperty Arg1:1001 NOTE \"x\\ny\" Arg2:)", L"CB: Call return value: 0",
                   L"CB: Prep COM: #(DESCRIPTION)\\r\\n", L"CB: Prep COM result: first\\r\\nsecond\\n",
                   L"CB: Utex: crvt7", L"CB: Utex result: a\\rb"}));
}

// The answers differ by request: Prep clears the text, Call gives -1, Utex gives back the id so
// that there is something to show, and the facade calls return E_POINTER. Callers must not expect
// one common sign of a missing client.
TEST_F(CallLayerTest, WithoutCallbackEveryRequestAnswersAtOnceAndLogsNothing) {
  CString text = L"stale";
  handler_.Prep(text, L"#ZELKEY");
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(handler_.Call(L"___Environment", L"A=1", L""), -1);
  handler_.Utex(text, L"crvt230");
  EXPECT_STREQ(text, L"crvt230");
  // The text still holds the id from the request before, so the empty result shows that this call
  // clears it as well.
  handler_.PrepWithModalDialog(text, L"#(call OpenMissingItemDialog)");
  EXPECT_STREQ(text, L"");
  CComBSTR result;
  EXPECT_EQ(handler_.PrepCOM(CComBSTR(L"#ZELKEY"), &result), E_POINTER);
  LONG value = 0;
  EXPECT_EQ(handler_.CallCOM(CComBSTR(L"x"), nullptr, nullptr, &value), E_POINTER);
  // Without a callback there is nothing to probe, and both sets of arguments end in the same
  // error.
  EXPECT_EQ(handler_.CheckConnection(0, 1, 1), E_NOINTERFACE);
  EXPECT_EQ(handler_.CheckConnection(1, 0, 0), E_NOINTERFACE);
  EXPECT_TRUE(log_.Read().empty());
}

TEST_F(CallLayerTest, AnAbsentAnswerTextIsTheEmptyText) {
  Connect();
  // The call succeeds but its text is a null BSTR. Utex then gives the empty text, not the id: the
  // id is kept when the request fails, not when its answer is empty.
  client_.nullTextAnswers = true;
  CString text = L"stale";
  handler_.Prep(text, L"#REVISION");
  EXPECT_STREQ(text, L"");
  handler_.Utex(text, L"crvt230");
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(log_.Read(),
            (Lines{L"CB: Prep: #REVISION", L"CB: Prep result: ", L"CB: Utex: crvt230", L"CB: Utex result: "}));
}

// The answer is as long as its BSTR says: one with a NUL inside is refused,
// so that the text behind the NUL never rides along unseen.
TEST_F(CallLayerTest, AnAnswerHoldingANulIsRefused) {
  Connect();
  // Twelve characters with the NUL in fifth place. The log line shows 1001 alone, because the text
  // is cut at the NUL there.
  client_.answers[L"Prep #ZELKEY"].text = std::wstring(L"1001\0 OR 1=1", 12);
  CString text = L"stale";
  handler_.Prep(text, L"#ZELKEY");
  EXPECT_STREQ(text, L"");
  EXPECT_EQ(log_.Read(), (Lines{L"CB: Prep: #ZELKEY", L"ERROR: PDM answer refused, it holds a NUL: 1001"}));
}

TEST_F(CallLayerTest, ProbeDropsAClientThatIsGoneButNotOneThatMayNotBeCalledNow) {
  struct Case {
    HRESULT probe;
    bool kept;
  };
  // Success codes keep the client, S_FALSE included. RPC_E_CANTCALLOUT_ININPUTSYNCCALL means that
  // COM allows no outgoing call while this thread handles an input-synchronous message, so it says
  // nothing about the client. Any other failure in the table drops the client, even a plain
  // E_FAIL.
  const Case cases[] = {{S_OK, true},
                        {S_FALSE, true},
                        {RPC_E_CANTCALLOUT_ININPUTSYNCCALL, true},
                        {kServerGone, false},
                        {RPC_E_CALL_REJECTED, false},
                        {RPC_E_DISCONNECTED, false},
                        {E_FAIL, false}};
  for (const Case& c : cases) {
    // Connected anew in each round, since a round with a failed probe has lost its callback. The
    // release at the end does the same for the rounds that kept theirs and does no harm where none
    // is held.
    Connect();
    client_.answers[L"Prep #ZELKEY"].hr = c.probe;
    client_.requests.clear();
    EXPECT_EQ(handler_.CheckConnection(0, 1, 1), c.probe) << std::hex << c.probe;
    EXPECT_EQ(client_.requests, Lines{L"Prep #ZELKEY"});
    EXPECT_EQ(client_.References(), c.kept ? 1u : 0u) << std::hex << c.probe;
    handler_.ReleaseCallback();
  }
  EXPECT_TRUE(log_.Read().empty());  // the probe is not logged
}

TEST_F(CallLayerTest, FailedRequestOfAGoneClientDropsItAndLaterRequestsSendNothing) {
  Connect();
  // Applies to whatever has no scripted answer, so both the request and the probe that follows it
  // fail. That second failure is what drops the client.
  client_.otherwise.hr = kServerGone;
  CString result;
  handler_.Prep(result, L"#DOCNAME0");
  EXPECT_EQ(client_.References(), 0u);
  // Cleared so that what follows counts from here. The two later requests are neither sent nor
  // logged, which is why the log ends with the first one's failure.
  client_.requests.clear();
  handler_.Prep(result, L"#DOCNAME0");
  EXPECT_EQ(handler_.Call(L"___Environment", L"A=1", L""), -1);
  EXPECT_TRUE(client_.requests.empty());
  EXPECT_EQ(log_.Read(), (Lines{L"CB: Prep: #DOCNAME0", L"CB: Prep failed"}));
}

// The handler's own pointer can be cleared while a request is still out. The request must
// therefore hold a reference of its own until it returns. The answer B shows that it finished, and
// the count of 0 that its reference was given back.
TEST_F(CallLayerTest, ARequestHoldsTheCallbackThatAReentrantCallDrops) {
  Connect();
  client_.answers[L"Prep #REVISION"].text = L"B";
  // While the request waits, an incoming call deactivates the add-in.
  client_.during = [this] { handler_.ReleaseCallback(); };
  CString result;
  handler_.Prep(result, L"#REVISION");
  EXPECT_STREQ(result, L"B");
  EXPECT_EQ(client_.References(), 0u);
}

// The offered callback is asked for its entity type, and the held one stays if the answer contains
// ZEL.DOC.ENG.STD or ZEL.DOC.ENG.GEN, also in the middle of the text. Case counts: the lower-case
// form replaces. SetCallback returns S_OK either way, so the caller does not learn which callback
// is in use.
TEST_F(CallLayerTest, OfferedCallbackReplacesTheHeldOneUnlessAnotherSessionOffersIt) {
  struct Case {
    const wchar_t* entityType;  // what the offered callback answers to "#(ENTITY_TYPE)"
    bool replaces;
  };
  const Case cases[] = {{L"ZEL.DOC.ENG.STD", false}, {L"ZEL.DOC.ENG.GEN.PIP", false}, {L"x ZEL.DOC.ENG.GEN", false},
                        {L"ZEL.DOC.ENG", true},      {L"zel.doc.eng.std", true},      {L"", true}};
  for (const Case& c : cases) {
    FakeCallback offered;
    offered.answers[L"Prep #(ENTITY_TYPE)"].text = c.entityType;
    Connect();
    EXPECT_EQ(handler_.SetCallback(static_cast<IQRTCallback*>(&offered)), S_OK) << c.entityType;
    EXPECT_EQ(offered.requests, Lines{L"Prep #(ENTITY_TYPE)"}) << c.entityType;
    EXPECT_EQ(client_.References(), c.replaces ? 0u : 1u) << c.entityType;
    EXPECT_EQ(offered.References(), c.replaces ? 1u : 0u) << c.entityType;
    // Released before the offered callback goes out of scope at the end of the round, as the
    // handler may be the one holding it.
    handler_.ReleaseCallback();
    EXPECT_EQ(offered.References(), 0u);
  }
  EXPECT_TRUE(log_.Read().empty());
}

TEST_F(CallLayerTest, OfferedEntityTypeIsAskedEvenWhenTheAskFails) {
  FakeCallback offered;
  // A failed question counts like an empty entity type: the offered callback wins. Keeping the
  // held one takes a definite answer.
  offered.answers[L"Prep #(ENTITY_TYPE)"].hr = E_FAIL;
  Connect();
  EXPECT_EQ(handler_.SetCallback(static_cast<IQRTCallback*>(&offered)), S_OK);
  EXPECT_EQ(offered.References(), 1u);
  EXPECT_EQ(client_.References(), 0u);
  EXPECT_EQ(client_.requests, Lines{});  // no probe of the held one either
  handler_.ReleaseCallback();
}

TEST_F(CallLayerTest, FirstAndSameCallbackAreTakenWithoutAsking) {
  EXPECT_EQ(handler_.SetCallback(nullptr), E_POINTER);
  Connect();
  // Offering the callback already held must not add a reference, or the count would never return
  // to 0.
  EXPECT_EQ(handler_.SetCallback(static_cast<IQRTCallback*>(&client_)), S_OK);
  EXPECT_TRUE(client_.requests.empty());
  EXPECT_EQ(client_.References(), 1u);
  // A null pointer is refused before anything changes, so the held callback stays in use.
  EXPECT_EQ(handler_.SetCallback(nullptr), E_POINTER);
  EXPECT_EQ(client_.References(), 1u);
}

TEST_F(CallLayerTest, ObjectWithoutTheCallbackInterfaceIsNotAskedAndLeavesNoCallback) {
  pdmtest::NotACallback stranger;
  EXPECT_EQ(handler_.SetCallback(&stranger), E_NOINTERFACE);  // nothing held before
  Connect();
  // Unlike a null pointer, an object without the interface costs the handler the callback it held.
  // It is left with none, and the Prep below sends nothing.
  EXPECT_EQ(handler_.SetCallback(&stranger), E_NOINTERFACE);
  EXPECT_EQ(client_.References(), 0u);
  EXPECT_EQ(stranger.References(), 0u);
  EXPECT_TRUE(client_.requests.empty());
  CString result;
  handler_.Prep(result, L"#ZELKEY");
  EXPECT_TRUE(client_.requests.empty());
}

TEST_F(CallLayerTest, DestructorReleasesTheCallback) {
  {
    // A handler of its own in an inner scope, so that its destructor runs before the count is
    // read, with no ReleaseCallback to do the work for it.
    QRTCallbackHandler handler;
    ASSERT_EQ(handler.SetCallback(static_cast<IQRTCallback*>(&client_)), S_OK);
    EXPECT_EQ(client_.References(), 1u);
  }
  EXPECT_EQ(client_.References(), 0u);
}

}  // namespace
