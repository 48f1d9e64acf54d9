// The host helper against the simulated Corvael: status text and progress,
// the questions about documents, files and the user interface, and the pick
// with its own message loop, fed by designer actions that the host takes
// from its main window's queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/module/ZELDAddInServer.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "tests/temp_path.h"

namespace {

namespace fs = std::filesystem;
namespace ids = sim::host::ids;
using sim::host::Document;
using sim::host::DocumentType;
using sim::host::Variant;

// Status texts are expected behind this prefix. A cleared bar is the bare empty string without it,
// so the tests write that as L"" and do not pass it through Shown.
constexpr wchar_t kProduct[] = L"Velstrom Professional: ";

std::wstring Shown(const std::wstring& text) { return kProduct + text; }

// The helper goes on using the host it was filled with. Members are destroyed in reverse order, so
// host_ has to stay declared before helper_ to outlive it.
class HostAppHelperTest : public ::testing::Test {
 protected:
  // The list of escaped exceptions is shared by the whole process; clearing it here makes the
  // check in TearDown speak for this test alone.
  void SetUp() override {
    sim::host::ResetEscapedExceptionsForTesting();
    helper_.Init(&host_.App());
  }
  // The document records are shared between tests too, and they are keyed by documents of this
  // host, so they go before host_ is destroyed. Derived fixtures call this last, after their own
  // cleanup, which puts that cleanup under the exception check as well.
  void TearDown() override {
    theDocumentInfoMap.RemoveAll();
    EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty());
  }

  // Returns the host's own history by reference, so each call sees the entries written since the
  // last one.
  const std::vector<std::wstring>& StatusBar() { return host_.App().StatusBarHistory(); }

  sim::host::Corvael host_;
  CHostAppHelper helper_;
};

// --- Filling the helper -------------------------------------------------

TEST_F(HostAppHelperTest, InitTakesWindowAndVersionEachOnItsOwn) {
  // The host hands out its window as a 32-bit number. On a 64-bit build -2 has to become
  // 0xFFFFFFFFFFFFFFFE; widened without its sign it would be 0x00000000FFFFFFFE, another handle.
  const HWND noWindow = nullptr;
  const HWND widened = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));
  // The expected window is a pointer to a handle so that two cases stay apart: a null pointer
  // stands for the host's own window, and a pointer to noWindow for a null handle.
  struct Case {
    const char* name;
    std::function<void(sim::host::Corvael&)> fault;
    const HWND* mainWindow;  // nullptr: the host's own
    int major;
    int minor;
  };
  // Each failing read costs only its own value: without a window the version is still 16.2, and
  // without a version the window is still taken and the number stays at 10.0.
  const std::vector<Case> cases = {
      {"both read", nullptr, nullptr, 16, 2},
      {"no main window", [](sim::host::Corvael& host) { host.App().FailAlways(ids::kMainWindow, E_FAIL); }, &noWindow,
       16, 2},
      {"no version object: the defaults stay",
       [](sim::host::Corvael& host) { host.App().FailAlways(ids::kVersion, E_ACCESSDENIED); }, nullptr, 10, 0},
      {"a handle with its top bit set is widened with its sign",
       [](sim::host::Corvael& host) { host.App().SetProperty(ids::kMainWindow, Variant::Int(-2)); }, &widened, 16, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::Corvael host;
    // Chosen to differ from the default 10.0, so a version that was never read cannot pass for one
    // that was.
    host.App().SetVersion(16, 2);
    if (c.fault) c.fault(host);
    CHostAppHelper helper;
    helper.Init(&host.App());
    EXPECT_EQ(helper.GetMainWindow(), c.mainWindow != nullptr ? *c.mainWindow : host.App().MainWindow());
    EXPECT_EQ(helper.m_nMajorVersion, c.major);
    EXPECT_EQ(helper.m_nMinorVersion, c.minor);
  }

  // A null Application changes nothing; a second Init overwrites.
  CHostAppHelper helper;
  helper.Init(nullptr);
  EXPECT_EQ(helper.GetMainWindow(), nullptr);
  EXPECT_EQ(helper.m_nMajorVersion, 10);
  helper.SetStatusText(L"unseen");
  EXPECT_TRUE(StatusBar().empty());
  host_.App().SetVersion(17, 1);
  helper.Init(&host_.App());
  // A null Application after a good Init does not reset the helper: the window and version 17.1
  // must survive it.
  helper.Init(nullptr);
  EXPECT_EQ(helper.GetMainWindow(), host_.App().MainWindow());
  EXPECT_EQ(helper.m_nMajorVersion, 17);
  EXPECT_EQ(helper.m_nMinorVersion, 1);
}

// --- Status bar ---------------------------------------------------------

TEST_F(HostAppHelperTest, StatusTextIsTheProductNameAndTheTextTakenAsItStands) {
  helper_.SetStatusText(L"Ready");
  // The percent signs would be taken as placeholders if the text were used as a format string;
  // they have to arrive unchanged.
  helper_.SetStatusText(L"100% done, %s %d");
  EXPECT_EQ(StatusBar(), (std::vector<std::wstring>{Shown(L"Ready"), Shown(L"100% done, %s %d")}));
  EXPECT_EQ(host_.App().StatusBarText(), Shown(L"100% done, %s %d"));

  // Without an Application both calls do nothing. The history of the other host keeps its two
  // entries.
  CHostAppHelper unfilled;
  unfilled.SetStatusText(L"nowhere");
  unfilled.EndProgress();
  EXPECT_EQ(StatusBar().size(), 2u);
}

TEST_F(HostAppHelperTest, ProgressShowsTruncatedPercentagesAndClearsWithTheLastStep) {
  struct Start {
    const wchar_t* text;
    ULONGLONG total;
  };
  // The starts are made one after the other before the first step, so a row can show which of them
  // the steps follow.
  struct Case {
    const char* name;
    std::vector<Start> starts;
    std::vector<ULONGLONG> remaining;  // one entry per step
    std::vector<std::wstring> shown;
  };
  // The percentage is the position times 100 divided by the total, rounded down: with a total of 3
  // the steps give 33 and 66, and with 300 the first two both give 0. The step that reaches the
  // total writes an empty text, not 100%.
  const std::vector<Case> cases = {
      {"total 1: the first step ends it", {{L"Updating", 1}}, {0}, {L""}},
      {"total 3", {{L"Updating", 3}}, {2, 1, 0}, {Shown(L"Updating (33%)"), Shown(L"Updating (66%)"), L""}},
      {"a step without progress clears the bar", {}, {0, 0}, {L"", L""}},
      {"an empty text or a total of 0 keeps the running progress",
       {{L"Parts", 3}, {L"", 5}, {L"Other", 0}},
       {2, 1, 0},
       {Shown(L"Parts (33%)"), Shown(L"Parts (66%)"), L""}},
      {"a new start begins again", {{L"First", 4}, {L"Second", 2}}, {1, 0}, {Shown(L"Second (50%)"), L""}},
      {"0 % while the position is small", {{L"Big", 300}}, {299, 298}, {Shown(L"Big (0%)"), Shown(L"Big (0%)")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::Corvael host;
    CHostAppHelper helper;
    helper.Init(&host.App());
    // Starting writes nothing to the bar; the first text comes with the first step. That is why
    // the expected history has exactly one entry for each step.
    for (const Start& start : c.starts) helper.StartProgress(start.text, start.total);
    std::vector<ULONGLONG> remaining;
    // The result is the number of steps still to go, so 0 means both that the last step was made
    // and that no progress was running.
    for (std::size_t i = 0; i < c.remaining.size(); ++i) remaining.push_back(helper.StepProgress());
    EXPECT_EQ(remaining, c.remaining);
    EXPECT_EQ(host.App().StatusBarHistory(), c.shown);
  }
}

TEST_F(HostAppHelperTest, ProgressNeedsTheApplication) {
  CHostAppHelper unfilled;
  // A start without the Application is dropped, not kept for later. After Init the next step finds
  // no progress, answers 0 and clears the bar, which is the only entry in the history.
  unfilled.StartProgress(L"Updating", 3);
  EXPECT_EQ(unfilled.StepProgress(), 0u);
  // Filled afterwards, the helper still has no progress running.
  unfilled.Init(&host_.App());
  EXPECT_EQ(unfilled.StepProgress(), 0u);
  EXPECT_EQ(StatusBar(), std::vector<std::wstring>{L""});
}

TEST_F(HostAppHelperTest, BringCorvaelToTopMakesTheMainWindowTheForegroundOne) {
  EXPECT_TRUE(helper_.BringCorvaelToTop());
  EXPECT_EQ(GetForegroundWindow(), host_.App().MainWindow());
  // Without a main window there is nothing to bring forward.
  EXPECT_FALSE(CHostAppHelper().BringCorvaelToTop());
}

// --- Documents and files ------------------------------------------------

TEST_F(HostAppHelperTest, FileTypeFollowsTheDocumentType) {
  // The document is an assembly on purpose: the expected QPT can then only be the fallback for a
  // type that cannot be read, not the document's real type.
  Document* unreadable = host_.User().NewDocument(DocumentType::kAssembly);
  unreadable->FailAlways(ids::kDocumentType, E_FAIL);
  const struct {
    IDispatch* document;
    const wchar_t* expected;
  } cases[] = {
      {host_.User().NewDocument(DocumentType::kPart), L"QPT"},
      {host_.User().NewDocument(DocumentType::kAssembly), L"QAM"},
      {host_.User().NewDocument(DocumentType::kDrawing), L"QDW"},
      {host_.User().NewDocument(DocumentType::kPresentation), L"QPN"},
      {unreadable, L"QPT"},
      {nullptr, L""},
  };
  for (const auto& c : cases) {
    // The answer comes back twice, in the argument and as the return value. Both are checked, and
    // the old content must go even for a null document, which gives an empty text.
    CString type = L"stale";
    EXPECT_STREQ(static_cast<const wchar_t*>(helper_.GetDocumentFileType(type, c.document)), c.expected);
    EXPECT_STREQ(static_cast<const wchar_t*>(type), c.expected);
  }
}

// Adds a folder with one writable and one read-only file to the host fixture. Missing.qpt is named
// by the tests but never written.
class DocumentFileTest : public HostAppHelperTest {
 protected:
  void SetUp() override {
    HostAppHelperTest::SetUp();
    // The folder belongs to this process, so parallel runs do not meet. It is emptied first in
    // case an earlier run left files behind.
    folder_ = zeltest::ProcessTempPath("host_app_helper_test");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    std::ofstream(folder_ / "Writable.qpt") << "part";
    std::ofstream(folder_ / "ReadOnly.qpt") << "part";
    // Taking away the write permission for owner, group and others sets the read-only attribute on
    // Windows.
    fs::permissions(folder_ / "ReadOnly.qpt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  void TearDown() override {
    // The write permission comes back first, because Windows can refuse to delete a read-only
    // file, and remove_all would then throw out of the cleanup.
    fs::permissions(folder_ / "ReadOnly.qpt", fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(folder_);
    HostAppHelperTest::TearDown();
  }
  std::wstring PathOf(const char* name) const { return (folder_ / name).wstring(); }

  fs::path folder_;
};

TEST_F(DocumentFileTest, ExistsAndWritableReadTheHostNameOrTheRecordedOne) {
  struct Case {
    const char* name;
    const char* hostFile;      // nullptr: never saved
    const char* recordedFile;  // nullptr: no record
    BOOL exists;
    BOOL writable;
  };
  // The two questions use the recorded name differently. In the fourth row ReadOnly.qpt is on
  // disk, yet the document does not count as existing, since the host has no name for it; the
  // recorded name still makes it not writable. A file that is missing counts as writable, because
  // nothing stands in the way of writing it.
  const Case cases[] = {
      {"writable file", "Writable.qpt", nullptr, TRUE, TRUE},
      {"read-only file", "ReadOnly.qpt", nullptr, TRUE, FALSE},
      {"file not written yet", "Missing.qpt", nullptr, FALSE, TRUE},
      {"never saved, recorded name read-only", nullptr, "ReadOnly.qpt", FALSE, FALSE},
      {"never saved, recorded name missing", nullptr, "Missing.qpt", FALSE, TRUE},
      {"the host's name wins over the record", "Writable.qpt", "ReadOnly.qpt", TRUE, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* document = host_.User().NewDocument(DocumentType::kPart);
    if (c.hostFile != nullptr) document->SetProperty(ids::kFullFileName, Variant::String(PathOf(c.hostFile)));
    if (c.recordedFile != nullptr) theDocumentInfoMap[document].SetFileName(PathOf(c.recordedFile).c_str());
    // Taken after the row's own record was made, because the index operator above adds one. From
    // here on the number must not change.
    const std::size_t records = theDocumentInfoMap.size();
    CString holder = L"stale";
    // The holder is optional. If given, it is emptied even when the file is read-only, so an empty
    // holder does not mean that the file can be written.
    EXPECT_EQ(helper_.IsDocumentFileWritable(document, &holder), c.writable);
    EXPECT_TRUE(holder.IsEmpty());
    EXPECT_EQ(helper_.IsDocumentFileWritable(document), c.writable);
    EXPECT_EQ(helper_.DocumentFileExists(document), c.exists);
    EXPECT_EQ(theDocumentInfoMap.size(), records);  // a question makes no record
  }
  CString holder = L"stale";
  // No document at all is not writable, unlike a document whose file is missing.
  EXPECT_FALSE(helper_.IsDocumentFileWritable(nullptr, &holder));
  EXPECT_TRUE(holder.IsEmpty());
  EXPECT_FALSE(helper_.DocumentFileExists(nullptr));
}

// An assembly with a part used twice, once directly and once in a
// subassembly, and a lone part.
class ReferencesTest : public HostAppHelperTest {
 protected:
  // The assembly refers to the bracket and to the subassembly, which refers to the bracket again
  // and to the bolt. The bracket is thus reached on two ways, and the bolt only through the
  // subassembly.
  void SetUp() override {
    HostAppHelperTest::SetUp();
    assembly_ = host_.User().NewDocument(DocumentType::kAssembly);
    bracket_ = host_.User().NewDocument(DocumentType::kPart);
    sub_ = host_.User().NewDocument(DocumentType::kAssembly);
    bolt_ = host_.User().NewDocument(DocumentType::kPart);
    lone_ = host_.User().NewDocument(DocumentType::kPart);
    sub_->AddReference(bracket_);
    sub_->AddReference(bolt_);
    assembly_->AddReference(bracket_);
    assembly_->AddReference(sub_);
  }
  // The order matters: the first four are the assembly and everything below it, and the lone part
  // comes last. The test that counts held references relies on this when it raises the first four.
  std::vector<Document*> All() const { return {assembly_, bracket_, sub_, bolt_, lone_}; }
  std::vector<ULONG> Counts() const {
    std::vector<ULONG> counts;
    for (Document* document : All()) counts.push_back(document->RefCountForTesting());
    return counts;
  }
  // The entries in the map's own order: the document first, then its
  // references as the host lists them, whatever their addresses.
  static std::vector<std::pair<IDispatch*, ULONG>> Entries(const ReferencedDocumentMap& map) {
    std::vector<std::pair<IDispatch*, ULONG>> entries;
    for (const auto& [document, count] : map) entries.emplace_back(document.p, count);
    return entries;
  }
  using Expected = std::vector<std::pair<IDispatch*, ULONG>>;

  Document* assembly_ = nullptr;
  Document* bracket_ = nullptr;
  Document* sub_ = nullptr;
  Document* bolt_ = nullptr;
  Document* lone_ = nullptr;
};

// The map holds one reference for each key, whatever its count says. The inner scope destroys the
// map, and the counts must then be back where they began.
TEST_F(ReferencesTest, EachDocumentIsCountedOnceAndHeldOnlyWhileAKey) {
  const std::vector<ULONG> before = Counts();
  {
    ReferencedDocumentMap map;
    ASSERT_EQ(helper_.CollectReferencedDocuments(assembly_, map, CHostAppHelper::kAllReferences), S_OK);
    // The bracket sits below both assemblies but is counted once in a single walk.
    EXPECT_EQ(Entries(map), Expected({{assembly_, 1}, {bracket_, 1}, {bolt_, 1}, {sub_, 1}}));
    std::vector<ULONG> held = before;
    for (std::size_t i = 0; i < 4; ++i) ++held[i];  // the lone part is no key
    EXPECT_EQ(Counts(), held);

    // A second walk of the direct references raises the counts it meets.
    ASSERT_EQ(helper_.CollectReferencedDocuments(assembly_, map, CHostAppHelper::kDirectReferences), S_OK);
    // The direct references are the bracket and the subassembly, so these and the assembly itself
    // rise to 2 while the bolt stays at 1. No key is new, so the references held do not change.
    EXPECT_EQ(Entries(map), Expected({{assembly_, 2}, {bracket_, 2}, {bolt_, 1}, {sub_, 2}}));
    EXPECT_EQ(Counts(), held);
  }
  EXPECT_EQ(Counts(), before);
}

// Two parts listed in one order by one assembly and in the other by a
// second: whatever the parts' addresses, one of the two walks would come
// out wrong if the map followed them.
TEST_F(ReferencesTest, TheWalkKeepsTheHostsOrderWhateverTheAddresses) {
  Document* reversed = host_.User().NewDocument(DocumentType::kAssembly);
  reversed->AddReference(bolt_);
  reversed->AddReference(bracket_);
  for (const auto& [document, expected] : {std::pair{sub_, Expected({{sub_, 1}, {bracket_, 1}, {bolt_, 1}})},
                                           std::pair{reversed, Expected({{reversed, 1}, {bolt_, 1}, {bracket_, 1}})}}) {
    ReferencedDocumentMap map;
    ASSERT_EQ(helper_.CollectReferencedDocuments(document, map, CHostAppHelper::kDirectReferences), S_OK);
    EXPECT_EQ(Entries(map), expected);
  }
}

// The assembly gives 4: itself, the bracket, the subassembly and the bolt, with the bracket not
// counted twice. The walk must also let go of every document it met, which the comparison at the
// end checks.
TEST_F(ReferencesTest, CountIsTheNumberOfDistinctDocumentsWithTheDocumentItself) {
  const std::vector<ULONG> before = Counts();
  const struct {
    IDispatch* document;
    ULONGLONG count;
    HRESULT hr;
  } cases[] = {
      {assembly_, 4, S_OK},
      {sub_, 3, S_OK},
      {lone_, 1, S_OK},
      {nullptr, 0, E_POINTER},
  };
  for (const auto& c : cases) {
    // Starts at a number that no row expects, so the 0 for a null document shows that the count is
    // written even when the call fails.
    ULONGLONG count = 99;
    EXPECT_EQ(helper_.CountReferencedDocuments(c.document, count), c.hr);
    EXPECT_EQ(count, c.count);
  }
  EXPECT_EQ(Counts(), before);
}

TEST_F(ReferencesTest, FailingReadsEndOrSkipAsTheHostAnswered) {
  struct Case {
    const char* name;
    std::function<void()> fault;
    HRESULT hr;
    std::vector<std::pair<IDispatch*, ULONG>> entries;
  };
  // The document itself is entered before its references are read, so it is in the map with a
  // count of 1 in each row, also when the call returns a failure. A caller must not take a map
  // with entries for a complete walk.
  const std::vector<Case> cases = {
      {"the collection cannot be read",
       [&] { assembly_->FailNextCalls(ids::kReferencedDocuments, 1, E_ACCESSDENIED); },
       E_ACCESSDENIED,
       {{assembly_, 1}}},
      {"its count cannot be read",
       [&] { assembly_->References().FailNextCalls(ids::kCount, 1, E_FAIL); },
       E_FAIL,
       {{assembly_, 1}}},
      {"an item that cannot be read is skipped",
       [&] { assembly_->References().FailNextCalls(ids::kItem, 1, E_FAIL); },
       S_OK,
       {{assembly_, 1}, {sub_, 1}}},
      {"the last item's failure is the answer",
       [&] {
         // Compare the row before: there a failing first item is followed by a good one and the
         // answer is S_OK. The result is that of the last item read, so an earlier failure can go
         // unreported.
         assembly_->References().FailNextCalls(ids::kItem, 1, S_OK);
         assembly_->References().FailNextCalls(ids::kItem, 2, E_FAIL);
       },
       E_FAIL,
       {{assembly_, 1}}},
  };
  const std::vector<ULONG> before = Counts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault();
    ReferencedDocumentMap map;
    EXPECT_EQ(helper_.CollectReferencedDocuments(assembly_, map, CHostAppHelper::kDirectReferences), c.hr);
    EXPECT_EQ(Entries(map), c.entries);
    // The rows share one assembly, so a fault that a walk did not use up would otherwise hit the
    // next row.
    assembly_->ClearFaults();
    assembly_->References().ClearFaults();
  }
  ReferencedDocumentMap map;
  EXPECT_EQ(helper_.CollectReferencedDocuments(nullptr, map, CHostAppHelper::kAllReferences), E_POINTER);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(Counts(), before);
}

// Three ways to a master are covered: the document is its own master, the master is open already,
// or it has to be opened. The call counts of the collection tell them apart, since the first must
// make no lookup and the second no open.
TEST_F(HostAppHelperTest, MasterDocumentIsFoundOpenOrOpenedInvisibly) {
  Document* master = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(L"C:\\Work\\Frame.qam", &master), S_OK);
  Document* level = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(L"C:\\Work\\Frame.qam<Light>", &level), S_OK);
  ASSERT_NE(level, master);
  // Written in another case than the name under which the master was opened; it must still be
  // found, or the same file would be opened again.
  host_.App().Files().SetMasterDocumentName(L"C:\\Work\\Frame.qam<Light>", L"c:\\work\\FRAME.qam");
  Document* closedLevel = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(L"C:\\Work\\Rack.qam<Light>", &closedLevel), S_OK);
  host_.App().Files().SetMasterDocumentName(L"C:\\Work\\Rack.qam<Light>", L"C:\\Work\\Rack.qam<Master>");
  sim::host::Collection& documents = host_.App().Documents();

  // Its own master: nothing is looked up and the out value stays.
  CComPtr<IDispatch> out = static_cast<IDispatch*>(level);
  EXPECT_EQ(helper_.GetMasterDocument(master, out), S_OK);
  EXPECT_EQ(out.p, static_cast<IDispatch*>(level));
  EXPECT_EQ(documents.CallCountForTesting(ids::kItemByName), 0);

  // Open already: found by name, without opening.
  EXPECT_EQ(helper_.GetMasterDocument(level, out), S_OK);
  EXPECT_EQ(out.p, static_cast<IDispatch*>(master));
  EXPECT_EQ(documents.CallCountForTesting(ids::kOpenDocument), 0);

  // Not open: opened without being shown.
  const std::size_t open = documents.Count();
  EXPECT_EQ(helper_.GetMasterDocument(closedLevel, out), S_OK);
  ASSERT_EQ(documents.Count(), open + 1);
  // The collection adds new documents at its end, so the old count is the index of the one just
  // opened.
  auto* opened = static_cast<Document*>(documents.At(open));
  EXPECT_EQ(out.p, static_cast<IDispatch*>(opened));
  EXPECT_EQ(opened->FullDocumentName(), L"C:\\Work\\Rack.qam<Master>");
  EXPECT_FALSE(opened->IsVisible());
  EXPECT_TRUE(level->IsVisible());
}

TEST_F(HostAppHelperTest, MasterDocumentFailuresComeBackAndLeaveTheOutValue) {
  Document* level = nullptr;
  ASSERT_EQ(host_.User().OpenDocument(L"C:\\Work\\Frame.qam<Light>", &level), S_OK);
  // The master is not open, so the search by name finds nothing and goes on to the open. Without
  // this the last row's fault would never be reached.
  host_.App().Files().SetMasterDocumentName(L"C:\\Work\\Frame.qam<Light>", L"C:\\Work\\Frame.qam");
  struct Case {
    const char* name;
    sim::host::DispatchObject* object;
    DISPID id;
    HRESULT hr;
  };
  // The rows follow the steps from the file manager to the open. Each fault hits one call only,
  // and its code has to come back unchanged.
  const Case cases[] = {
      {"file manager", &host_.App(), ids::kFileManager, E_ACCESSDENIED},
      {"document name", level, ids::kFullDocumentName, E_FAIL},
      {"master name", &host_.App().Files(), ids::kMasterDocumentName, E_INVALIDARG},
      {"open documents", &host_.App(), ids::kDocuments, E_FAIL},
      {"the open itself", &host_.App().Documents(), ids::kOpenDocument, E_ABORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.object->FailNextCalls(c.id, 1, c.hr);
    // Filled with another document beforehand, so that a failure which clears or replaces the out
    // value is noticed.
    CComPtr<IDispatch> out = static_cast<IDispatch*>(level);
    EXPECT_EQ(helper_.GetMasterDocument(level, out), c.hr);
    EXPECT_EQ(out.p, static_cast<IDispatch*>(level));
  }
  CComPtr<IDispatch> out;
  EXPECT_EQ(helper_.GetMasterDocument(nullptr, out), E_POINTER);
  EXPECT_EQ(CHostAppHelper().GetMasterDocument(level, out), E_POINTER);
}

TEST_F(HostAppHelperTest, LevelsOfDetailComeFromTheFileManager) {
  host_.App().Files().SetLevelsOfDetail(L"C:\\Work\\Frame.qam", {L"Master", L"Light", L"Heavy"});
  host_.App().Files().SetLastActiveLevelOfDetail(L"C:\\Work\\Frame.qam", L"Light");

  // The names are added behind what the vector holds, so a caller who wants only the answer has to
  // pass an empty one. The path is given in lower case and still finds the file.
  std::vector<CString> names = {L"kept"};
  EXPECT_EQ(helper_.GetLODNames(L"c:\\work\\frame.qam", names), S_OK);
  EXPECT_EQ(names, (std::vector<CString>{L"kept", L"Master", L"Light", L"Heavy"}));
  names = {L"kept"};
  EXPECT_EQ(helper_.GetLODNames(L"C:\\Work\\Unknown.qam", names), E_FAIL);  // a null array
  host_.App().Files().FailNextCalls(ids::kLevelOfDetailNames, 1, E_ACCESSDENIED);
  EXPECT_EQ(helper_.GetLODNames(L"C:\\Work\\Frame.qam", names), E_ACCESSDENIED);
  EXPECT_EQ(names, std::vector<CString>{L"kept"});

  CString name = L"kept";
  EXPECT_EQ(helper_.GetLastActiveLOD(L"C:\\Work\\Frame.qam", name), S_OK);
  EXPECT_STREQ(static_cast<const wchar_t*>(name), L"Light");
  name = L"kept";
  // An unknown file is no failure here, unlike for the list of names above. The result is S_OK and
  // the old name stays, so a caller who needs to know the difference must clear the name before
  // the call.
  EXPECT_EQ(helper_.GetLastActiveLOD(L"C:\\Work\\Unknown.qam", name), S_OK);  // an empty answer
  EXPECT_STREQ(static_cast<const wchar_t*>(name), L"kept");
  host_.App().Files().FailNextCalls(ids::kLastActiveLevelOfDetail, 1, E_FAIL);
  EXPECT_EQ(helper_.GetLastActiveLOD(L"C:\\Work\\Frame.qam", name), E_FAIL);
  EXPECT_STREQ(static_cast<const wchar_t*>(name), L"kept");

  CHostAppHelper unfilled;
  EXPECT_EQ(unfilled.GetLODNames(L"C:\\Work\\Frame.qam", names), E_POINTER);
  EXPECT_EQ(unfilled.GetLastActiveLOD(L"C:\\Work\\Frame.qam", name), E_POINTER);
}

// --- User interface -----------------------------------------------------

TEST_F(HostAppHelperTest, InterfaceStyleIsRibbonWhenARibbonIsInUse) {
  struct Case {
    const char* name;
    bool ribbonInterface;
    bool partActive;
    std::function<void(sim::host::Corvael&)> fault;
    int expected;
  };
  // Makes a fault for the named ribbon. The flag then raises an exception instead of answering,
  // and the helper has to take that in without letting it out.
  const auto failFlag = [](const wchar_t* ribbon) {
    return [ribbon](sim::host::Corvael& host) {
      host.App().FindRibbon(ribbon)->FailAlways(ids::kRibbonInUse, DISP_E_EXCEPTION);
    };
  };
  // The expected 2 stands for the ribbon and 1 for the classic interface, which is also the answer
  // when something cannot be read. With a part active its ribbon is the one in use: a failing flag
  // on ZeroDoc does no harm, but one on Part leaves no ribbon in use and gives 1.
  const std::vector<Case> cases = {
      {"ribbon interface", true, false, nullptr, 2},
      {"classic interface", false, false, nullptr, 1},
      {"an unreadable flag before the ribbon in use is passed over", true, true, failFlag(L"ZeroDoc"), 2},
      {"an unreadable flag counts as not in use", true, true, failFlag(L"Part"), 1},
      {"no user-interface manager", true, false,
       [](sim::host::Corvael& host) { host.App().FailAlways(ids::kUserInterfaceManager, E_FAIL); }, 1},
      {"no ribbons", true, false,
       [](sim::host::Corvael& host) { host.App().UserInterfaceManager().FailAlways(ids::kRibbons, E_FAIL); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::Corvael host;
    host.App().SetRibbonInterface(c.ribbonInterface);
    // The part has to be there before the fault is set and the question asked, because it decides
    // which ribbon is in use.
    if (c.partActive) host.User().NewDocument(DocumentType::kPart);
    if (c.fault) c.fault(host);
    CHostAppHelper helper;
    helper.Init(&host.App());
    EXPECT_EQ(helper.GetInterfaceStyle(), c.expected);
    EXPECT_EQ(helper.IsRibbonInterface(), c.expected == 2 ? TRUE : FALSE);
  }
}

// The first answer is kept for the helper's life, so the ribbons are read once for three questions
// and a later change of the interface is not seen.
TEST_F(HostAppHelperTest, InterfaceStyleSettlesOnTheFirstAnswer) {
  EXPECT_EQ(helper_.GetInterfaceStyle(), 2);
  host_.App().SetRibbonInterface(false);
  EXPECT_EQ(helper_.GetInterfaceStyle(), 2);
  EXPECT_TRUE(helper_.IsRibbonInterface());
  EXPECT_EQ(host_.App().UserInterfaceManager().CallCountForTesting(ids::kRibbons), 1);

  // Asked before the host is known, it stays classic.
  CHostAppHelper early;
  // The classic answer given without an Application is kept as well, and Init does not undo it.
  // Init therefore has to come before the first question about the interface.
  EXPECT_EQ(early.GetInterfaceStyle(), 1);
  host_.App().SetRibbonInterface(true);
  early.Init(&host_.App());
  EXPECT_EQ(early.GetInterfaceStyle(), 1);
}

TEST_F(HostAppHelperTest, ActiveRibbonTabIsTheFirstActiveOne) {
  sim::host::Ribbon* ribbon = host_.App().FindRibbon(L"Part");
  CComPtr<IDispatch> tab;
  EXPECT_EQ(helper_.GetActiveRibbonTab(ribbon, tab), S_OK);
  EXPECT_EQ(tab.p, static_cast<IDispatch*>(ribbon->Tab(L"id_GetStarted")));

  ribbon->ActivateTab(ribbon->Tab(L"id_TabView"));
  EXPECT_EQ(helper_.GetActiveRibbonTab(ribbon, tab), S_OK);
  EXPECT_EQ(tab.p, static_cast<IDispatch*>(ribbon->Tab(L"id_TabView")));

  ribbon->ActivateTab(nullptr);
  // With no tab active the result is still S_OK and the caller's tab is not touched. A caller who
  // has to notice this must pass an empty pointer.
  EXPECT_EQ(helper_.GetActiveRibbonTab(ribbon, tab), S_OK);
  EXPECT_EQ(tab.p, static_cast<IDispatch*>(ribbon->Tab(L"id_TabView")));  // left as it was

  // A null ribbon is answered with E_INVALIDARG, while the document calls of this helper answer
  // E_POINTER for a null document.
  EXPECT_EQ(helper_.GetActiveRibbonTab(nullptr, tab), E_INVALIDARG);
}

TEST_F(HostAppHelperTest, ActiveRibbonTabReturnsAFailingReadAndLeavesTheTab) {
  sim::host::Ribbon* ribbon = host_.App().FindRibbon(L"Part");
  // The active tab is not the first one, so the search has to read the flag of id_GetStarted
  // before it gets there. That is the read which fails in the last row; unlike the ribbon flags
  // above, it ends the search.
  ribbon->ActivateTab(ribbon->Tab(L"id_TabTools"));
  const struct {
    const char* name;
    sim::host::DispatchObject* object;
    DISPID id;
    HRESULT hr;
  } cases[] = {
      {"tabs", ribbon, ids::kRibbonTabs, E_FAIL},
      {"count", &ribbon->Tabs(), ids::kCount, E_ACCESSDENIED},
      {"a tab", &ribbon->Tabs(), ids::kItem, E_INVALIDARG},
      // The host raises this read; the failure comes back as a result.
      {"a tab's flag", ribbon->Tab(L"id_GetStarted"), ids::kRibbonTabActive, DISP_E_EXCEPTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.object->FailNextCalls(c.id, 1, c.hr);
    // The ribbon serves only as a marker: it is no tab, so finding it again shows that the out
    // value was left alone.
    CComPtr<IDispatch> tab = static_cast<IDispatch*>(ribbon);
    EXPECT_EQ(helper_.GetActiveRibbonTab(ribbon, tab), c.hr);
    EXPECT_EQ(tab.p, static_cast<IDispatch*>(ribbon));
  }
  EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty());
}

// The operations that reach the host through the core object's Application.
class ActivatedHelperTest : public HostAppHelperTest {
 protected:
  // Some helper calls take the Application from the core object and not from their own Init.
  // Activating the add-in server with the host's site is what fills that object.
  void SetUp() override {
    HostAppHelperTest::SetUp();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CComObject<CZELDAddInServer>* server = nullptr;
    ASSERT_EQ(CComObject<CZELDAddInServer>::CreateInstance(&server), S_OK);
    // CreateInstance returns the object with a reference count of 0. This assignment takes the
    // first reference and makes the smart pointer its owner.
    server_ = server;
    ASSERT_EQ(server_->Activate(host_.Site(), VARIANT_TRUE), S_OK);
  }
  // The order runs backwards through SetUp: queued actions are run while the host and the add-in
  // are still active, then the server is deactivated and released, then the core object goes, and
  // COM is closed after the last interface was let go.
  void TearDown() override {
    DrainMainWindow();
    IGNORE_RESULT(server_->Deactivate());
    server_.Release();
    CAddInCore::DeleteInstance();
    CoUninitialize();
    HostAppHelperTest::TearDown();
  }

  // Runs what is left in the main window's queue, so no designer action
  // reaches the next test.
  void DrainMainWindow() {
    MSG message;
    while (PeekMessageW(&message, host_.App().MainWindow(), 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  CComPtr<CComObject<CZELDAddInServer>> server_;
};

TEST_F(ActivatedHelperTest, FileTypeOptionReadsTheOptionOfTheType) {
  // Upper and lower case are the same here, and dwg shares the option of QDW because both are
  // drawings.
  const struct {
    const wchar_t* fileType;
    DocumentType option;
    DISPID object;
    DISPID flag;
  } cases[] = {
      {L"QPT", DocumentType::kPart, ids::kPartOptions, ids::kPartOptionFlag},
      {L"qam", DocumentType::kAssembly, ids::kAssemblyOptions, ids::kAssemblyOptionFlag},
      {L"QDW", DocumentType::kDrawing, ids::kDrawingOptions, ids::kDrawingOptionFlag},
      {L"dwg", DocumentType::kDrawing, ids::kDrawingOptions, ids::kDrawingOptionFlag},
      {L"Qpn", DocumentType::kPresentation, ids::kPresentationOptions, ids::kPresentationOptionFlag},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "file type " << static_cast<int>(&c - cases));
    EXPECT_FALSE(helper_.GetFileTypeOption(c.fileType));
    host_.App().SetFileTypeOption(c.option, true);
    EXPECT_TRUE(helper_.GetFileTypeOption(c.fileType));
    // The option is switched on at this point, so the FALSE answers below come from the failing
    // reads: first of the options object, then of its flag.
    host_.App().FailNextCalls(c.object, 1, E_FAIL);
    EXPECT_FALSE(helper_.GetFileTypeOption(c.fileType));
    host_.App().FileTypeOptions(c.option).FailNextCalls(c.flag, 1, DISP_E_EXCEPTION);
    EXPECT_FALSE(helper_.GetFileTypeOption(c.fileType));
    // Switched off again for the next row. QDW and dwg use the same option, so the FALSE expected
    // first for dwg would fail otherwise.
    host_.App().SetFileTypeOption(c.option, false);
  }
}

TEST_F(ActivatedHelperTest, FileTypeOptionOfAnotherTypeAsksNothing) {
  for (DocumentType type :
       {DocumentType::kPart, DocumentType::kAssembly, DocumentType::kDrawing, DocumentType::kPresentation}) {
    // With all four options on, a FALSE below cannot come from an option that is off.
    host_.App().SetFileTypeOption(type, true);
  }
  // The type has to match as a whole: neither a longer name such as QPTX nor a part such as DW is
  // taken for a known one.
  for (const wchar_t* fileType : {L"QDE", L"", L"QPTX", L"DW"}) EXPECT_FALSE(helper_.GetFileTypeOption(fileType));
  for (DISPID id : {ids::kPartOptions, ids::kAssemblyOptions, ids::kDrawingOptions, ids::kPresentationOptions}) {
    EXPECT_EQ(host_.App().CallCountForTesting(id), 0);
  }
}

TEST_F(HostAppHelperTest, FileTypeOptionAndPickNeedTheCoreObjectsApplication) {
  // The option is on and helper_ has its Application, but no server was activated. FALSE and
  // E_POINTER therefore show that these two calls depend on the core object alone.
  host_.App().SetFileTypeOption(DocumentType::kPart, true);
  EXPECT_FALSE(helper_.GetFileTypeOption(L"QPT"));
  CComPtr<IDispatch> selected;
  EXPECT_EQ(helper_.PickObject(0x4103, selected, L"Pick"), E_POINTER);
  EXPECT_EQ(host_.App().MadeInteractions().Count(), 0u);
  // The base fixture does not remove the core object, so it is done here to keep it from the next
  // test.
  CAddInCore::DeleteInstance();
}

// --- The pick -----------------------------------------------------------

class PickTest : public ActivatedHelperTest {
 protected:
  // The one interaction the pick made, checked as the pick must leave it:
  // stopped, no longer flagged, with no sink connected.
  sim::host::Interaction& LeftInteraction() {
    // Counts on one pick per test: with several, the first interaction would be checked and not
    // the latest.
    EXPECT_EQ(host_.App().MadeInteractions().Count(), 1u);
    sim::host::Interaction& interaction = host_.App().MadeInteractions().At(0);
    EXPECT_FALSE(interaction.IsRunning());
    EXPECT_FALSE(interaction.InUse());
    EXPECT_EQ(interaction.Point(ids::kInteractionEventsInterface)->SinkCountForTesting(), 0u);
    EXPECT_EQ(interaction.Select().Point(ids::kSelectEventsInterface)->SinkCountForTesting(), 0u);
    return interaction;
  }
};

TEST_F(PickTest, APickEndsTheLoopAndAnswersTheSelection) {
  // The designer's pick is only queued here. PickObject's own message loop takes it from the main
  // window's queue, so it has to be queued before the call, which would otherwise wait for it.
  Document* part = host_.User().NewDocument(DocumentType::kPart);
  host_.User().Pick({part});
  // Queued behind the pick: the loop must not take it once the pick ended it.
  host_.User().EndInteraction();

  CComPtr<IDispatch> selected;
  EXPECT_EQ(helper_.PickObject(0x4103, selected, L"Pick a component"), S_OK);

  sim::host::Interaction& interaction = LeftInteraction();
  EXPECT_EQ(interaction.StartCount(), 1);
  EXPECT_EQ(interaction.StopCount(), 1);
  EXPECT_EQ(interaction.Select().Filters(), std::vector<LONG>{0x4103});
  // The answer is the collection of selected objects, not the picked part itself; the part is its
  // first entry.
  EXPECT_EQ(selected.p, static_cast<IDispatch*>(&interaction.Select().Selected()));
  ASSERT_EQ(interaction.Select().Selected().Count(), 1u);
  EXPECT_EQ(interaction.Select().Selected().At(0), static_cast<IDispatch*>(part));
  // This is the queued end of the interaction, which the loop left alone. TearDown runs it.
  EXPECT_EQ(host_.App().PendingDesignerActions(), 1u);
  EXPECT_EQ(StatusBar(), std::vector<std::wstring>{Shown(L"Pick a component")});
}

TEST_F(PickTest, TheInteractionsEndEndsTheLoopWithNothingPicked) {
  host_.User().EndInteraction();
  CComPtr<IDispatch> selected;
  // Ending without a pick is a success too, and the collection comes back empty but not null. A
  // caller has to look at its count before taking an entry.
  EXPECT_EQ(helper_.PickObject(0x4200, selected, L""), S_OK);
  sim::host::Interaction& interaction = LeftInteraction();
  EXPECT_EQ(selected.p, static_cast<IDispatch*>(&interaction.Select().Selected()));
  EXPECT_EQ(interaction.Select().Selected().Count(), 0u);
  EXPECT_EQ(interaction.Select().Filters(), std::vector<LONG>{0x4200});
  EXPECT_TRUE(StatusBar().empty());  // no prompt, no status text
}

TEST_F(PickTest, AQuitRequestEndsTheLoopAndIsPassedOn) {
  // The quit request is posted to this thread before the loop runs. The loop takes it out of the
  // queue, so it has to post it again for the host's own loop, with the same exit code.
  PostQuitMessage(7);
  CComPtr<IDispatch> selected;
  EXPECT_EQ(helper_.PickObject(0x4103, selected, L"Pick"), S_OK);
  LeftInteraction();
  MSG message{};
  // Checks the request and also removes it; left in the queue, it would end the loop of the next
  // test that picks.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(PickTest, AMainWindowThatIsGoneEndsTheLoop) {
  WNDCLASSW description{};
  description.lpfnWndProc = DefWindowProcW;
  description.hInstance = GetModuleHandleW(nullptr);
  description.lpszClassName = L"HostAppHelperTestGone";
  RegisterClassW(&description);
  // A real window is made and destroyed to get a handle that was valid once. No designer action is
  // queued in this test, so only the dead window can end the loop.
  HWND gone = CreateWindowExW(0, description.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                              description.hInstance, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  host_.App().SetProperty(ids::kMainWindow, Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(gone))));

  CComPtr<IDispatch> selected;
  EXPECT_EQ(helper_.PickObject(0x4103, selected, L"Pick"), S_OK);
  LeftInteraction();
  // Puts the real window back into the property. MainWindow() still knows it, since only the
  // property was replaced.
  host_.App().SetProperty(ids::kMainWindow,
                          Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(host_.App().MainWindow()))));
}

TEST_F(PickTest, TheStopsFailureIsTheAnswer) {
  // The interaction does not exist until PickObject makes it, so its fault is left with the
  // collection, which applies it to the next one made.
  host_.App().MadeInteractions().PrepareNext(
      [](sim::host::Interaction& interaction) { interaction.FailNextCalls(ids::kInteractionStop, 1, E_ABORT); });
  host_.User().EndInteraction();
  CComPtr<IDispatch> selected;
  EXPECT_EQ(helper_.PickObject(0x4103, selected, L""), E_ABORT);
  // A failing Stop must not keep the cleanup from going on: the sink is disconnected all the same.
  EXPECT_EQ(host_.App().MadeInteractions().At(0).Point(ids::kInteractionEventsInterface)->SinkCountForTesting(), 0u);
}

TEST_F(PickTest, AFailingStepBeforeTheLoopReleasesWhatItTook) {
  using sim::host::Interaction;
  struct Case {
    const char* name;
    std::function<void(Interaction&)> fault;
    HRESULT hr;
  };
  // The rows follow the order in which the pick takes things: its sink, the flag, the selection
  // events, their sink, the filter, the start. Each later row has more to give back.
  const std::vector<Case> cases = {
      {"interaction sink",
       [](Interaction& i) { i.Point(ids::kInteractionEventsInterface)->FailNextAdvise(CONNECT_E_ADVISELIMIT); },
       CONNECT_E_ADVISELIMIT},
      {"interaction flag", [](Interaction& i) { i.FailNextCalls(ids::kInteractionInUse, 1, E_ACCESSDENIED); },
       E_ACCESSDENIED},
      {"selection events", [](Interaction& i) { i.FailNextCalls(ids::kInteractionSelectEvents, 1, E_FAIL); }, E_FAIL},
      {"selection sink",
       [](Interaction& i) { i.Select().Point(ids::kSelectEventsInterface)->FailNextAdvise(E_OUTOFMEMORY); },
       E_OUTOFMEMORY},
      {"selection filter", [](Interaction& i) { i.Select().FailNextCalls(ids::kAddSelectionFilter, 1, E_INVALIDARG); },
       E_INVALIDARG},
      {"start", [](Interaction& i) { i.FailNextCalls(ids::kInteractionStart, 1, E_UNEXPECTED); }, E_UNEXPECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::Corvael& host = host_;
    const std::size_t made = host.App().MadeInteractions().Count();
    ULONG interactionReferences = 0;
    ULONG selectReferences = 0;
    // Runs when the interaction is made, before the pick has taken references of its own. The
    // counts noted here are therefore what must be left after the failure.
    host.App().MadeInteractions().PrepareNext([&](Interaction& interaction) {
      c.fault(interaction);
      interactionReferences = interaction.RefCountForTesting();
      selectReferences = interaction.Select().RefCountForTesting();
    });
    host.User().EndInteraction();  // would end a loop, if one ran

    CComPtr<IDispatch> selected;
    EXPECT_EQ(helper_.PickObject(0x4103, selected, L"Pick"), c.hr);

    ASSERT_EQ(host.App().MadeInteractions().Count(), made + 1);
    // Interactions of earlier rows stay in the collection, so the number before the pick is the
    // index of this row's.
    Interaction& interaction = host.App().MadeInteractions().At(made);
    EXPECT_EQ(interaction.RefCountForTesting(), interactionReferences);
    EXPECT_EQ(interaction.Select().RefCountForTesting(), selectReferences);
    EXPECT_EQ(interaction.Point(ids::kInteractionEventsInterface)->SinkCountForTesting(), 0u);
    EXPECT_EQ(interaction.Select().Point(ids::kSelectEventsInterface)->SinkCountForTesting(), 0u);
    EXPECT_EQ(interaction.StartCount(), 0);
    EXPECT_EQ(selected.p, nullptr);
    EXPECT_EQ(host.App().PendingDesignerActions(), 1u);  // no loop ran
    // Takes the action that no loop consumed, so that the next row again finds exactly one
    // pending.
    DrainMainWindow();
  }

  // The command manager makes no interaction.
  host_.App().CommandManager().FailNextCalls(ids::kCreateInteraction, 1, E_FAIL);
  CComPtr<IDispatch> selected;
  EXPECT_EQ(helper_.PickObject(0x4103, selected, L"Pick"), E_FAIL);
  // The six rows above made one interaction each, and the failed creation must not add a seventh.
  EXPECT_EQ(host_.App().MadeInteractions().Count(), cases.size());
}

}  // namespace
