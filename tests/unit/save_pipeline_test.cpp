// The save event and the save pipeline against the simulated Corvael and
// Kestrana: what a save before the write is refused for (the client gone,
// no write right, a drawing nobody holds), what a clean or placed document
// is spared, the fourteen steps in their order with steps 8 to 14 behind
// the disabled host windows, the two skips, a save event nested in another,
// and the comparison of keys that the write check asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lifecycle/PlaceFromPDMState.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "hosted_pdm_test.h"
#include "sim/host/dispatch_object.h"

namespace {

using namespace registrationtest;
using sim::host::Variant;

constexpr LONG kBefore = 4097;
constexpr LONG kAfter = 4098;
constexpr LONG kNotHandled = 514;
constexpr LONG kCancel = 515;
constexpr DISPID kNameValueMapValue = 0x3004C02;

// The context of a save event: the host names a copy's file under
// "SaveCopyAsFileName"; any other name is not there.
sim::host::Ref<sim::host::DispatchObject> SaveContext(const std::wstring& copyName) {
  auto context = sim::host::Make<sim::host::DispatchObject>();
  context->Define(kNameValueMapValue, DISPATCH_PROPERTYGET, {sim::host::Param{VT_BSTR}},
                  [copyName](const sim::host::Arguments& arguments, Variant& result) {
                    if (copyName.empty() || arguments.Text(0) != L"SaveCopyAsFileName") return E_INVALIDARG;
                    result = Variant::String(copyName);
                    return S_OK;
                  });
  return context;
}

constexpr wchar_t kFixture[] =
    LR"(
[texts]
crvt548 = Kestrana cannot be reached.
crvt538 = #ZELKEY may not be written by you.

[document 5001]
path = {folder}\Reserved.qpt
DynamicRights = W

[document 5002]
path = {folder}\Foreign.qpt
DynamicRights = R

[document 5003]
path = {folder}\Held.qdw
DynamicRights = W
LockUser = designer

[document 5004]
path = {folder}\Free.qdw
DynamicRights = W

[document 5005]
path = {folder}\Copies\Free.qdw
)";

class SaveEventTest : public HostedPdmTest {
 protected:
  std::wstring OwnFixture() const override { return kFixture + extraFixture_; }
  void SetUp() override {
    HostedPdmTest::SetUp();
    Core()->LoadStringSlot(9, 548);
    CComObject<CZELDApplicationEvents>* sink = nullptr;
    ASSERT_EQ(CComObject<CZELDApplicationEvents>::CreateInstance(&sink), S_OK);
    sink_ = sink;
    Requests();
  }
  void TearDown() override {
    sink_.Release();  // the pipeline goes with the application sink
    GetPlaceFromPDMState()->Reset();
    theIComponentManager.m_bCreateSubstitutesRunning = 0;
    HostedPdmTest::TearDown();
  }

  // Opens the files (the last one active) and tracks the host's references
  // of each from then on.
  std::vector<Document*> OpenAll(const std::vector<std::wstring>& names) {
    std::vector<Document*> documents;
    for (const std::wstring& name : names) {
      Document* document = nullptr;
      EXPECT_EQ(host_.User().OpenDocument(Folder() + L"\\" + name, &document), S_OK);
      documents.push_back(document);
    }
    for (Document* document : documents) Track(document);
    return documents;
  }
  Document* Open(const std::wstring& name, bool dirty) {
    Document* document = OpenAll({name}).front();
    SetDirty(document, dirty);
    return document;
  }
  static void SetDirty(Document* document, bool dirty) {
    document->SetProperty(sim::host::ids::kDirty, Variant::Bool(dirty));
  }
  // Fires the save event at the sink; the handling code the add-in left.
  LONG Save(IDispatch* document, LONG timing, const std::wstring& copyName = L"") {
    LONG code = kNotHandled;
    const auto context = SaveContext(copyName);
    EXPECT_EQ(sink_->OnSaveDocument(document, timing, context.get(), &code), S_OK);
    return code;
  }
  // Replaces the handler's steps by recording ones that answer as given.
  void RecordSteps(std::vector<int> answers = std::vector<int>(CSaveDocumentHandler::kSteps, 1)) {
    CSaveDocumentHandler* handler = CSaveDocumentHandler::GetInstance();
    for (int i = 0; i < CSaveDocumentHandler::kSteps; ++i) {
      handler->m_Steps[i] = [this, i, answer = answers[i]] {
        ran_.push_back(i + 1);
        return answer;
      };
    }
    ran_.clear();
  }
  std::vector<std::wstring> Boxes() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes_.Shown()) texts.push_back(box.text);
    return texts;
  }
  static std::vector<int> AllSteps() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}; }

  // The configuration allows PDM locks unless a test says otherwise.
  std::wstring extraFixture_ = L"\n[attributes]\nLockAllowed = 1\n";
  CComPtr<CComObject<CZELDApplicationEvents>> sink_;
  std::vector<int> ran_;
};

TEST_F(SaveEventTest, MissingArgumentsAnswerEPointerAndChangeNothing) {
  Document* part = Open(L"Reserved.qpt", true);
  LONG code = kNotHandled;
  EXPECT_EQ(sink_->OnSaveDocument(nullptr, kBefore, nullptr, &code), E_POINTER);
  EXPECT_EQ(sink_->OnSaveDocument(part, kBefore, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(code, kNotHandled);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(SaveEventTest, WithTheClientGoneTheSaveIsCancelledWithItsMessageAndNoStepRuns) {
  Document* part = Open(L"Reserved.qpt", true);
  RecordSteps();
  theKestranaApp.ReleaseCallback();
  EXPECT_EQ(Save(part, kBefore), kCancel);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Kestrana cannot be reached."});
  EXPECT_TRUE(ran_.empty());
}

// A dirty keyed document is refused before the write with the message
// evaluated for its key; every other row saves and runs all steps.
TEST_F(SaveEventTest, DirtyKeyedDocumentsAreRefusedByRightWritabilityAndLockHolder) {
  struct Row {
    const char* what;
    const wchar_t* file;
    bool dirty;
    bool readOnly;
    const wchar_t* copyName;
    bool refused;
  };
  const std::vector<int> withoutStep10 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};
  const std::wstring copy = Folder() + L"\\Copies\\Free.qdw";
  const std::vector<std::wstring> files = {L"Reserved.qpt", L"Foreign.qpt", L"Held.qdw", L"Free.qdw", L"Unknown.qpt"};
  const std::vector<Document*> documents = OpenAll(files);
  const Row rows[] = {
      {"a reserved part", L"Reserved.qpt", true, false, L"", false},
      {"a part without write right", L"Foreign.qpt", true, false, L"", true},
      {"that part clean", L"Foreign.qpt", false, false, L"", false},
      {"that part with a read-only file", L"Foreign.qpt", true, true, L"", false},
      {"a drawing someone holds", L"Held.qdw", true, false, L"", false},
      {"a drawing nobody holds", L"Free.qdw", true, false, L"", true},
      {"that drawing saved as a copy", L"Free.qdw", true, false, copy.c_str(), false},
      {"a part the PDM does not know", L"Unknown.qpt", true, false, L"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::filesystem::path file = sim::host::HostFilePath(Folder() + L"\\" + row.file);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (row.readOnly) {
      std::filesystem::create_directories(file.parent_path());
      { std::ofstream(file) << "x"; }
      std::filesystem::permissions(file,
                                   std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
    }
    const std::size_t boxesBefore = boxes_.Shown().size();
    Document* document = documents[std::find(files.begin(), files.end(), row.file) - files.begin()];
    SetDirty(document, row.dirty);
    RecordSteps();
    const LONG code = Save(document, kBefore, row.copyName);
    if (row.readOnly)
      std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(code, row.refused ? kCancel : kNotHandled);
    EXPECT_EQ(ran_, row.refused ? std::vector<int>{} : *row.copyName != 0 ? withoutStep10 : AllSteps());
    const std::wstring key(static_cast<const wchar_t*>(Core()->GetKeyForDocument(document)));
    const std::vector<std::wstring> shown = Boxes();
    EXPECT_EQ(
        std::vector<std::wstring>(shown.begin() + static_cast<std::ptrdiff_t>(boxesBefore), shown.end()),
        row.refused ? std::vector<std::wstring>{key + L" may not be written by you."} : std::vector<std::wstring>{});
  }
}

class SaveWithoutLocksTest : public SaveEventTest {
 protected:
  SaveWithoutLocksTest() { extraFixture_.clear(); }
};

TEST_F(SaveWithoutLocksTest, LocksAreAskedOnlyWhenTheConfigurationAllowsThem) {
  Document* drawing = Open(L"Free.qdw", true);
  RecordSteps();
  const Lines requests = (Save(drawing, kBefore), Requests());
  EXPECT_NE(std::find(requests.begin(), requests.end(), L"Prep \"#(CFGAttribute LockAllowed)\" -> \"\""),
            requests.end())
      << ::testing::PrintToString(requests);
  for (const std::wstring& line : requests) EXPECT_EQ(line.find(L"LockUser"), std::wstring::npos) << line;
  EXPECT_EQ(ran_, AllSteps());
}

TEST_F(SaveEventTest, WhileAFileChosenInThePdmIsPlacedTheSaveEventChangesNothing) {
  Document* part = Open(L"Foreign.qpt", true);
  RecordSteps();
  GetPlaceFromPDMState()->m_bPlacingChosenFile = 1;
  EXPECT_EQ(Save(part, kBefore), kNotHandled);
  EXPECT_TRUE(ran_.empty());
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveEventTest, TheAfterEventRunsEveryStepAndProbesNothing) {
  Document* part = Open(L"Foreign.qpt", true);
  RecordSteps();
  EXPECT_EQ(Save(part, kAfter), kNotHandled);
  EXPECT_EQ(ran_, AllSteps());
  for (const std::wstring& line : Requests()) EXPECT_EQ(line.find(L"#ZELKEY\""), std::wstring::npos) << line;
}

// Step 10 belongs to an ordinary save; step 11 waits while substitutes are made.
TEST_F(SaveEventTest, TheCopyNameOfThisEventAndTheSubstitutesFlagLeaveOutTheirSteps) {
  Document* drawing = Open(L"Held.qdw", false);
  const std::wstring copy = Folder() + L"\\Copies\\Free.qdw";
  RecordSteps();
  Save(drawing, kBefore, copy);
  EXPECT_EQ(ran_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}));
  CSaveDocumentHandler* handler = CSaveDocumentHandler::GetInstance();
  EXPECT_EQ(handler->m_strSaveCopyName, CString(copy.c_str()));
  EXPECT_EQ(handler->m_strSaveCopyKey, L"5005");
  // The after event's context names no copy: step 10 runs, the copy stays.
  ran_.clear();
  Save(drawing, kAfter);
  EXPECT_EQ(ran_, AllSteps());
  EXPECT_EQ(handler->m_strSaveCopyName, CString(copy.c_str()));
  ran_.clear();
  theIComponentManager.m_bCreateSubstitutesRunning = 1;
  Save(drawing, kAfter, copy);
  EXPECT_EQ(ran_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14}));
}

// An ordinary save clears the copy's key: a PDM record without path must
// not hand the save another document's key.
TEST_F(SaveEventTest, AnOrdinarySaveClearsTheCopyWithoutAskingThePdmForAnEmptyPath) {
  client_.Core().EditModel([](sim::pdm::PdmModel& model) { model.PutDocument(L"6666").fields[L"path"] = L""; });
  Document* drawing = Open(L"Held.qdw", false);
  RecordSteps();
  Save(drawing, kBefore, Folder() + L"\\Copies\\Free.qdw");
  Requests();
  Save(drawing, kBefore);
  CSaveDocumentHandler* handler = CSaveDocumentHandler::GetInstance();
  EXPECT_TRUE(handler->m_strSaveCopyName.IsEmpty());
  EXPECT_TRUE(handler->m_strSaveCopyKey.IsEmpty());
  for (const std::wstring& line : Requests()) EXPECT_EQ(line.find(L"ZELKEYfromPath \"\""), std::wstring::npos) << line;
}

TEST_F(SaveEventTest, TheHandlerHoldsTheEventsDocumentTimingCodeAndKey) {
  Document* part = Open(L"Reserved.qpt", false);
  CSaveDocumentHandler* handler = CSaveDocumentHandler::GetInstance();
  LONG code = kNotHandled;
  for (int i = 0; i < CSaveDocumentHandler::kSteps; ++i) handler->m_Steps[i] = [] { return 1; };
  handler->m_Steps[0] = [&] {
    EXPECT_EQ(handler->m_pDocument, part);
    EXPECT_EQ(handler->m_nTiming, kAfter);
    EXPECT_EQ(handler->m_pHandlingCode, &code);
    EXPECT_EQ(handler->m_strDocumentKey, L"5001");
    return 1;
  };
  const auto context = SaveContext(L"");
  EXPECT_EQ(sink_->OnSaveDocument(part, kAfter, context.get(), &code), S_OK);
}

// A save event that arrives while another is served (a PDM dialog pumps
// messages, a registration saves a component) gives the outer event its
// document, timing, code and key back: the outer steps must not write 515
// through the code of an event that has returned.
TEST_F(SaveEventTest, ANestedSaveEventLeavesTheOuterEventsFieldsAsTheyWere) {
  Document* part = Open(L"Reserved.qpt", false);
  Document* assembly = New(DocumentType::kAssembly);
  ASSERT_EQ(host_.User().ActivateDocument(part), S_OK);
  Track(assembly);
  CSaveDocumentHandler* handler = CSaveDocumentHandler::GetInstance();
  const std::wstring copy = Folder() + L"\\Copies\\Free.qdw";
  LONG outerCode = kNotHandled;
  std::vector<std::wstring> seen;
  for (int i = 0; i < CSaveDocumentHandler::kSteps; ++i) handler->m_Steps[i] = [] { return 1; };
  bool nested = false;
  handler->m_Steps[7] = [&] {
    if (nested) return 1;
    nested = true;
    Save(part, kBefore, copy);
    return 1;
  };
  handler->m_Steps[8] = [&] {
    seen.push_back(handler->m_pDocument == assembly ? L"assembly" : L"other");
    seen.push_back(std::to_wstring(handler->m_nTiming));
    seen.push_back(handler->m_pHandlingCode == &outerCode ? L"outer code" : L"other code");
    seen.push_back(std::wstring(L"key '") + static_cast<const wchar_t*>(handler->m_strDocumentKey) + L"'");
    seen.push_back(std::wstring(L"copy '") + static_cast<const wchar_t*>(handler->m_strSaveCopyName) + L"'");
    return 1;
  };
  const auto context = SaveContext(L"");
  EXPECT_EQ(sink_->OnSaveDocument(assembly, kBefore, context.get(), &outerCode), S_OK);
  // The nested event's steps run first, inside the outer step 8.
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"other", L"4097", L"other code", L"key '5001'",
                                             std::wstring(L"copy '") + copy + L"'", L"assembly", L"4097", L"outer code",
                                             L"key ''", L"copy ''"}));
}

// The chain with recording steps: their order, the end at a 0, a negative
// answer going on, the host's windows disabled exactly while 8 to 14 run
// and enabled on every way out.
TEST_F(SaveEventTest, TheChainRunsItsStepsInOrderUntilOneAnswersZero) {
  struct Row {
    const char* what;
    int zeroAt;  // 0: no step answers 0
    std::vector<int> ran;
    int endedBy;
  };
  const Row rows[] = {
      {"every step goes on (one answers E_NOTIMPL, one E_FAIL)", 0, AllSteps(), 0},
      {"step 2 ends it before the guard", 2, {1, 2}, 2},
      {"step 7 ends it before the guard", 7, {1, 2, 3, 4, 5, 6, 7}, 7},
      {"step 8 ends it inside the guard", 8, {1, 2, 3, 4, 5, 6, 7, 8}, 8},
      {"step 14 ends it last", 14, AllSteps(), 14},
  };
  const HWND main = host_.App().MainWindow();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<int> ran;
    CSaveDocumentHandler::Steps steps;
    for (int i = 0; i < CSaveDocumentHandler::kSteps; ++i) {
      const int number = i + 1;
      steps[i] = [&, number] {
        ran.push_back(number);
        EXPECT_EQ(IsWindowEnabled(main) == FALSE, number >= 8) << "step " << number;
        if (number == row.zeroAt) return 0;
        return number == 3 ? static_cast<int>(E_NOTIMPL) : number == 9 ? static_cast<int>(E_FAIL) : 1;
      };
    }
    CSaveDocumentHandler::ChainRun run;
    run.application = &host_.App();
    EXPECT_EQ(CSaveDocumentHandler::RunChain(steps, run), row.endedBy);
    EXPECT_EQ(ran, row.ran);
    EXPECT_TRUE(IsWindowEnabled(main));
  }
}

TEST_F(SaveEventTest, AnExceptionOutOfAGuardedStepStillEnablesTheWindows) {
  CSaveDocumentHandler::Steps steps;
  for (auto& step : steps) step = [] { return 1; };
  steps[10] = []() -> int { throw std::runtime_error("step failed"); };
  CSaveDocumentHandler::ChainRun run;
  run.application = &host_.App();
  EXPECT_THROW(CSaveDocumentHandler::RunChain(steps, run), std::runtime_error);
  EXPECT_TRUE(IsWindowEnabled(host_.App().MainWindow()));
}

// The pipeline's state lives from the first save until the application
// sink goes: a new sink's first save starts from the initial values.
TEST_F(SaveEventTest, TheApplicationSinkTakesThePipelineWithIt) {
  Document* part = Open(L"Reserved.qpt", false);
  Save(part, kBefore, Folder() + L"\\Copies\\Free.qdw");
  CSaveDocumentHandler* handler = CSaveDocumentHandler::GetInstance();
  handler->AddDocumentToUnlock(L"5001");
  handler->m_strActiveUpdateKey = L"5001";
  sink_.Release();
  handler = CSaveDocumentHandler::GetInstance();
  EXPECT_TRUE(handler->m_UnlockKeys.empty());
  EXPECT_TRUE(handler->m_strActiveUpdateKey.IsEmpty());
  EXPECT_TRUE(handler->m_strSaveCopyName.IsEmpty());
  EXPECT_EQ(handler->m_pDocument, nullptr);
  CComObject<CZELDApplicationEvents>* sink = nullptr;
  ASSERT_EQ(CComObject<CZELDApplicationEvents>::CreateInstance(&sink), S_OK);
  sink_ = sink;
}

TEST(MatchActiveKey, ComparesWithTheRecordedUpdateKeyLetterCaseAside) {
  struct Row {
    ULONG running;
    const wchar_t* recorded;
    const wchar_t* key;
    int expected;
  };
  const Row rows[] = {
      {1, L"K-1", L"k-1", 2}, {1, L"K-1", L"K-2", -2}, {0, L"K-1", L"K-1", 1}, {0, L"K-1", L"K-2", -1},
      {0, L"", L"K-1", 0},    {0, L"", L"", 0},        {1, L"", L"", 2},       {1, L"", L"K-1", -2},
  };
  for (const Row& row : rows) {
    CSaveDocumentHandler handler;
    handler.m_bUpdateRunning = row.running;
    handler.m_strActiveUpdateKey = row.recorded;
    EXPECT_EQ(handler.MatchActiveKey(row.key), row.expected)
        << row.running << " " << ::testing::PrintToString(std::wstring(row.recorded)) << " "
        << ::testing::PrintToString(std::wstring(row.key));
  }
}

TEST(AddDocumentToUnlock, KeepsEveryKeyInOrderDuplicatesToo) {
  CSaveDocumentHandler handler;
  for (const wchar_t* key : {L"K-1", L"K-2", L"K-1"}) handler.AddDocumentToUnlock(key);
  EXPECT_EQ(handler.m_UnlockKeys, (std::vector<CString>{L"K-1", L"K-2", L"K-1"}));
}

}  // namespace
