// What the core object does for a document beyond the host: its DWF file
// published where the PDM keeps it or left to a PDM job, the drawings that
// the PDM relates to a model, and whether the PDM can copy it.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <chrono>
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

namespace fs = std::filesystem;
using sim::host::Document;
using sim::host::DocumentType;
using sim::host::Variant;
namespace ids = sim::host::ids;
using sim::pdm::PdmModel;
using sim::pdm::Reply;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The two records do not refer to each other, so a search for a drawing of 1001 finds none until a
// test adds a reference to 2001. No document type settings are given here either; the tests script
// those answers. The entries under texts are what the message boxes and reasons are compared with.
constexpr wchar_t kFixture[] =
    LR"(
[document 1001]
FILE_TYPE = QPT
DOCNAME0 = C:\Work\Bracket.crvprt

[document 2001]
FILE_TYPE = QDW
DOCNAME0 = C:\Work\Bracket.crvdrw

[texts]
CRVT639 = No drawing shows this part.
crvt605 = The PDM job could not be created.
crvt275 = The document is not in the PDM.
crvt655 = The document's file is missing.
)";

// Takes the place of the real publisher behind the core's link. It writes no file, so the DWF file
// on disk stays exactly as a test arranged it, and a publication shows in the list of paths alone.
class RecordingPublisher final : public IDWFPublisherLink {
 public:
  HRESULT result = S_OK;
  std::vector<std::wstring> published;
  // The path is recorded before the result is returned, so a call that is set to fail still counts
  // as an attempt.
  HRESULT Publish(IDispatch* application, IDispatch*, const CString& dwfPath) override {
    EXPECT_NE(application, nullptr);
    published.emplace_back(static_cast<const wchar_t*>(dwfPath));
    return result;
  }
};

// Sets up one part that exists three times over: as a host document, as a file in a temporary
// folder and as the PDM record 1001. PublishDWF and GetComponentKindText need all three to agree,
// and each test then disturbs one of them.
class PdmClientServicesTest : public pdmtest::ActivatedServerTest {
 protected:
  void SetUp() override {
    // The server must run before the lines below use the host, the core and the client, so a fatal
    // failure in StartServer ends SetUp here.
    ASSERT_NO_FATAL_FAILURE(StartServer(kFixture));
    corelinks::SetDWFPublisher(&publisher_);
    // The process id keeps test processes that run side by side out of each other's folder.
    // Leftovers of an earlier process with the same id are removed first.
    folder_ = fs::temp_directory_path() / ("pdm_client_services_test_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "dwf");
    // A real file is needed because its write time decides whether a DWF file is out of date, and
    // its absence is what one of the tests checks.
    std::ofstream(folder_ / "Bracket.crvprt") << "part";
    part_ = host_.User().NewDocument(DocumentType::kPart);
    part_->SetProperty(ids::kFullFileName, Variant::String(Path("Bracket.crvprt")));
    // The key ties the host document to the PDM record; without it the core rejects the document,
    // as the tests with an unknown document show.
    CAddInCore::GetInstance()->SetKeyForDocument(part_, L"1001");
    const std::wstring dwf = (folder_ / "dwf" / "Bracket.dwf").wstring();
    // The document type's settings name the DWF file's place and the job.
    client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"#(DTY:ContainerAutoDWF)"),
                               Reply::Text(dwf));
  }
  void TearDown() override {
    // The link is cleared first because it points to a member of this fixture, which is destroyed
    // after TearDown. The folder goes last, when the server no longer runs.
    corelinks::SetDWFPublisher(nullptr);
    StopServer();
    fs::remove_all(folder_);
  }
  std::wstring Path(const char* name) const { return (folder_ / name).wstring(); }
  // Names the PDM job that is to create the DWF file. Tests that do not call this have no job
  // configured, so PublishDWF does the work itself.
  void Job(const wchar_t* name) {
    client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kPrep, L"#(DTY:JobDWFCreation)"),
                               Reply::Text(name));
  }
  bool Logged(const std::wstring& text) {
    for (const std::wstring& line : log_.Read()) {
      if (line.find(text) != std::wstring::npos) return true;
    }
    return false;
  }
  // Reads the job list from a copy of the client's current model, with an empty text when no job
  // was created. Record 1001 must exist, which the fixture text ensures.
  std::wstring Jobs() {
    const PdmModel model = client_.Core().ModelForTesting();
    return model.FindRecord(sim::pdm::Folder::kDocuments, L"1001")->Field(L"JOBS").value_or(L"");
  }

  RecordingPublisher publisher_;
  fs::path folder_;
  Document* part_ = nullptr;
};

TEST_F(PdmClientServicesTest, TheDWFFileIsPublishedOnlyWhenItIsDue) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::size_t published;
    const wchar_t* logged;
  };
  const fs::path dwf = folder_ / "dwf" / "Bracket.dwf";
  // Every arranged DWF time is derived from this one value, so the cases do not depend on the
  // clock: equal counts as up to date, one hour earlier as outdated.
  const auto documentTime = fs::last_write_time(folder_ / "Bracket.crvprt");
  const Case cases[] = {
      {"no DWF file yet", [] {}, 1, L"PublishDWF(): Successfully published DWF for"},
      {"dirty",
       [&] {
         // There is no DWF file in this case, so publication would be due; the unsaved change
         // alone holds it back.
         part_->SetProperty(ids::kDirty, Variant::Bool(true));
         part_->SetProperty(ids::kChangeFlags, Variant::Int(0x01));
       },
       0, L"because it's 'dirty'"},
      {"written at the same time as the document",
       [&] {
         // The temporary stream is closed at the end of this statement. The time has to be set
         // afterwards, since writing would change it again.
         std::ofstream(dwf) << "dwf";
         fs::last_write_time(dwf, documentTime);
       },
       0, L"PublishDWF(): DWF file is up-to-date"},
      {"empty although newer",
       [&] {
         // Leaves a file of zero bytes. It is an hour newer than the document, so its time alone
         // would make it up to date, and the publication must come from its size.
         std::ofstream(dwf).close();
         fs::last_write_time(dwf, documentTime + std::chrono::hours(1));
       },
       1, L"Successfully published"},
      {"older than the document",
       [&] {
         std::ofstream(dwf) << "dwf";
         fs::last_write_time(dwf, documentTime - std::chrono::hours(1));
       },
       1, L"Successfully published"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case. The change flags keep their 0x01 after the dirty case, yet the
    // later cases still publish, so resetting the dirty property is enough.
    fs::remove(dwf);
    part_->SetProperty(ids::kDirty, Variant::Bool(false));
    publisher_.published.clear();
    c.arrange();
    // Skipping is a success as well, so the return value cannot tell the cases apart; the number
    // of publications and the log line do.
    EXPECT_EQ(CAddInCore::GetInstance()->PublishDWF(part_, CString()), S_OK);
    EXPECT_EQ(publisher_.published.size(), c.published);
    EXPECT_TRUE(Logged(c.logged));
  }
}

TEST_F(PdmClientServicesTest, AConfiguredJobTakesTheWorkExceptOnTheJobServer) {
  Job(L"DWF-Job");
  EXPECT_EQ(CAddInCore::GetInstance()->PublishDWF(part_, CString()), S_OK);
  EXPECT_TRUE(publisher_.published.empty());
  EXPECT_EQ(Jobs(), L"DWF-Job");

  // The job name is still configured, but on the job server the same call publishes directly. JOBS
  // stays as the first call left it.
  client_.Core().EditModel([](PdmModel& model) { model.SetApplicationValue(L"JobServer", L"1"); });
  EXPECT_EQ(CAddInCore::GetInstance()->PublishDWF(part_, CString()), S_OK);
  EXPECT_EQ(publisher_.published.size(), 1u) << "published here";
  EXPECT_EQ(Jobs(), L"DWF-Job");
}

TEST_F(PdmClientServicesTest, AFailingPublicationIsLoggedAndReturned) {
  publisher_.result = E_FAIL;
  EXPECT_EQ(CAddInCore::GetInstance()->PublishDWF(part_, CString()), E_FAIL);
  // The log prints the HRESULT in hexadecimal without a prefix, so E_FAIL appears as 80004005.
  EXPECT_TRUE(Logged(L"PublishDWF(): Failed to publish DWF for '" + Path("Bracket.crvprt") + L"' (hr = 80004005)"));
  // This document has no key, which is an invalid argument, while a null document is reported as
  // E_POINTER.
  Document* unknown = host_.User().NewDocument(DocumentType::kPart);
  EXPECT_EQ(CAddInCore::GetInstance()->PublishDWF(unknown, CString()), E_INVALIDARG);
  EXPECT_EQ(CAddInCore::GetInstance()->PublishDWF(nullptr, CString()), E_POINTER);
}

TEST_F(PdmClientServicesTest, AnEmptyPresentationIsNotPublished) {
  Document* presentation = host_.User().NewDocument(DocumentType::kPresentation);
  // The file has content and the key is that of a known record, so neither a missing file nor a
  // missing key explains the skip. What is empty is the new document in the host.
  std::ofstream(folder_ / "Show.crvpres") << "presentation";
  presentation->SetProperty(ids::kFullFileName, Variant::String(Path("Show.crvpres")));
  CAddInCore::GetInstance()->SetKeyForDocument(presentation, L"1001");
  EXPECT_EQ(CAddInCore::GetInstance()->PublishDWF(presentation, CString()), S_OK);
  EXPECT_TRUE(publisher_.published.empty());
  EXPECT_TRUE(Logged(L"PublishDWF(): Presentation document is empty."));
}

TEST_F(PdmClientServicesTest, AFailingJobIsShownOnceAndLoggedEachTime) {
  // The negative value makes the creation fail at both calls below. The box appears for the first
  // failure, the log line for both.
  client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kCall, L"___JobCreate"), Reply::Value(-3));
  CAddInCore::GetInstance()->CreatePDMJob(L"DWF-Job", L"1001");
  CAddInCore::GetInstance()->CreatePDMJob(L"DWF-Job", L"1001");
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"The PDM job could not be created.");
  int logged = 0;
  for (const std::wstring& line : log_.Read())
    logged += line.find(L"INFO") != std::wstring::npos &&
              line.find(L"The PDM job could not be created.") != std::wstring::npos;
  EXPECT_EQ(logged, 2);
}

TEST_F(PdmClientServicesTest, TheRelatedDrawingOfTheActiveModel) {
  Document* drawing = host_.User().NewDocument(DocumentType::kDrawing);
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(drawing, L"1001");  // the drawing stands in for the model it is
  // A leftover value shows that the search clears the path when it finds nothing, although it
  // still returns S_OK.
  CString path = L"stale";

  EXPECT_EQ(core->FindRelatedDrawing(path), S_OK);
  EXPECT_TRUE(path.IsEmpty());
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"No drawing shows this part.");

  // PutDocument hands back the existing record, so the DOCNAME0 from the fixture text remains and
  // becomes the result. With a single drawing no choice is needed.
  client_.Core().EditModel([](PdmModel& model) { model.PutDocument(L"2001").references = {L"1001"}; });
  EXPECT_EQ(core->FindRelatedDrawing(path), S_OK);
  EXPECT_STREQ(static_cast<const wchar_t*>(path), L"C:\\Work\\Bracket.crvdrw");

  // A second drawing makes the choice ambiguous, so the dialog decides. Record 2002 has no file
  // name of its own, which means the path below can come from the dialog's answer alone.
  client_.Core().EditModel([](PdmModel& model) {
    model.PutDocument(L"2002").fields[L"FILE_TYPE"] = L"CRVDWG";
    model.PutDocument(L"2002").references = {L"1001"};
    model.Dialogs().ScriptAnswer(L"SelectRelatedDrawing", L"C:\\Work\\Bracket-2.crvdrw");
  });
  EXPECT_EQ(core->FindRelatedDrawing(path), S_OK);
  EXPECT_STREQ(static_cast<const wchar_t*>(path), L"C:\\Work\\Bracket-2.crvdrw");
  const PdmModel model = client_.Core().ModelForTesting();
  ASSERT_FALSE(model.Dialogs().Shown().empty());
  EXPECT_EQ(model.Symbol(L"tempZelkey").value_or(L""), L"") << "cleared after the dialog";
  EXPECT_EQ(boxes_.Shown().size(), 1u);
}

// The model's key set for the drawing dialog never stays set: a reset that
// the client cannot take goes with the next request.
TEST_F(PdmClientServicesTest, TheModelsKeyIsResetEvenWhenTheClientFailsTheReset) {
  Document* drawing = host_.User().NewDocument(DocumentType::kDrawing);
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(drawing, L"1001");
  client_.Core().EditModel([](PdmModel& model) {
    model.PutDocument(L"2001").references = {L"1001"};
    model.PutDocument(L"2002").fields[L"FILE_TYPE"] = L"CRVDWG";
    model.PutDocument(L"2002").references = {L"1001"};
    model.Dialogs().ScriptAnswer(L"SelectRelatedDrawing", L"C:\\Work\\Bracket-2.crvdrw");
  });
  // The pattern fits both the call that sets the symbol and the one that resets it. The 2 picks
  // the second match, so the key is set as usual and the reset fails.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kCall, L"tempZelkey="), E_FAIL, 2);
  CString path;
  EXPECT_EQ(core->FindRelatedDrawing(path), S_OK);
  EXPECT_STREQ(static_cast<const wchar_t*>(path), L"C:\\Work\\Bracket-2.crvdrw");
  // The search has already succeeded with the chosen path, yet the model's key is still in the
  // client because the reset was refused.
  EXPECT_EQ(client_.Core().ModelForTesting().Symbol(L"tempZelkey").value_or(L""), L"1001");
  EXPECT_TRUE(Logged(L"PDM symbol tempZelkey not reset"));
  // Any request would do here; the value is ignored because the pending reset travels with it.
  IGNORE_RESULT(theKestranaApp.GetSymbol(L"USERID"));
  EXPECT_EQ(client_.Core().ModelForTesting().Symbol(L"tempZelkey").value_or(L""), L"");
}

TEST_F(PdmClientServicesTest, WhetherThePdmCanCopyTheDocument) {
  CAddInCore* core = CAddInCore::GetInstance();
  CString text = L"stale";
  // A return of 1 means the document can be copied and leaves the text empty; 0 comes with the
  // reason in the text.
  EXPECT_EQ(core->GetComponentKindText(part_, text), 1);
  EXPECT_TRUE(text.IsEmpty());
  fs::remove(folder_ / "Bracket.crvprt");
  EXPECT_EQ(core->GetComponentKindText(part_, text), 0);
  EXPECT_STREQ(static_cast<const wchar_t*>(text), L"The document's file is missing.");
  // This document has neither a key nor a file, and the missing key is the reason given.
  Document* unknown = host_.User().NewDocument(DocumentType::kPart);
  EXPECT_EQ(core->GetComponentKindText(unknown, text), 0);
  EXPECT_STREQ(static_cast<const wchar_t*>(text), L"The document is not in the PDM.");
  // Without a document the text is left untouched, unlike in the calls above, which replace it.
  text = L"kept";
  EXPECT_EQ(core->GetComponentKindText(nullptr, text), 0);
  EXPECT_STREQ(static_cast<const wchar_t*>(text), L"kept");
}

}  // namespace
