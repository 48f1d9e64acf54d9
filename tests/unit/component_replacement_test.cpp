// Replacing a component by a PDM copy, a new version or the newest version,
// against the simulated Corvael and Kestrana: each refusal with its reason
// and nothing changed, the question of all or one occurrence, an occurrence
// picked inside a subassembly, and the new document's update and save.
#include <io.h>

#include <algorithm>
#include <functional>

#include "components/ComponentManager.h"
#include "hosted_pdm_test.h"
#include "sim/host/dialog_hookup.h"
#include "sim/host/dialog_script.h"
#include "sim/host/invoke.h"

namespace {

using namespace registrationtest;
using sim::host::DialogAction;
using sim::host::Occurrence;

// Control ids of the two answer buttons in the question of all or one; the test on several
// occurrences clicks them and checks their captions.
constexpr int kAllButton = 227;
constexpr int kThisOneButton = 228;

// Every test starts with Top active, one Bolt placed in it, both known to the PDM model, and an
// empty request transcript. Answers for the PDM dialog, the host dialog and the message box must
// be queued before Replace is called, because the call runs through all of them before it returns.
class ReplacementTest : public HostedPdmTest {
 protected:
  // The tests compare against these texts word for word. Status 10, which Keyed writes, is in the
  // StatusForNewVersion list and status 30 is not, and the refusal case on the status relies on
  // that difference.
  std::wstring OwnFixture() const override {
    return LR"(
[symbols]
USERID = designer

[attributes]
StatusForNewVersion = .10.20.

[texts]
crvt278 = The component is placed more than once.
crvt279 = Replace every occurrence?
crvt291 = All
crvt292 = This one
MSG1756 = Version $(tempREVISION) exists already. Make another one?
)";
  }
  void SetUp() override {
    HostedPdmTest::SetUp();
    sim::host::InstallDialogScript(dialogs_);
    // top_ is still null during this call, so Keyed activates Top itself. In later calls it
    // activates Top again after opening the other document, which keeps the assembly the active
    // one.
    top_ = Keyed(L"\\Top.qam", L"7001");
    bolt_ = Keyed(L"\\Bolt.qpt", L"7002");
    ASSERT_EQ(host_.User().ActivateDocument(top_), S_OK);
    picked_ = top_->AddOccurrence(bolt_);
    // Cleared last, so that requests made while opening and placing the documents do not count in
    // a test's own request checks.
    client_.Core().ClearTranscript();
  }
  void TearDown() override {
    sim::host::RemoveDialogScript();
    // A scripted action that a dialog refused fails the test here, so the tests need not check
    // their clicks one by one.
    for (const sim::host::ScriptedDialog& shown : dialogs_.Shown()) EXPECT_TRUE(shown.refusals.empty());
    HostedPdmTest::TearDown();
  }

  // Mode 0 asks only whether the path exists, not whether it can be read or written; _waccess
  // returns 0 when it does.
  static bool FileExists(const std::wstring& path) { return _waccess(path.c_str(), 0) == 0; }
  // A document the PDM knows, opened from its file, which the designer may
  // write: status 10, write right.
  Document* Keyed(const wchar_t* name, const wchar_t* key, bool onDisk = true) {
    const std::wstring path = Folder() + name;
    // With onDisk false the PDM record still names the path and the document must still open, but
    // no file lies behind it. The case of the missing file needs exactly that state.
    if (onDisk) WriteFile(path);
    Edit([&](sim::pdm::PdmModel& model) {
      sim::pdm::Record& record = model.PutDocument(key);
      model.SetPath(record, path);
      record.fields[L"DOCNAME0"] = path;
      record.fields[L"STATUS_ID"] = L"10";
      record.fields[L"REVISION"] = L"A";
      record.fields[L"DynamicRights"] = L"W";
    });
    Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(path, &document), S_OK);
    EXPECT_EQ(host_.User().ActivateDocument(top_ != nullptr ? top_ : document), S_OK);
    return document;
  }
  void Edit(const std::function<void(sim::pdm::PdmModel&)>& change) { client_.Core().EditModel(change); }
  // One scripted answer serves both the copy and the new version dialog. The text is the path of
  // the new file, or "!" for a dialog the designer cancels.
  void AnswerCopyDialog(const std::wstring& file) {
    Edit([&](sim::pdm::PdmModel& model) { model.Dialogs().ScriptAnswer(L"ConfirmNewModal", file); });
  }
  HRESULT Replace(IDispatch* occurrence, int mode, int& reason) {
    // Preset to a value of its own, so that a reason left over from an earlier call cannot pass
    // for the one this call should write.
    reason = -1;
    return theComponentManager.CopyReplaceComponent(occurrence, mode, reason);
  }
  Lines RequestsStarting(const wchar_t* head) {
    Lines found;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (const std::wstring& line : Requests())
      if (line.rfind(head, 0) == 0) found.push_back(line);
    return found;
  }

  sim::host::DialogScript dialogs_;
  Document* top_ = nullptr;
  Document* bolt_ = nullptr;
  Occurrence* picked_ = nullptr;
};

TEST_F(ReplacementTest, EachRefusalHasItsReasonAndChangesNothing) {
  struct Case {
    const char* name;
    // A function rather than a finished occurrence, because it runs inside the loop, right before
    // its own replacement. Its changes to the model therefore come after the earlier cases have
    // been checked.
    std::function<Occurrence*()> placed;
    int mode;
    int reason;
  };
  // Builds the placing function for a new part that has no PDM record. prepare is captured by
  // value, since the returned function runs long after this call has ended.
  const auto placedNew = [this](const std::function<void(Document&)>& prepare) {
    return [this, prepare] {
      Document* part = New(DocumentType::kPart);
      prepare(*part);
      EXPECT_EQ(host_.User().ActivateDocument(top_), S_OK);
      return top_->AddOccurrence(part);
    };
  };
  // This entry makes a document a special one for the replacement. A part with the entry but no
  // key is refused for the key, and only the keyed Harness reaches the refusal as special, which
  // fixes the order of the two checks.
  const auto harness = [](Document& d) { d.AddTypedEntry(L"HarnessPart", 0x10D02); };
  // The order matters, because the cases share the record of Bolt. The case without a newest
  // version must run before the one that writes CurrentRevisionKey, as nothing takes that field
  // out again.
  const Case cases[] = {
      {"no key", placedNew([](Document&) {}), CComponentManager::kReplaceCopy, CComponentManager::kReplaceNoKey},
      {"no key comes before a special document", placedNew(harness), CComponentManager::kReplaceCopy,
       CComponentManager::kReplaceNoKey},
      {"a special document",
       [&] {
         Document* keyed = Keyed(L"\\Harness.qpt", L"7010");
         harness(*keyed);
         return top_->AddOccurrence(keyed);
       },
       CComponentManager::kReplaceNewVersion, CComponentManager::kReplaceSpecialDocument},
      {"its file is not on disk", [&] { return top_->AddOccurrence(Keyed(L"\\Gone.qpt", L"7011", false)); },
       CComponentManager::kReplaceNewestVersion, CComponentManager::kReplaceFileMissing},
      {"a status that allows no new version",
       [&] {
         // Status 30 is not in the list .10.20., so a new version is refused. The end of the loop
         // sets the status back to 10 for the cases that follow.
         Edit([](sim::pdm::PdmModel& model) { model.PutDocument(L"7002").fields[L"STATUS_ID"] = L"30"; });
         return picked_;
       },
       CComponentManager::kReplaceNewVersion, CComponentManager::kReplaceNoNewVersionStatus},
      {"no newest version named", [&] { return picked_; }, CComponentManager::kReplaceNewestVersion,
       CComponentManager::kReplaceNoNewestVersion},
      {"already the newest version",
       [&] {
         // A key of 0 means that Bolt is itself the newest, which fails without a reason. A record
         // without the field gives kReplaceNoNewestVersion instead, as the case before shows.
         Edit([](sim::pdm::PdmModel& model) { model.PutDocument(L"7002").fields[L"CurrentRevisionKey"] = L"0"; });
         return picked_;
       },
       CComponentManager::kReplaceNewestVersion, CComponentManager::kReplaceNoReason},
      {"the copy dialog cancelled",
       [&] {
         AnswerCopyDialog(L"!");
         return picked_;
       },
       CComponentManager::kReplaceCopy, CComponentManager::kReplaceNoReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Occurrence* occurrence = c.placed();
    // Read before the call, because several cases place a document other than Bolt and the check
    // afterwards needs that very one.
    Document* placed = occurrence->Placed();
    int reason = 0;
    EXPECT_EQ(Replace(occurrence, c.mode, reason), E_FAIL);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(occurrence->Placed(), placed);
    // Checked in every case, also when another occurrence was passed in: a refusal must not touch
    // the neighbours either.
    EXPECT_EQ(picked_->Placed(), bolt_);
    Edit([](sim::pdm::PdmModel& model) { model.PutDocument(L"7002").fields[L"STATUS_ID"] = L"10"; });
  }
  // The refusals come back only as a result and a reason. The component operation itself shows
  // neither a dialog nor a message box, so telling the designer is left to the caller.
  EXPECT_TRUE(dialogs_.Shown().empty());
  EXPECT_TRUE(boxes_.Shown().empty());
  int reason = 0;
  // A null occurrence has its own result, E_POINTER, and the reason is still written, replacing
  // the -1 that Replace put there.
  EXPECT_EQ(Replace(nullptr, CComponentManager::kReplaceCopy, reason), E_POINTER);
  EXPECT_EQ(reason, CComponentManager::kReplaceNoReason);
}

// The three ways, each ending with the new file in the assembly, updated
// from the PDM and saved.
struct Way {
  const char* name;
  int mode;
  const wchar_t* protocol;  // the PDM dialog it runs; null for none
};

// GoogleTest finds this overload by its name and prints the way's name in its messages; without it
// a Way would appear as raw bytes.
void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

// The fixture's SetUp runs anew for each Way, so a replacement done by one way never becomes the
// starting point of the next.
class ReplacementWayTest : public ReplacementTest, public ::testing::WithParamInterface<Way> {};

TEST_P(ReplacementWayTest, TheComponentTakesTheNewFileWhichIsSaved) {
  const Way& way = GetParam();
  // Nothing writes this file beforehand, so finding it on disk after the call proves that the
  // replacement saved the new document.
  const std::wstring newFile = Folder() + L"\\Bolt-2.qpt";
  AnswerCopyDialog(newFile);
  Edit([&](sim::pdm::PdmModel& model) {
    // The newest version, for the third way.
    sim::pdm::Record& newest = model.PutDocument(L"7003");
    newest.fields[L"DOCNAME0"] = newFile;
    model.SetPath(newest, newFile);
    // The newest version needs its own write right to be saved. A copy takes the right from Bolt's
    // record, where Keyed set it.
    newest.fields[L"DynamicRights"] = L"W";
    model.PutDocument(L"7002").fields[L"CurrentRevisionKey"] = L"7003";
  });
  int reason = 0;
  EXPECT_EQ(Replace(picked_, way.mode, reason), S_OK);
  EXPECT_EQ(reason, CComponentManager::kReplaceNoReason);
  Document* replacement = picked_->Placed();
  ASSERT_NE(replacement, bolt_);
  EXPECT_EQ(replacement->FullFileName(), newFile);
  // The new document is saved: its file is on disk.
  EXPECT_TRUE(FileExists(newFile));
  const Lines requests = Requests();
  // Counts the transcript lines that call the given PDM procedure, matching the quoted name up to
  // its closing quote.
  const auto started = [&](const wchar_t* procedure) {
    return std::count_if(requests.begin(), requests.end(), [&](const std::wstring& line) {
      return line.rfind(std::wstring(L"Call \"") + procedure + L"\"", 0) == 0;
    });
  };
  // Both dialogs are checked for every way: the expected one must run once and the other not at
  // all. For the newest version protocol is null, so both counts must be 0, and the null test
  // comes first because a wstring must not be built from null.
  for (const wchar_t* procedure : {L"StartCopyModal", L"StartNewVersionModal"})
    EXPECT_EQ(started(procedure), way.protocol != nullptr && std::wstring(way.protocol) == procedure ? 1 : 0)
        << std::wstring(procedure);
  // Asked once, by the component's occurrences: one, so no question.
  EXPECT_TRUE(dialogs_.Shown().empty());
  // The application's transfer state must be off again once the replacement returns, or later work
  // would take place as if a transfer were still running.
  EXPECT_FALSE(theKestranaApp.IsTransferringComponents());
}

// Mode 7 stands for any value outside the three named modes and must run the copy dialog, so an
// unknown mode is not refused.
INSTANTIATE_TEST_SUITE_P(ThreeWays, ReplacementWayTest,
                         ::testing::Values(Way{"copy", CComponentManager::kReplaceCopy, L"StartCopyModal"},
                                           Way{"new version", CComponentManager::kReplaceNewVersion,
                                               L"StartNewVersionModal"},
                                           Way{"newest version", CComponentManager::kReplaceNewestVersion, nullptr},
                                           Way{"any other mode acts as a copy", 7, L"StartCopyModal"}));

TEST_F(ReplacementTest, ANewVersionBesideAHigherOneIsAskedForFirst) {
  // Keyed gave Bolt revision A, so C is a higher one. tempREVISION then holds C while the text is
  // filled in, which gives "Version C exists already. Make another one?".
  Edit([](sim::pdm::PdmModel& model) { model.PutDocument(L"7002").fields[L"HighestRevision"] = L"C"; });
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int answer;  // queued for the box; 0 for none shown
    bool replaced;
  };
  // The round with No must come first, since the second one empties the message text for good. The
  // text is set anew before the round with Yes.
  const Case cases[] = {
      {"No", [] {}, IDNO, false},
      {"an empty text counts as No", [&] { Edit([](sim::pdm::PdmModel& model) { model.SetText(L"MSG1756", L""); }); },
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    // An answer is queued only where a box is expected; one queued for the empty text would stay
    // behind for the next box.
    if (c.answer != 0) boxes_.QueueAnswer(c.answer);
    client_.Core().ClearTranscript();
    int reason = 0;
    EXPECT_EQ(Replace(picked_, CComponentManager::kReplaceNewVersion, reason), E_FAIL);
    EXPECT_EQ(reason, CComponentManager::kReplaceNoReason);
    EXPECT_TRUE(RequestsStarting(L"Call \"StartNewVersionModal\"").empty()) << "no PDM dialog";
    EXPECT_EQ(picked_->Placed(), bolt_);
    // The symbol lives only for the text.
    EXPECT_EQ(client_.Core().ModelForTesting().Symbol(L"tempREVISION").value_or(L""), L"");
  }
  // Only the round with No showed a box. The empty text stopped the replacement without one, so a
  // missing message never leads to a new version unasked.
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_NE(boxes_.Shown()[0].text.find(L"Version C exists already"), std::wstring::npos);
  // A question with Yes and No, No the default (the box's own placement
  // flags aside).
  EXPECT_EQ(boxes_.Shown()[0].style & 0xFFFFu, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

  // Yes: the new version's dialog runs.
  Edit([](sim::pdm::PdmModel& model) { model.SetText(L"MSG1756", L"Version $(tempREVISION) exists already."); });
  boxes_.QueueAnswer(IDYES);
  AnswerCopyDialog(Folder() + L"\\Bolt-B.qpt");
  client_.Core().ClearTranscript();
  int reason = 0;
  EXPECT_EQ(Replace(picked_, CComponentManager::kReplaceNewVersion, reason), S_OK);
  EXPECT_EQ(RequestsStarting(L"Call \"StartNewVersionModal\"").size(), 1u);
  EXPECT_EQ(picked_->Placed()->FullFileName(), Folder() + L"\\Bolt-B.qpt");
}

TEST_F(ReplacementTest, AComponentPlacedMoreThanOnceAsksForAllOrOne) {
  // With picked_ these make three occurrences of Bolt directly in Top, enough to tell "this one"
  // from "all" and to see that "all" goes beyond the next occurrence.
  Occurrence* second = top_->AddOccurrence(bolt_);
  Occurrence* third = top_->AddOccurrence(bolt_);
  struct Case {
    const char* name;
    DialogAction action;
    std::vector<bool> replaced;  // picked, second, third
  };
  const Case cases[] = {
      {"this one", DialogAction::Click(kThisOneButton), {true, false, false}},
      {"all", DialogAction::Click(kAllButton), {true, true, true}},
      {"closing the box counts as all", DialogAction::Escape(), {true, true, true}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round starts from the bolt in all three places.
    for (Occurrence* occurrence : {picked_, second, third}) occurrence->SetPlaced(bolt_);
    // Each round gets its own file name, Bolt-1 to Bolt-3, so a replacement left from the round
    // before cannot be taken for the current one.
    const std::wstring newFile = Folder() + L"\\Bolt-" + std::to_wstring(++n) + L".qpt";
    AnswerCopyDialog(newFile);
    dialogs_.QueueAnswer({c.action});
    int reason = 0;
    EXPECT_EQ(Replace(picked_, CComponentManager::kReplaceCopy, reason), S_OK);
    const Occurrence* occurrences[] = {picked_, second, third};
    // Compares in both directions: the chosen occurrences must show the new file and the others
    // must not.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(occurrences[i]->Placed()->FullFileName() == newFile, c.replaced[i]) << i;
  }
  const std::vector<sim::host::ScriptedDialog> shown = dialogs_.Shown();
  // One question per round, three in all, so "all" asks once and not again for each occurrence.
  ASSERT_EQ(shown.size(), 3u);
  const sim::host::DialogView& view = shown[0].views[0];
  ASSERT_NE(view.Find(202), nullptr);
  EXPECT_EQ(view.Find(202)->text, L"The component is placed more than once.\nReplace every occurrence?");
  ASSERT_NE(view.Find(kAllButton), nullptr);
  EXPECT_EQ(view.Find(kAllButton)->text, L"All");
  EXPECT_EQ(view.Find(kThisOneButton)->text, L"This one");
}

TEST_F(ReplacementTest, AnOccurrencePickedInsideASubassemblyIsReplacedInItsDefinition) {
  Document* sub = Keyed(L"\\Sub.qam", L"7020");
  // Sub holds Bolt twice while Top holds it once directly. The two counts differ, so the question
  // shows which assembly was counted.
  Occurrence* first = sub->AddOccurrence(bolt_);
  Occurrence* second = sub->AddOccurrence(bolt_);
  Occurrence* subOccurrence = top_->AddOccurrence(sub);
  sim::host::Variant seen;
  // Seen from Top, the occurrences inside Sub are proxies and not the native ones, and a pick in
  // the assembly can deliver such a proxy.
  ASSERT_EQ(sim::host::GetProperty(subOccurrence, sim::host::ids::kOccurrenceSubOccurrences, &seen), S_OK);
  auto* proxies = static_cast<sim::host::Collection*>(static_cast<sim::host::DispatchObject*>(seen.pdispVal));
  // The collection counts from 0 here, so At(1) is the proxy of second.
  IDispatch* proxyOfSecond = proxies->At(1);

  const std::wstring newFile = Folder() + L"\\Bolt-9.qpt";
  AnswerCopyDialog(newFile);
  // The count is Sub's: two, so the question comes.
  dialogs_.QueueAnswer({DialogAction::Click(kThisOneButton)});
  int reason = 0;
  EXPECT_EQ(Replace(proxyOfSecond, CComponentManager::kReplaceCopy, reason), S_OK);
  // The proxy led to the native occurrence in Sub and only that one changed; its neighbour in Sub
  // and Top's own Bolt keep theirs.
  EXPECT_EQ(second->Placed()->FullFileName(), newFile);
  EXPECT_EQ(first->Placed(), bolt_);
  EXPECT_EQ(picked_->Placed(), bolt_);
  EXPECT_EQ(dialogs_.Shown().size(), 1u);

  // A picked occurrence that its parent no longer shows: nothing to
  // replace, which is no success.
  IDispatch* proxyOfFirst = proxies->At(0);
  // Keeps the proxy alive on its own reference, because the native occurrence is deleted next and
  // the proxy is still used after that.
  CComPtr<IDispatch> held(proxyOfFirst);
  ASSERT_EQ(sim::host::Invoke(first, sim::host::ids::kOccurrenceDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(Replace(proxyOfFirst, CComponentManager::kReplaceCopy, reason), E_FAIL);
  EXPECT_EQ(reason, CComponentManager::kReplaceNoReason);
  // The argument goes in as the proxy and comes back as the native occurrence. With the native one
  // gone it comes back empty under S_OK, so a caller must test the pointer too; Replace turns that
  // state into E_FAIL.
  CComPtr<IDispatch> resolved(proxyOfFirst);
  EXPECT_EQ(theComponentManager.ResolveNativeOccurrence(subOccurrence, resolved), S_OK);
  EXPECT_FALSE(resolved);
}

TEST_F(ReplacementTest, WithoutWritePermissionTheNewFileStaysUnsaved) {
  const std::wstring newFile = Folder() + L"\\Bolt-R.qpt";
  AnswerCopyDialog(newFile);
  // The copy takes the source's fields: no write right for it.
  Edit([](sim::pdm::PdmModel& model) { model.PutDocument(L"7002").fields[L"DynamicRights"] = L""; });
  int reason = 0;
  // The replacement counts as done even though the save is left out: the result is S_OK with no
  // reason, and the assembly already refers to a file that is not on disk.
  EXPECT_EQ(Replace(picked_, CComponentManager::kReplaceCopy, reason), S_OK);
  EXPECT_EQ(reason, CComponentManager::kReplaceNoReason);
  EXPECT_EQ(picked_->Placed()->FullFileName(), newFile);
  EXPECT_FALSE(FileExists(newFile));
}

TEST_F(ReplacementTest, CountingStopsAboveOneWhenAsked) {
  top_->AddOccurrence(bolt_);
  top_->AddOccurrence(bolt_);
  // A fourth occurrence with another definition, which the count must pass over.
  top_->AddOccurrence(New(DocumentType::kPart));
  int count = -1;
  // A limit of 0 means no limit, so all three Bolts are counted. With a limit of 1 the count stops
  // as soon as it exceeds it, at 2, which is enough to decide whether to ask. A null occurrence
  // sets the count to 0.
  EXPECT_EQ(theComponentManager.CountOccurrencesOfDefinition(picked_, count, 0), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(theComponentManager.CountOccurrencesOfDefinition(picked_, count, 1), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(theComponentManager.CountOccurrencesOfDefinition(nullptr, count, 1), E_POINTER);
  EXPECT_EQ(count, 0);
}

}  // namespace
