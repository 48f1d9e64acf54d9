// Whether the host may write a PDM document: the reservation and the write
// right asked of the simulated client, the remembered answers of the
// settings, the handling code the host reads back, the messages shown, and
// what the running save operation and the property passes are told.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/kernel/Settings.h"
#include "core/kernel/UpperTierLinks.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "simulated_pdm.h"

namespace {

using sim::pdm::PdmModel;
using sim::pdm::Reply;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The codes the host reads back from the check: with 514 it goes on and writes the file itself,
// with 515 the save is refused.
constexpr LONG kHostWrites = 514;
constexpr LONG kCancel = 515;
constexpr wchar_t kPath[] = L"C:\\Work\\Bracket.crvprt";

// Document 1001 comes without DynamicRights, StaticRights and LockUser, so a test that wants a
// writable or reservable document has to grant the rights itself. CRVT590 and crvt540 together
// form the refusal box, one line each.
constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[document 1001]
path = C:\Work\Bracket.crvprt
DOCNAME0 = C:\Work\Bracket.crvprt

[attributes]
LockAllowed = 1

[texts]
CRVT585 = Reserve the document?
CRVT584 = Reserved by another user.
CRVT590 = No write right.
crvt540 = Ask the administrator.

[symbols]
USERID = designer
JobServerRunning = 0

[field types]
FILE_LINKNAME = W
)";

// What the tiers above the core object are told.
class RecordingLinks final : public ISaveOperationLink, public IPropertyPassLink {
 public:
  // The answer given for whichever key is asked. The tests use 0 and 1 for a save in which the
  // reservation question may come, and negative values for one in which it must not; with -2 the
  // key is also handed over for unlocking.
  int match = 0;
  std::vector<CString> toUnlock;
  // Each value told is kept in order, so a refusal reported twice would show as two entries.
  std::vector<int> writeRefused;

  int MatchActiveKey(const CString&) override { return match; }
  void AddDocumentToUnlock(const CString& key) override { toUnlock.push_back(key); }
  void SetWriteRefused(int refused) override { writeRefused.push_back(refused); }
  HRESULT UpdateProperties(IDispatch*, int) override { return S_OK; }
  HRESULT UpdateDisplayNames(IDispatch*, int) override { return S_OK; }
};

class SaveChecksTest : public pdmtest::ActivatedServerTest {
 protected:
  // If the server does not start, the assertion ends the setup here, before the host is used. The
  // links are registered as plain pointers to a member of the fixture, so TearDown has to withdraw
  // them before the fixture is destroyed.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartServer(kFixture));
    corelinks::SetSaveOperation(&links_);
    corelinks::SetPropertyPasses(&links_);
    document_ = host_.User().NewDocument(sim::host::DocumentType::kPart);
    document_->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(kPath));
  }
  // The links are withdrawn while the server still stands, so nothing that stopping it sets off
  // can reach the recorder.
  void TearDown() override {
    corelinks::SetSaveOperation(nullptr);
    corelinks::SetPropertyPasses(nullptr);
    StopServer();
  }

  // The holder is read from the PDM's own model, not from the add-in, so it shows what the PDM
  // believes even where the add-in has lost the answer. A missing record gives a text of its own
  // and cannot be taken for a document nobody holds.
  std::wstring LockUser() {
    const PdmModel model = client_.Core().ModelForTesting();
    const sim::pdm::Record* document = model.FindRecord(sim::pdm::Folder::kDocuments, L"1001");
    return document != nullptr ? document->Field(L"LockUser").value_or(L"") : L"(no document)";
  }
  // Returns the requests sent while the action runs, so preparation done beforehand does not
  // appear in the comparison.
  std::vector<std::wstring> Sent(const std::function<void()>& action) {
    return pdmtest::RequestsSentBy(client_, action);
  }

  RecordingLinks links_;
  sim::host::Document* document_ = nullptr;
};

// The settings a case starts from; the defaults are the settings' own.
struct Options {
  // With 1 the reservation question is due; with 0 the stored answer in respond counts without it.
  UINT armed = 1;
  UINT respond = 1;
  UINT jobServer = 0;
  // With 0 a missing write right is decided by noPermissionResponse without asking: 0 refuses, 1
  // writes anyway.
  UINT askNoPermission = 1;
  UINT noPermissionResponse = 0;
  // The two answers work as a pair. The last two rows of the table both use 3 and 2, and just the
  // holder differs: held by another user the write is refused, held by nobody it goes through.
  UINT toAll1 = 0;
  UINT toAll2 = 0;
};

// One row of the table: the state of the PDM and the settings before the check, then what must be
// seen after it. The code and the later holder are kept apart, since a write can be allowed
// without any reservation, as in the row without a static right.
struct Case {
  const char* name;
  // The PDM's document 1001: its rights and its holder.
  const wchar_t* dynamicRights;
  // An L here makes the document reservable. Without it no lock is tried, and the write right
  // alone decides.
  const wchar_t* staticRights;
  const wchar_t* lockUser;
  Options options;
  int match;
  // Puts faults or scripted replies into the client. It runs after the faults of the previous row
  // are cleared and the record is prepared.
  std::function<void(sim::pdm::ClientCore&)> pdm;
  // What the host reads back, who holds the document afterwards, the box.
  LONG code;
  const wchar_t* lockUserAfter;
  const wchar_t* box;
  // True where the key must be given to the running save operation, which is to release the lock
  // after the save.
  bool handedToSaveOperation;
};

TEST_F(SaveChecksTest, TheReservationAndTheWriteRightDecideTheHandlingCode) {
  const auto none = [](sim::pdm::ClientCore&) {};
  // The rows go from reservable documents through failing locks to documents without write right.
  // Several store the answer no (respond = 0) to show when it counts: it refuses a free reservable
  // document with 515, but has no effect where the designer holds the document already or may not
  // reserve it.
  const Case cases[] = {
      {"reservable, answered yes before", L"W", L"L", L"", {}, 0, none, kHostWrites, L"designer", L"", false},
      {"reservable, answered no", L"W", L"L", L"", {.respond = 0}, 0, none, kCancel, L"", L"", false},
      {"reservable, question not due, no answer stored",
       L"W",
       L"L",
       L"",
       {.armed = 0, .respond = 0},
       0,
       none,
       kCancel,
       L"",
       L"",
       false},
      {"reservable, another document's update runs: no question, lock released after the save",
       L"W",
       L"L",
       L"",
       {.armed = 1, .respond = 1},
       -2,
       none,
       kHostWrites,
       L"designer",
       L"",
       true},
      {"reserved by the designer already",
       L"W",
       L"L",
       L"designer",
       {.respond = 0},
       0,
       none,
       kHostWrites,
       L"designer",
       L"",
       false},
      {"no static right to reserve", L"W", L"", L"", {.respond = 0}, 0, none, kHostWrites, L"", L"", false},
      {"the lock request is refused",
       L"W",
       L"L",
       L"",
       {},
       0,
       [](sim::pdm::ClientCore& pdm) {
         // The scripted reply takes the place of the real lock, so the model gets no holder. A
         // value of -1 is a refusal by the PDM and ends in the box and 515.
         pdm.ScriptReply(RequestMatcher::Containing(RequestKind::kCall, L"___Lock"), Reply::Value(-1));
       },
       kCancel,
       L"",
       L"No write right.\nAsk the administrator.",
       false},
      {"the lock request answers but nobody holds the document",
       L"W",
       L"L",
       L"",
       {},
       0,
       [](sim::pdm::ClientCore& pdm) {
         // The reply 0 means success, yet no lock was set. The check must therefore read the
         // holder back and refuse when it finds none; trusting the reply would let the host write
         // an unreserved document.
         pdm.ScriptReply(RequestMatcher::Containing(RequestKind::kCall, L"___Lock"), Reply::Value(0));
       },
       kCancel,
       L"",
       L"No write right.\nAsk the administrator.",
       false},
      {"no write right, not asked, refused",
       L"",
       L"L",
       L"other",
       {.askNoPermission = 0},
       0,
       none,
       kCancel,
       L"other",
       L"",
       false},
      {"no write right, not asked, written anyway",
       L"",
       L"L",
       L"other",
       {.askNoPermission = 0, .noPermissionResponse = 1},
       0,
       none,
       kHostWrites,
       L"other",
       L"",
       false},
      {"no write right, reserved by another user, no to all given",
       L"",
       L"L",
       L"other",
       {.toAll1 = 3, .toAll2 = 2},
       0,
       none,
       kCancel,
       L"other",
       L"",
       false},
      {"no write right, nobody holds it, yes to all given",
       L"",
       L"L",
       L"",
       {.toAll1 = 3, .toAll2 = 2},
       0,
       none,
       kHostWrites,
       L"",
       L"",
       false},
  };
  CAddInCore* core = CAddInCore::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults are cleared before the record is changed, so that a scripted lock reply from the
    // previous row cannot answer for this one.
    client_.Core().ClearFaults();
    client_.Core().EditModel([&](PdmModel& model) {
      sim::pdm::Record& document = model.PutDocument(L"1001");
      document.fields[L"DynamicRights"] = c.dynamicRights;
      document.fields[L"StaticRights"] = c.staticRights;
      // An empty holder removes the field instead of storing an empty text. This also drops the
      // reservation that an earlier row may have left.
      if (*c.lockUser != 0) {
        document.fields[L"LockUser"] = c.lockUser;
      } else {
        document.fields.erase(L"LockUser");
      }
    });
    c.pdm(client_.Core());
    CSettings* settings = CSettings::GetInstance();
    settings->m_nMsgForReservation = 0;  // the stored answer counts, no dialog
    // The settings are one shared instance, so each row writes all of these fields, including
    // those it leaves at their defaults; otherwise a row would depend on the one before it.
    settings->m_bReservationPromptArmed = c.options.armed;
    settings->m_bRespondMsgForReservation = c.options.respond;
    settings->m_bJobServerRunning = c.options.jobServer;
    settings->m_bMsgForNoPermission = c.options.askNoPermission;
    settings->m_bMsgForNoPermissionResponse = c.options.noPermissionResponse;
    settings->m_nToAllAnswer1 = c.options.toAll1;
    settings->m_nToAllAnswer2 = c.options.toAll2;
    // Assigning a fresh recorder empties the lists but keeps the object's address, so the pointers
    // registered in SetUp stay valid. The match has to be set afterwards, because the assignment
    // puts it back to 0.
    links_ = RecordingLinks{};
    links_.match = c.match;
    const std::size_t boxesBefore = boxes_.Shown().size();
    core->SetKeyForDocument(document_, L"1001");

    // The code starts at 514, as the answer for a save that nobody objects to. A 515 therefore
    // proves that the check wrote it, while 514 may also mean that it was left alone.
    LONG code = kHostWrites;
    EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(LockUser(), c.lockUserAfter);
    if (*c.box != 0) {
      ASSERT_EQ(boxes_.Shown().size(), boxesBefore + 1);
      EXPECT_EQ(boxes_.Shown().back().text, c.box);
    } else {
      EXPECT_EQ(boxes_.Shown().size(), boxesBefore);
    }
    EXPECT_EQ(links_.toUnlock, c.handedToSaveOperation ? std::vector<CString>{L"1001"} : std::vector<CString>{});
    // The property pass is told exactly once, with 1, when the write is refused, and hears nothing
    // when it is allowed.
    EXPECT_EQ(links_.writeRefused, c.code == kCancel ? std::vector<int>{1} : std::vector<int>{})
        << "the property pass learns of the refusal";
  }
}

TEST_F(SaveChecksTest, TheQuestionIsAskedForTheDocumentOnlyWhileItIsDue) {
  client_.Core().EditModel([](PdmModel& model) {
    model.PutDocument(L"1001").fields[L"DynamicRights"] = L"W";
    model.PutDocument(L"1001").fields[L"StaticRights"] = L"L";
  });
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(document_, L"1001");
  CSettings* settings = CSettings::GetInstance();
  settings->m_nMsgForReservation = 0;
  settings->m_bRespondMsgForReservation = 1;
  // The stored answer is in use and no dialog appears, so the question is recognised by the
  // request that fetches its text.
  const std::wstring question = L"Utex \"CRVT585\" -> \"Reserve the document?\"";
  for (const int match : {0, 1, -1}) {
    SCOPED_TRACE(match);
    // Each turn ends with the designer holding the document, and a held document raises no
    // question. The holder is removed so that the next turn starts from a free one.
    client_.Core().EditModel([](PdmModel& model) { model.PutDocument(L"1001").fields.erase(L"LockUser"); });
    links_.match = match;
    LONG code = kHostWrites;
    const std::vector<std::wstring> sent = Sent([&] { EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK); });
    // A match of 0 or 1 asks once and -1 does not ask at all. The document is writable in all
    // three turns, so leaving the question out must not turn into a refusal.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), question), match >= 0 ? 1 : 0);
    EXPECT_EQ(code, kHostWrites);
  }
}

// The whole conversation of a reservation: the probes, the rights and the
// holder, the question's text, the lock in its bracket, the holder read back
// with the designer's name, and whether the job server runs.
TEST_F(SaveChecksTest, AReservationAsksThePdmInItsOrder) {
  client_.Core().EditModel([](PdmModel& model) {
    model.PutDocument(L"1001").fields[L"DynamicRights"] = L"W";
    model.PutDocument(L"1001").fields[L"StaticRights"] = L"L";
  });
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(document_, L"1001");
  CSettings::GetInstance()->m_nMsgForReservation = 0;
  // Builds the line for a question about record 1001. The expression and the answer are filled in,
  // while the Where part that selects the record is the same for each.
  const auto query = [](const wchar_t* expression, const wchar_t* answer) {
    return std::wstring(L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" ") + expression + L")\" -> \"" +
           answer + L"\"";
  };
  // The whole list is compared, so an added, dropped or moved request fails the test, and the
  // repeated lines count too. The holder is asked for before the lock, when it is empty, and again
  // after it, when it is the designer. DisablePreLock is set right before the lock and emptied
  // right after it; changes must keep the two together.
  const std::vector<std::wstring> expected = {
      L"Prep \"#ZELKEY\" -> \"1001\"",
      L"Prep \"#ZELKEY\" -> \"1001\"",
      query(L"#(=crdynamic(\"W\"))", L"TRUE"),
      query(L"#(==crstatic(\"L\"))", L"TRUE"),
      L"Prep \"#(CFGAttribute LockAllowed)\" -> \"1\"",
      query(L"#(LockUser)", L""),
      // Whether it is a library part, of a PDM without standard-parts configuration.
      L"Prep \"$(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini\" -> \"Brovane\\Corvael\\StdPartsConfig.ini\"",
      L"Prep \"$(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini\" -> \"Brovane\\Corvael\\StdPartsConfig.ini\"",
      L"Utex \"CRVT585\" -> \"Reserve the document?\"",
      query(L"Reserve the document?", L"Reserve the document?"),
      L"Call \"___Environment\" \"DisablePreLock=1\" \"\" -> 0",
      L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 ___Lock\" \"\" -> 0",
      L"Call \"___Environment\" \"DisablePreLock=\" \"\" -> 0",
      query(L"#(LockUser)", L"designer"),
      L"Prep \"$(USERID)\" -> \"designer\"",
      L"Prep \"$(JobServerRunning:-0)\" -> \"0\"",
  };
  LONG code = kHostWrites;
  EXPECT_EQ(Sent([&] { EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK); }), expected);
  EXPECT_EQ(code, kHostWrites);
}

TEST_F(SaveChecksTest, UnderTheJobServerTheReservationIsListedForRelease) {
  client_.Core().EditModel([](PdmModel& model) {
    sim::pdm::Record& document = model.PutDocument(L"1001");
    document.fields[L"DynamicRights"] = L"W";
    document.fields[L"StaticRights"] = L"L";
    // The job server is made known in both places, as the PDM's symbol here and as the setting
    // below, so the two sources agree.
    model.SetSymbol(L"JobServerRunning", L"1");
  });
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(document_, L"1001");
  CSettings* settings = CSettings::GetInstance();
  settings->m_bJobServerRunning = 1;
  // In the table above these two values refuse a reservable document with 515. Under the job
  // server the same values must still give 514 and a reservation.
  settings->m_bRespondMsgForReservation = 0;
  settings->m_bReservationPromptArmed = 0;
  LONG code = kHostWrites;
  EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK);
  EXPECT_EQ(code, kHostWrites);
  EXPECT_EQ(LockUser(), L"designer");
  // The release works from the add-in's list of locked documents, so an empty holder afterwards
  // shows that the check had entered the key there.
  core->ReleaseLockedDocument(L"1001");
  EXPECT_EQ(LockUser(), L"") << "the key was listed";
}

// A lost answer to the lock, or a failed read-back of the holder, refuses
// the write; the PDM may hold the reservation all the same, so the log names
// it. Under the job server a failed probe does not leave a reservation that
// the settings know to be the job server's out of the release list.
TEST_F(SaveChecksTest, AReservationThePdmMayHoldIsNeverForgotten) {
  // Puts the record back to writable, reservable and free. Each case needs this because the one
  // before it leaves the designer as holder.
  const auto reservable = [](PdmModel& model) {
    sim::pdm::Record& document = model.PutDocument(L"1001");
    document.fields[L"DynamicRights"] = L"W";
    document.fields[L"StaticRights"] = L"L";
    document.fields.erase(L"LockUser");
  };
  // Looks for the text in lines that begin with the error mark; rfind with position 0 matches at
  // the start of the line and nowhere else.
  const auto logged = [&](const std::wstring& text) {
    const std::vector<std::wstring> lines = log_.Read();
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
      return line.rfind(L"ERROR: ", 0) == 0 && line.find(text) != std::wstring::npos;
    });
  };
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(document_, L"1001");
  CSettings* settings = CSettings::GetInstance();
  settings->m_nMsgForReservation = 0;
  settings->m_bRespondMsgForReservation = 1;
  // With the question not due and the stored answer yes, the check goes straight to the lock,
  // which is the step the faults are aimed at.
  settings->m_bReservationPromptArmed = 0;
  const std::wstring unconfirmed = L"Reservation of ZELKEY = 1001 not confirmed, the PDM may hold it";

  struct Case {
    const char* name;
    std::function<void(sim::pdm::ClientCore&)> fault;
  };
  const Case cases[] = {
      {"the lock's reply is lost",
       [](sim::pdm::ClientCore& pdm) {
         // The PDM carries the lock out and just its answer is lost. That is why the holder is the
         // designer although the host reads 515.
         pdm.LoseReplyOfMatchingRequest(RequestMatcher::Containing(RequestKind::kCall, L"___Lock"),
                                        sim::pdm::kCallRejected);
       }},
      {"the holder cannot be read back",
       [](sim::pdm::ClientCore& pdm) {
         // A reservation asks for the holder twice, before the lock and after it. This case is
         // about the second request: the lock has succeeded, but it cannot be confirmed.
         pdm.FailMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"#(LockUser)"), E_FAIL, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_.Core().ClearFaults();
    client_.Core().EditModel(reservable);
    c.fault(client_.Core());
    LONG code = kHostWrites;
    EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK);
    EXPECT_EQ(code, kCancel);
    // Refusing the write does not undo the lock. The add-in says no while the PDM holds the
    // reservation, and the log line is what lets somebody find it.
    EXPECT_EQ(LockUser(), L"designer") << "the PDM took it";
    EXPECT_TRUE(logged(unconfirmed));
  }

  client_.Core().ClearFaults();
  client_.Core().EditModel([&](PdmModel& model) {
    reservable(model);
    model.SetSymbol(L"JobServerRunning", L"1");
  });
  settings->m_bJobServerRunning = 1;
  // The probe fails while the setting still says that the job server runs. The setting must be
  // enough to list the key; otherwise the lock would stay after the job.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kPrep, L"JobServerRunning"), E_FAIL);
  LONG code = kHostWrites;
  EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK);
  EXPECT_EQ(code, kHostWrites);
  EXPECT_EQ(core->LockedDocuments(), std::vector<CString>{L"1001"});

  // A refusal by the PDM while another user holds it leaves nothing to name.
  client_.Core().ClearFaults();
  client_.Core().EditModel([&](PdmModel& model) {
    reservable(model);
    model.PutDocument(L"1001").fields[L"LockUser"] = L"other";
  });
  // The cases above have already logged the very line that must not come now, so just the lines
  // after this position are searched.
  const std::size_t before = log_.Read().size();
  EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK);
  const std::vector<std::wstring> lines = log_.Read();
  EXPECT_TRUE(std::none_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                           [&](const std::wstring& line) { return line.find(unconfirmed) != std::wstring::npos; }));
}

// The write-access check lets a write through when the client cannot be
// reached; the save event's own probe of the same client fails, so the save
// refuses the write with its message.
TEST_F(SaveChecksTest, AnUnreachableClientLetsTheFileWriteThroughWhileTheSaveProbeFails) {
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(document_, L"1001");
  // From here on each request fails, the check's own included. The check takes that as no
  // objection: the code stays 514 and the property pass hears of no refusal. The connection test
  // on the same client must fail, since it is what stops the save.
  client_.Core().FailEveryRequest(sim::pdm::kServerUnavailable);
  LONG code = kHostWrites;
  EXPECT_EQ(core->CheckBeforeSave(document_, &code), S_OK);
  EXPECT_EQ(code, kHostWrites);
  EXPECT_TRUE(links_.writeRefused.empty());
  EXPECT_FALSE(SUCCEEDED(theKestranaApp.CheckConnection(0, 1, 1)));
}

// The host's own write fails on a read-only file: nothing is asked or
// refused here, even when the settings would refuse without asking.
TEST_F(SaveChecksTest, AReadOnlyFileWithoutWriteRightIsLeftToTheHost) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps test processes that run at the same time from sharing
  // a folder.
  const fs::path folder = fs::temp_directory_path() / ("save_checks_test_" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(folder);
  const fs::path file = folder / "ReadOnly.crvprt";
  std::ofstream(file) << "part";
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The check looks at the file itself, so the document must point to the real one instead of the
  // simulated path given in SetUp.
  document_->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(file.wstring()));
  CAddInCore::GetInstance()->SetKeyForDocument(document_, L"1001");
  // These two values refuse a document without write right in the table above. Here the document
  // has no write right either, so 514 shows that the read-only file is looked at before the
  // settings decide.
  CSettings::GetInstance()->m_bMsgForNoPermission = 0;
  CSettings::GetInstance()->m_bMsgForNoPermissionResponse = 0;
  LONG code = kHostWrites;
  EXPECT_EQ(CAddInCore::GetInstance()->CheckBeforeSave(document_, &code), S_OK);
  EXPECT_EQ(code, kHostWrites);
  EXPECT_TRUE(links_.writeRefused.empty());
  // The write permission comes back before the folder is removed, because Windows does not delete
  // a read-only file.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  fs::remove_all(folder);
}

TEST_F(SaveChecksTest, AFileWithoutKeyIsWrittenWithoutAQuestion) {
  // The PDM knows just Bracket.crvprt, and no key is set for the document, so the check finds
  // nothing to ask about and leaves the code at 514.
  document_->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(L"C:\\Work\\Unknown.crvprt"));
  LONG code = kHostWrites;
  EXPECT_EQ(CAddInCore::GetInstance()->CheckBeforeSave(document_, &code), S_OK);
  EXPECT_EQ(code, kHostWrites);
  EXPECT_TRUE(boxes_.Shown().empty());
  // A missing document or a missing place for the code is an error of the caller and is returned
  // as E_POINTER, unlike a refusal, which returns S_OK with 515.
  EXPECT_EQ(CAddInCore::GetInstance()->CheckBeforeSave(nullptr, &code), E_POINTER);
  EXPECT_EQ(CAddInCore::GetInstance()->CheckBeforeSave(document_, nullptr), E_POINTER);
}

TEST_F(SaveChecksTest, TheWritePermissionBeforeAChangeIsLoggedWhenRefused) {
  CAddInCore* core = CAddInCore::GetInstance();
  EXPECT_FALSE(core->CheckWritePermission(nullptr, L"1001", L"UpdateProperties()"));
  EXPECT_FALSE(core->CheckWritePermission(document_, L"", L"UpdateProperties()"));
  // This is the one refusal that concerns the right itself: 1001 has no DynamicRights until the
  // next step grants W. The two calls before it fail for want of a document or a key.
  EXPECT_FALSE(core->CheckWritePermission(document_, L"1001", L"UpdateProperties()"));
  client_.Core().EditModel([](PdmModel& model) { model.PutDocument(L"1001").fields[L"DynamicRights"] = L"W"; });
  EXPECT_TRUE(core->CheckWritePermission(document_, L"1001", L"UpdateProperties()"));
  std::vector<std::wstring> refusals;
  for (const std::wstring& line : log_.Read()) {
    if (line.find(L"No write permission") != std::wstring::npos) refusals.push_back(line);
  }
  // Of the three refused calls just the one with both a document and a key may log this text. The
  // line begins with the caller's name passed in, so the log tells which change was stopped.
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find(L"UpdateProperties(): No write permission for the document in Velstrom Professional: "
                             L"ZELKEY = 1001"),
            std::wstring::npos)
      << refusals[0];
}

TEST_F(SaveChecksTest, DirtyForPublishingCountsOnlyChangesTheFileShows) {
  struct DirtyCase {
    sim::host::DocumentType type;
    bool dirty;
    LONG changes;
    VARIANT_BOOL expected;
  };
  // A dirty drawing counts whatever its change flags say. A dirty part counts with 0x20 but not
  // with 0x02. The assembly has 0x20 within its 0x61 (0x40 + 0x20 + 0x01) and still gives false,
  // because the document is not dirty: the flags cannot replace the dirty mark.
  const DirtyCase cases[] = {
      {sim::host::DocumentType::kDrawing, true, 0, VARIANT_TRUE},
      {sim::host::DocumentType::kPart, true, 0x02, VARIANT_FALSE},
      {sim::host::DocumentType::kPart, true, 0x20, VARIANT_TRUE},
      {sim::host::DocumentType::kAssembly, false, 0x61, VARIANT_FALSE},
  };
  for (const DirtyCase& c : cases) {
    sim::host::Document* document = host_.User().NewDocument(c.type);
    document->SetProperty(sim::host::ids::kDirty, sim::host::Variant::Bool(c.dirty));
    document->SetProperty(sim::host::ids::kChangeFlags, sim::host::Variant::Int(c.changes));
    // It starts as true, so a false result must have been written by the call.
    VARIANT_BOOL dirty = VARIANT_TRUE;
    EXPECT_EQ(CAddInCore::GetInstance()->IsDocumentDirty(document, dirty), S_OK);
    EXPECT_EQ(dirty, c.expected) << static_cast<LONG>(c.type) << " changes " << c.changes;
  }
  VARIANT_BOOL dirty = VARIANT_TRUE;
  // When the host cannot tell whether the document is dirty, the error is passed on and the answer
  // is false, so a caller that ignores the error does not go on with a leftover true.
  document_->FailNextCalls(sim::host::ids::kDirty, 1, E_FAIL);
  EXPECT_EQ(CAddInCore::GetInstance()->IsDocumentDirty(document_, dirty), E_FAIL);
  EXPECT_EQ(dirty, VARIANT_FALSE);
}

TEST_F(SaveChecksTest, NonEditModeRestoresTheStateSavedByTheFirstSwitchOn) {
  CAddInCore* core = CAddInCore::GetInstance();
  // The state 3 is what must come back. The first switch on saves it and sets 57. The second one
  // must not save again, or 57 would replace the 3 and the document could not return to its former
  // state.
  document_->SetProperty(sim::host::ids::kEditState, sim::host::Variant::Int(3));
  EXPECT_EQ(core->SetDocumentNonEditMode(document_, 1), S_OK);
  EXPECT_EQ(document_->Property(sim::host::ids::kEditState).lVal, 57);
  EXPECT_EQ(core->SetDocumentNonEditMode(document_, 1), S_OK);
  EXPECT_EQ(core->SetDocumentNonEditMode(document_, 0), S_OK);
  EXPECT_EQ(document_->Property(sim::host::ids::kEditState).lVal, 3);
  // A switch off without a preceding switch on changes nothing: the saved state was used up by the
  // first one, and 3 stays.
  EXPECT_EQ(core->SetDocumentNonEditMode(document_, 0), S_OK);
  EXPECT_EQ(document_->Property(sim::host::ids::kEditState).lVal, 3);
  EXPECT_EQ(core->SetDocumentNonEditMode(nullptr, 1), E_FAIL);
}

}  // namespace
