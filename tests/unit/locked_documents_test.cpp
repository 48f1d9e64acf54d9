// The documents that the PDM reserved for saves while its job server ran:
// closing a document releases its reservation, and deactivation releases
// every one still listed, through the client that is still connected and
// without asking the designer anything when the client fails.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/host/corvael.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/transcript_verifier.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

constexpr wchar_t kFixture[] =
    LR"(
[document 1001]
DOCNAME0 = C:\Work\Bracket.crvprt
LockUser = designer

[document 1002]
DOCNAME0 = C:\Work\Cover.crvprt
LockUser = designer

[symbols]
USERID = designer
JobServerRunning = 1
)";

Lines UnlockOf(const wchar_t* key) {
  const std::wstring k = key;
  return {L"Call \"___Environment\" \"DisablePreUnLock=1\" \"\" -> 0",
          L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=" + k + L" ___UnLock\" \"\" -> 0",
          L"Call \"___Environment\" \"DisablePreUnLock=\" \"\" -> 0"};
}

Lines Concat(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// An activated add-in server whose gateway holds the simulated client's
// callback.
class LockedDocumentsTest : public pdmtest::ActivatedServerTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartServer(kFixture)); }
  void TearDown() override { StopServer(); }

  Lines Sent(const std::function<void()>& action) { return pdmtest::RequestsSentBy(client_, action); }
  std::wstring LockUser(const wchar_t* key) {
    const sim::pdm::PdmModel model = client_.Core().ModelForTesting();
    const sim::pdm::Record* document = model.FindRecord(sim::pdm::Folder::kDocuments, key);
    return document != nullptr ? document->Field(L"LockUser").value_or(L"") : L"(no document)";
  }
};

TEST_F(LockedDocumentsTest, ClosingReleasesTheFirstEntryOfItsKeyOnly) {
  CAddInCore* core = CAddInCore::GetInstance();
  core->AddLockedDocument(L"1001");
  core->AddLockedDocument(L"1002");
  core->AddLockedDocument(L"1001");

  EXPECT_EQ(Sent([&] { core->ReleaseLockedDocument(L"1001"); }), UnlockOf(L"1001"));
  EXPECT_EQ(Sent([&] { core->ReleaseLockedDocument(L"1003"); }), Lines{}) << "not listed";
  EXPECT_EQ(Sent([&] { core->ReleaseLockedDocument(L"1001"); }), UnlockOf(L"1001")) << "its second entry";
  EXPECT_EQ(Sent([&] { core->ReleaseLockedDocument(L"1001"); }), Lines{}) << "no entry left";
  EXPECT_EQ(Sent([&] { core->ReleaseLockedDocument(L"1002"); }), UnlockOf(L"1002"));
}

// While the release waits for the client, the add-in answers incoming calls:
// one may close the same document again or reserve further ones. The entry
// being released is the one that goes, and every other entry stays listed.
TEST_F(LockedDocumentsTest, ACallThatReachesTheListDuringARelease) {
  struct Case {
    const char* name;
    std::function<void(CAddInCore&)> meanwhile;
    std::vector<const wchar_t*> releasedAfter;  // each must still unlock
  };
  const Case cases[] = {
      {"the same document closes again", [](CAddInCore& core) { core.ReleaseLockedDocument(L"1001"); }, {L"1002"}},
      {"more documents are reserved",
       [](CAddInCore& core) {
         for (const wchar_t* key : {L"1003", L"1004", L"1005", L"1006", L"1007", L"1008", L"1009"}) {
           core.AddLockedDocument(key);
         }
       },
       {L"1002", L"1003", L"1009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdmtest::FakeCallback callback;
    ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&callback)), S_OK);
    CAddInCore* core = CAddInCore::GetInstance();
    core->AddLockedDocument(L"1001");
    core->AddLockedDocument(L"1002");
    bool entered = false;
    callback.during = [&] {
      if (entered) return;
      entered = true;
      c.meanwhile(*core);
    };
    callback.requests.clear();
    core->ReleaseLockedDocument(L"1001");
    callback.during = nullptr;
    const std::wstring unlock1001 = L"Call ___ForRela|db=Folder_All_Document ZELKEY=1001 ___UnLock|";
    EXPECT_EQ(std::count(callback.requests.begin(), callback.requests.end(), unlock1001), 1) << "released once";

    for (const wchar_t* key : c.releasedAfter) {
      callback.requests.clear();
      core->ReleaseLockedDocument(key);
      const std::wstring unlock =
          L"Call ___ForRela|db=Folder_All_Document ZELKEY=" + std::wstring(key) + L" ___UnLock|";
      EXPECT_EQ(std::count(callback.requests.begin(), callback.requests.end(), unlock), 1) << key << " still listed";
    }
    callback.requests.clear();
    core->ReleaseLockedDocument(L"1001");
    EXPECT_TRUE(callback.requests.empty()) << "1001 is no longer listed";

    theKestranaApp.ReleaseCallback();
    CAddInCore::GetInstance()->ReleaseAllLockedDocuments();
  }
}

TEST_F(LockedDocumentsTest, DeactivationReleasesEveryListedKeyOnceBeforeTheClientIsDropped) {
  CAddInCore* core = CAddInCore::GetInstance();
  core->AddLockedDocument(L"1001");
  core->AddLockedDocument(L"1002");
  core->AddLockedDocument(L"1001");

  EXPECT_EQ(Sent([&] { EXPECT_EQ(server_->Deactivate(), S_OK); }), Concat(UnlockOf(L"1001"), UnlockOf(L"1002")));
  EXPECT_EQ(LockUser(L"1001"), L"");
  EXPECT_EQ(LockUser(L"1002"), L"");
  EXPECT_EQ(CAddInCore::m_pInstance, nullptr);
  EXPECT_FALSE(theKestranaApp.HasCallback());
  EXPECT_TRUE(boxes_.Shown().empty());
}

// A client that refuses one release or has gone away: deactivation goes on
// to its end, releases what it still can and shows nothing.
TEST_F(LockedDocumentsTest, DeactivationWithAFailingClientAsksNothingAndCompletes) {
  struct Case {
    const char* name;
    std::function<void(sim::pdm::ClientCore&)> fail;
    const wchar_t* stillLockedBy1001;
    const wchar_t* stillLockedBy1002;
  };
  const Case cases[] = {
      {"one release refused",
       [](sim::pdm::ClientCore& pdm) {
         pdm.FailMatchingRequest(
             RequestMatcher::Exactly(RequestKind::kCall, L"___ForRela db=Folder_All_Document ZELKEY=1001 ___UnLock"),
             E_FAIL);
       },
       L"designer", L""},
      {"client gone", [](sim::pdm::ClientCore& pdm) { pdm.FailEveryRequest(sim::pdm::kServerUnavailable); },
       L"designer", L"designer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!server_) {
      ASSERT_NO_FATAL_FAILURE(ActivateServer());
    }
    client_.Core().ClearFaults();
    client_.Core().EditModel([](sim::pdm::PdmModel& model) {
      for (const wchar_t* key : {L"1001", L"1002"}) model.PutDocument(key).fields[L"LockUser"] = L"designer";
    });
    CAddInCore::GetInstance()->AddLockedDocument(L"1001");
    CAddInCore::GetInstance()->AddLockedDocument(L"1002");
    c.fail(client_.Core());

    const Lines sent = Sent([&] { EXPECT_EQ(server_->Deactivate(), S_OK); });
    EXPECT_FALSE(sent.empty()) << "the release was tried";
    EXPECT_EQ(CAddInCore::m_pInstance, nullptr);
    EXPECT_FALSE(theKestranaApp.HasCallback());
    EXPECT_TRUE(boxes_.Shown().empty());
    client_.Core().ClearFaults();
    EXPECT_EQ(LockUser(L"1001"), c.stillLockedBy1001);
    EXPECT_EQ(LockUser(L"1002"), c.stillLockedBy1002);
    server_.Release();
  }
}

// A release that fails keeps the key listed: the next close releases it, and
// one that still fails at the deactivation is named in the log.
TEST_F(LockedDocumentsTest, AFailedReleaseIsKeptForTheNextReleasePoint) {
  const RequestMatcher unlock1001 =
      RequestMatcher::Exactly(RequestKind::kCall, L"___ForRela db=Folder_All_Document ZELKEY=1001 ___UnLock");
  CAddInCore* core = CAddInCore::GetInstance();
  core->AddLockedDocument(L"1001");
  client_.Core().FailMatchingRequest(unlock1001, E_FAIL);
  core->ReleaseLockedDocument(L"1001");
  EXPECT_EQ(LockUser(L"1001"), L"designer");
  EXPECT_EQ(core->LockedDocuments(), std::vector<CString>{L"1001"});
  Lines lines = log_.Read();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), L"ERROR: Reservation of ZELKEY = 1001 not released, kept to release later"),
      lines.end());

  core->ReleaseLockedDocument(L"1001");
  EXPECT_EQ(LockUser(L"1001"), L"") << "released at the next close";
  EXPECT_TRUE(core->LockedDocuments().empty());

  core->AddLockedDocument(L"1002");
  client_.Core().ScriptReply(
      RequestMatcher::Exactly(RequestKind::kCall, L"___ForRela db=Folder_All_Document ZELKEY=1002 ___UnLock"),
      sim::pdm::Reply::Value(-1));
  EXPECT_EQ(server_->Deactivate(), S_OK);
  EXPECT_EQ(LockUser(L"1002"), L"designer");
  lines = log_.Read();
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"ERROR: Reservation of ZELKEY = 1002 not released"), lines.end());
}

// While the add-in releases its reservations on the way out, a request that
// fails must not offer the switch to the PDM client: the designer is closing
// Corvael and nobody would want the client brought up.
TEST_F(LockedDocumentsTest, NoRequestOfTheReleaseMayOfferTheSwitch) {
  pdmtest::FakeCallback callback;
  callback.otherwise.hr = E_FAIL;
  std::vector<BOOL> mayOffer;
  callback.during = [&] { mayOffer.push_back(CAddInCore::GetInstance()->MayOfferSwitchToPDM()); };
  ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&callback)), S_OK);
  CAddInCore::GetInstance()->AddLockedDocument(L"1001");
  EXPECT_TRUE(CAddInCore::GetInstance()->MayOfferSwitchToPDM());
  mayOffer.clear();  // taking the callback asked it already

  EXPECT_EQ(server_->Deactivate(), S_OK);
  ASSERT_FALSE(mayOffer.empty());
  EXPECT_EQ(mayOffer, std::vector<BOOL>(mayOffer.size(), FALSE));
  EXPECT_EQ(callback.References(), 0u);
}

}  // namespace
