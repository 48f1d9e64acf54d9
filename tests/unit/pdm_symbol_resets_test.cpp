// Symbols that a request protocol sets and must set back: a reset that the
// client refuses, or that cannot be sent because the client is gone, is
// logged and kept by the gateway, and goes out before the next request, also
// through the callback of a client that came back.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::pdm::PdmModel;
using sim::pdm::Reply;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[document 1001]
path = C:\Work\Bracket.crvprt
DOCNAME0 = C:\Work\Bracket.crvprt

[symbols]
USERID = designer
)";

std::wstring Env(const std::wstring& assignment, int result = 0) {
  return L"Call \"___Environment\" \"" + assignment + L"\" \"\" -> " + std::to_wstring(result);
}

class SymbolResetsTest : public pdmtest::GatewayClientTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartClient(kFixture)); }
  void TearDown() override { StopClient(); }

  Lines Sent(const std::function<void()>& action) { return pdmtest::RequestsSentBy(client_, action); }
  std::wstring Symbol(const wchar_t* name) {
    return client_.Core().ModelForTesting().Symbol(name).value_or(L"(unset)");
  }
  void Reconnect() {
    client_.Core().ClearFaults();
    CComPtr<IQRTCallback> callback;
    ASSERT_EQ(client_.GetCallback(&callback), S_OK);
    ASSERT_EQ(app_.SetCallback(callback), S_OK);
  }
  bool Logged(const std::wstring& line) {
    const Lines lines = log_.Read();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  sim::host::MessageBoxScript boxes_;
};

// Each protocol's reset refused once by the client: the symbol stays set in
// the PDM until the next request, which sends the reset first.
TEST_F(SymbolResetsTest, ARefusedResetIsSentBeforeTheNextRequest) {
  struct Case {
    const char* name;
    std::function<void(CKestranaApplication&)> protocol;
    const wchar_t* reset;  // as the client receives it
    const wchar_t* symbol;
    const wchar_t* setValue;
    const wchar_t* afterValue;  // as the client holds it; cleared is unset
    const wchar_t* logLine;
  };
  const Case cases[] = {
      {"lock", [](CKestranaApplication& app) { app.LockDocument(L"1001"); }, L"DisablePreLock=", L"DisablePreLock",
       L"1", L"(unset)", L"ERROR: PDM symbol DisablePreLock not reset to \"\", sent again before the next request"},
      {"unlock", [](CKestranaApplication& app) { app.UnlockDocument(L"1001"); }, L"DisablePreUnLock=",
       L"DisablePreUnLock", L"1", L"(unset)",
       L"ERROR: PDM symbol DisablePreUnLock not reset to \"\", sent again before the next request"},
      {"copy",
       [](CKestranaApplication& app) {
         CString file;
         app.CopyDocument(L"1001", 0, file, 0);
       },
       L"CRV_PSEUDO_MODAL=0", L"CRV_PSEUDO_MODAL", L"1", L"0",
       L"ERROR: PDM symbol CRV_PSEUDO_MODAL not reset to \"0\", sent again before the next request"},
      {"transfer bracket",
       [](CKestranaApplication& app) {
         app.BeginTransferComponents();
         app.EndTransferComponents();
       },
       L"CrvTransferComponentsMode=FALSE", L"CrvTransferComponentsMode", L"TRUE", L"FALSE",
       L"ERROR: PDM symbol CrvTransferComponentsMode not reset to \"FALSE\", sent again before the next request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kCall, std::wstring(L"___Environment ") + c.reset),
                               Reply::Value(-1));
    c.protocol(app_);
    client_.Core().ClearScripts();
    EXPECT_EQ(Symbol(c.symbol), c.setValue) << "the client refused the reset";
    EXPECT_EQ(app_.PendingSymbolResets(), std::vector<CString>{CString(c.reset)});
    EXPECT_TRUE(Logged(c.logLine));

    EXPECT_EQ(Sent([&] { app_.GetUserId(); }), (Lines{Env(c.reset), L"Prep \"$(USERID)\" -> \"designer\""}));
    EXPECT_EQ(Symbol(c.symbol), c.afterValue);
    EXPECT_TRUE(app_.PendingSymbolResets().empty());
    EXPECT_EQ(app_.SetCallback(nullptr), E_POINTER);  // forgets the user id, keeps the callback
  }
}

// The client ends in the middle of the lock: nothing more can be sent. When
// it is back and hands over its callback, the reset reaches it first.
TEST_F(SymbolResetsTest, AResetThatCouldNotBeSentGoesThroughTheNextClient) {
  client_.Core().FailMatchingRequest(
      RequestMatcher::Exactly(RequestKind::kCall, L"___ForRela db=Folder_All_Document ZELKEY=1001 ___Lock"),
      sim::pdm::kServerUnavailable);
  client_.Core().FailMatchingRequest(RequestMatcher::Exactly(RequestKind::kPrep, L"#ZELKEY"),
                                     sim::pdm::kServerUnavailable);
  app_.LockDocument(L"1001");
  EXPECT_FALSE(app_.HasCallback()) << "the probe found the client gone";
  EXPECT_EQ(Symbol(L"DisablePreLock"), L"1");
  EXPECT_EQ(app_.PendingSymbolResets(), std::vector<CString>{L"DisablePreLock="});

  Reconnect();
  EXPECT_EQ(Sent([&] { app_.NotifySaveFile(L"C:\\Work\\Bracket.crvprt"); }),
            (Lines{Env(L"DisablePreLock="), L"Call \"OnAppSaveFile\" \"C:\\Work\\Bracket.crvprt\" \"\" -> 0"}));
  EXPECT_EQ(Symbol(L"DisablePreLock"), L"(unset)");
  EXPECT_TRUE(app_.PendingSymbolResets().empty());
}

// A kept reset that fails again stays kept; one whose symbol a later request
// set afresh is dropped, so that it cannot undo the newer value.
TEST_F(SymbolResetsTest, AKeptResetStaysUntilTheClientTakesItAndYieldsToANewerValue) {
  client_.Core().ScriptReply(RequestMatcher::Exactly(RequestKind::kCall, L"___Environment CRV_PSEUDO_MODAL=0"),
                             Reply::Value(-1));
  CString file;
  app_.CopyDocument(L"1001", 0, file, 0);
  EXPECT_EQ(Sent([&] { app_.GetUserId(); }),
            (Lines{Env(L"CRV_PSEUDO_MODAL=0", -1), L"Prep \"$(USERID)\" -> \"designer\""}));
  EXPECT_EQ(app_.PendingSymbolResets(), std::vector<CString>{L"CRV_PSEUDO_MODAL=0"}) << "refused again";

  EXPECT_EQ(Sent([&] { app_.SetSymbol(L"CRV_PSEUDO_MODAL", L"5"); }),
            (Lines{Env(L"CRV_PSEUDO_MODAL=0", -1), Env(L"CRV_PSEUDO_MODAL=5")}));
  EXPECT_TRUE(app_.PendingSymbolResets().empty()) << "the newer value holds";
  client_.Core().ClearScripts();
  EXPECT_EQ(Sent([&] { app_.GetUserId(); }), Lines{}) << "the user id is kept; nothing else is sent";
  EXPECT_EQ(Symbol(L"CRV_PSEUDO_MODAL"), L"5");
}

}  // namespace
