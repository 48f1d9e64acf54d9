// The simulated Corvael as a host: every designer action fires its events
// before and after, hands the document, the timing, a context and a handling
// code, and honours the code the add-in leaves: 515 abandons the action, 513
// leaves the work to the add-in, 514 lets the host go on. The host's journal
// shows what it fired and what it wrote.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/journal_verifier.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

constexpr LONG kBefore = 4097;
constexpr LONG kAfter = 4098;

// One event as a sink saw it.
struct Seen {
  DISPID id;
  IDispatch* document;
  LONG timing;
  IDispatch* context;
  bool codeGiven;
};

// An add-in's sink for the application and assembly events: records each
// event, leaves the scripted handling code, and may act inside an event.
class ScriptedSink {
 public:
  ScriptedSink(Corvael& host) : host_(host) {
    Define(HostEvents::kApplication, ids::kOnNewDocument, {VT_DISPATCH, VT_I4, VT_DISPATCH}, 0, 1, 2);
    Define(HostEvents::kApplication, ids::kOnOpenDocument, {VT_DISPATCH, VT_BSTR, VT_I4, VT_DISPATCH}, 0, 2, 3);
    Define(HostEvents::kApplication, ids::kOnSaveDocument, {VT_DISPATCH, VT_I4, VT_DISPATCH}, 0, 1, 2);
    Define(HostEvents::kApplication, ids::kOnCloseDocument, {VT_DISPATCH, VT_BSTR, VT_I4, VT_DISPATCH}, 0, 2, 3);
    Define(HostEvents::kApplication, ids::kOnReleaseDocument, {VT_DISPATCH, VT_DISPATCH, VT_I4}, 0, 2, 1);
    Define(HostEvents::kAssembly, ids::kOnNewOccurrence, {VT_DISPATCH, VT_DISPATCH, VT_I4, VT_DISPATCH}, 1, 2, 3);
    Define(HostEvents::kFileAccess, ids::kOnFileWriteAccess,
           {VT_BSTR, VT_I4, VT_DISPATCH, VT_BOOL, VT_DISPATCH, VT_I4, VT_BSTR}, 4, 1, 2);
  }
  ~ScriptedSink() {
    for (auto& [point, cookie] : cookies_) point->Unadvise(cookie);
  }

  // The code this sink leaves at (event, timing); others keep the preset.
  std::map<std::pair<DISPID, LONG>, LONG> answers;
  // Runs inside each event, with what the sink saw.
  std::function<void(const Seen&)> during;
  std::vector<Seen> seen;

 private:
  void Define(HostEvents source, DISPID id, std::vector<VARTYPE> types, std::size_t document, std::size_t timing,
              std::size_t context) {
    std::vector<Param> params;
    for (const VARTYPE type : types) params.push_back(Param{type});
    params.push_back(Param{VT_BYREF | VT_I4});
    const std::size_t code = types.size();
    sink_->DefineMethod(id, params, [=, this](const Arguments& arguments, Variant&) {
      const Seen event{id, arguments.Object(document), arguments.Int(timing), arguments.Object(context),
                       arguments.IntRef(code) != nullptr};
      seen.push_back(event);
      const auto answer = answers.find({id, event.timing});
      if (answer != answers.end() && event.codeGiven) *arguments.IntRef(code) = answer->second;
      if (during) during(event);
      return S_OK;
    });
    ConnectionPoint* point = host_.App().Events(source).Point(EventInterfaceOf(source));
    if (std::find_if(cookies_.begin(), cookies_.end(), [&](const auto& c) { return c.first == point; }) !=
        cookies_.end())
      return;
    DWORD cookie = 0;
    EXPECT_EQ(S_OK, point->Advise(sink_.get(), &cookie));
    cookies_.emplace_back(point, cookie);
  }

  Corvael& host_;
  Ref<DispatchObject> sink_ = Make<DispatchObject>();
  std::vector<std::pair<ConnectionPoint*, DWORD>> cookies_;
};

std::wstring ContextValue(IDispatch* context, const wchar_t* name) {
  Variant value;
  if (FAILED(Invoke(context, ids::kNameValueMapValue, DISPATCH_PROPERTYGET, {Variant::String(name)}, &value)))
    return L"(none)";
  return value.Text();
}

// --- The host-event table ---------------------------------------------------

struct World {
  Corvael& host;
  Document* bolt;   // C:\Work\Bolt.qpt, modified
  Document* frame;  // C:\Work\Frame.qam, nothing placed yet
};

struct ActionCase {
  const char* name;
  DISPID event;
  std::function<HRESULT(World&)> act;
  // What the host wrote when it did its own work (514).
  std::vector<std::wstring> writes;
  // Whether the host's own work changed its state (null: the writes show it).
  std::function<bool(World&)> done;
};

const ActionCase kActions[] = {
    {"new",
     ids::kOnNewDocument,
     [](World& w) {
       if (w.host.User().NewDocument(DocumentType::kPart) != nullptr) return S_OK;
       const std::wstring& last = w.host.App().Journal().Lines().back();
       return last.find(L"abandoned") != std::wstring::npos ? E_ABORT : S_FALSE;
     },
     {},
     [](World& w) { return w.host.App().Documents().Count() == 3; }},
    {"open",
     ids::kOnOpenDocument,
     [](World& w) { return w.host.User().OpenDocument(L"C:\\Work\\Nut.qpt", nullptr); },
     {},
     [](World& w) { return w.host.App().Documents().Find(L"C:\\Work\\Nut.qpt") != nullptr; }},
    {"save",
     ids::kOnSaveDocument,
     [](World& w) { return w.host.User().SaveDocument(w.bolt); },
     {L"C:\\Work\\Bolt.qpt"},
     [](World& w) { return !w.bolt->IsModified() && w.bolt->SaveCount() == 2; }},
    {"save_as",
     ids::kOnSaveDocument,
     [](World& w) { return w.host.User().SaveDocumentAs(w.bolt, L"C:\\Work\\Bolt-2.qpt"); },
     {L"C:\\Work\\Bolt-2.qpt"},
     [](World& w) { return w.bolt->FullFileName() == L"C:\\Work\\Bolt-2.qpt" && w.bolt->DisplayName() == L"Bolt-2"; }},
    {"save_copy",
     ids::kOnSaveDocument,
     [](World& w) { return w.host.User().SaveCopyAs(w.bolt, L"C:\\Work\\Copy.qpt"); },
     {L"C:\\Work\\Copy.qpt"},
     nullptr},  // only the copy is written: the open document keeps its name and stays modified
    {"close",
     ids::kOnCloseDocument,
     [](World& w) { return w.host.User().CloseDocument(w.bolt); },
     {},
     [](World& w) { return w.bolt->IsClosed(); }},
    {"place",
     ids::kOnNewOccurrence,
     [](World& w) { return w.host.User().PlaceComponent(w.frame, L"C:\\Work\\Nut.qpt", nullptr); },
     {},
     [](World& w) { return w.frame->References().Count() == 1; }},
};

struct TableCase {
  const ActionCase* action;
  LONG code;
};

class HostEventTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(HostEventTableTest, TheCodeAtTheBeforeEventDecidesWhatTheHostDoes) {
  const ActionCase& action = *GetParam().action;
  const LONG code = GetParam().code;
  Corvael host;
  Document* bolt = nullptr;
  Document* frame = nullptr;
  ASSERT_EQ(S_OK, host.User().OpenDocument(L"C:\\Work\\Bolt.qpt", &bolt));
  ASSERT_EQ(S_OK, host.User().OpenDocument(L"C:\\Work\\Frame.qam", &frame));
  bolt->SetModified(true);
  World world{host, bolt, frame};
  const std::size_t first = host.App().Journal().Size();
  ScriptedSink sink(host);
  sink.answers[{action.event, kBefore}] = code;

  const HRESULT hr = action.act(world);

  std::vector<LONG> timings;
  for (const Seen& seen : sink.seen) {
    if (seen.id == action.event) timings.push_back(seen.timing);
  }
  const JournalVerifier journal(host.App().Journal(), first);
  if (code == 515) {
    EXPECT_EQ(E_ABORT, hr);
    EXPECT_EQ(timings, std::vector<LONG>{kBefore}) << "no after event";
    EXPECT_TRUE(journal.Writes().empty());
  } else if (code == 513) {
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    EXPECT_EQ(timings, (std::vector<LONG>{kBefore, kAfter}));
    EXPECT_TRUE(journal.Writes().empty()) << "the add-in did the work";
  } else {
    EXPECT_EQ(S_OK, hr);
    EXPECT_EQ(timings, (std::vector<LONG>{kBefore, kAfter}));
    EXPECT_EQ(journal.Writes(), action.writes);
    if (action.done) {
      EXPECT_TRUE(action.done(world));
    }
  }
  if (code != 514 && action.done) {
    EXPECT_FALSE(action.done(world)) << "the host left its own work undone";
  }
}

std::vector<TableCase> AllCases() {
  std::vector<TableCase> cases;
  for (const ActionCase& action : kActions) {
    for (const LONG code : {513, 514, 515}) cases.push_back({&action, code});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachActionAndCode, HostEventTableTest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.action->name) + "_" + std::to_string(info.param.code);
                         });

// --- Order, context, timing, nesting ---------------------------------------

class DocumentEventsTest : public testing::Test {
 protected:
  DocumentEventsTest() {
    EXPECT_EQ(S_OK, host_.User().OpenDocument(L"C:\\Work\\Frame.qam", &frame_));
    EXPECT_EQ(S_OK, host_.User().OpenDocument(L"C:\\Work\\Bolt.qpt", &bolt_));
    EXPECT_EQ(S_OK, host_.User().OpenDocument(L"C:\\Work\\Nut.qpt", &nut_));
    EXPECT_EQ(S_OK, host_.User().OpenDocument(L"C:\\Work\\Washer.qpt", &washer_));
    frame_->AddReference(bolt_);
    frame_->AddReference(nut_);
    frame_->AddReference(washer_);
    bolt_->SetModified(true);
    nut_->SetModified(true);
    first_ = host_.App().Journal().Size();
  }
  JournalVerifier Journal() { return JournalVerifier(host_.App().Journal(), first_); }

  Corvael host_;
  Document* frame_ = nullptr;
  Document* bolt_ = nullptr;
  Document* nut_ = nullptr;
  Document* washer_ = nullptr;
  std::size_t first_ = 0;
};

TEST_F(DocumentEventsTest, AnAssemblySaveFiresEveryBeforeEventThenWritesThenFiresEveryAfterEvent) {
  ScriptedSink sink(host_);
  ASSERT_EQ(S_OK, host_.User().SaveDocument(frame_));
  EXPECT_TRUE(Journal().LinesAre({
      L"OnSaveDocument(C:\\Work\\Bolt.qpt, 4097) -> S_OK, code 514",
      L"OnSaveDocument(C:\\Work\\Nut.qpt, 4097) -> S_OK, code 514",
      L"OnSaveDocument(C:\\Work\\Frame.qam, 4097) -> S_OK, code 514",
      L"wrote C:\\Work\\Bolt.qpt (Bolt)",
      L"wrote C:\\Work\\Nut.qpt (Nut)",
      L"wrote C:\\Work\\Frame.qam (Frame)",
      L"OnSaveDocument(C:\\Work\\Bolt.qpt, 4098) -> S_OK, code 514",
      L"OnSaveDocument(C:\\Work\\Nut.qpt, 4098) -> S_OK, code 514",
      L"OnSaveDocument(C:\\Work\\Frame.qam, 4098) -> S_OK, code 514",
  })) << "the unmodified washer is not written";
  EXPECT_FALSE(bolt_->IsModified());
  EXPECT_EQ(sink.seen.front().document, static_cast<IDispatch*>(bolt_));
}

TEST_F(DocumentEventsTest, ACancelAtAChildsBeforeEventAbandonsTheWholeSave) {
  ScriptedSink sink(host_);
  sink.during = [&](const Seen& seen) {
    if (seen.document == static_cast<IDispatch*>(nut_) && seen.timing == kBefore) {
      sink.answers[{ids::kOnSaveDocument, kBefore}] = 515;
    }
  };
  sink.answers[{ids::kOnSaveDocument, kBefore}] = 514;
  // The code is written before `during` runs, so the nut's own answer is the
  // 514; the cancel comes from the next document's before event.
  EXPECT_EQ(E_ABORT, host_.User().SaveDocument(frame_));
  EXPECT_TRUE(Journal().LinesAre({
      L"OnSaveDocument(C:\\Work\\Bolt.qpt, 4097) -> S_OK, code 514",
      L"OnSaveDocument(C:\\Work\\Nut.qpt, 4097) -> S_OK, code 514",
      L"OnSaveDocument(C:\\Work\\Frame.qam, 4097) -> S_OK, code 515",
      L"save of C:\\Work\\Frame.qam abandoned: code 515 from C:\\Work\\Frame.qam",
  }));
  EXPECT_TRUE(bolt_->IsModified()) << "nothing written";
}

TEST_F(DocumentEventsTest, TheContextNamesTheCopyTheTemplateAndTheOccurrence) {
  ScriptedSink sink(host_);
  std::vector<std::wstring> values;
  sink.during = [&](const Seen& seen) {
    if (seen.timing != kBefore) return;
    if (seen.id == ids::kOnSaveDocument) values.push_back(ContextValue(seen.context, L"SaveCopyAsFileName"));
    if (seen.id == ids::kOnNewDocument) values.push_back(ContextValue(seen.context, L"TemplateFileName"));
    if (seen.id == ids::kOnNewOccurrence) values.push_back(ContextValue(seen.context, L"Name"));
  };
  ASSERT_EQ(S_OK, host_.User().SaveCopyAs(bolt_, L"C:\\Export\\Bolt.qpt"));
  EXPECT_EQ(bolt_->FullFileName(), L"C:\\Work\\Bolt.qpt") << "the open document keeps its name";
  EXPECT_TRUE(bolt_->IsModified());
  ASSERT_EQ(S_OK, host_.User().SaveDocument(washer_));
  ASSERT_NE(nullptr, host_.User().NewDocument(DocumentType::kDrawing));
  ASSERT_EQ(S_OK, host_.User().PlaceComponent(frame_, L"C:\\Work\\Nut.qpt", nullptr));
  ASSERT_EQ(S_OK, host_.User().PlaceComponent(frame_, L"C:\\Work\\Nut.qpt", nullptr));
  EXPECT_EQ(values, (std::vector<std::wstring>{L"C:\\Export\\Bolt.qpt", L"(none)",
                                               L"C:\\Corvael\\Templates\\Standard.qdw", L"Nut:1", L"Nut:2"}));
}

// Only a file this host wrote itself is known to it as existing: the first
// save writes new files unannounced, a later one announces each write over
// them, and a refused write leaves that document unwritten and modified
// while the save goes on to its after events.
TEST_F(DocumentEventsTest, AWriteOverAFileTheHostWroteIsAnnouncedAndMayBeRefused) {
  ScriptedSink sink(host_);
  ASSERT_EQ(S_OK, host_.User().SaveDocument(frame_));
  for (const Seen& seen : sink.seen) EXPECT_NE(seen.id, ids::kOnFileWriteAccess) << "no file was there before";

  const struct {
    LONG code;
    HRESULT hr;
    std::vector<std::wstring> writes;
  } rows[] = {
      {514,
       S_OK,
       {L"OnFileWriteAccess(C:\\Work\\Bolt.qpt, 4097) -> S_OK, code 514", L"wrote C:\\Work\\Bolt.qpt (Bolt)",
        L"OnFileWriteAccess(C:\\Work\\Frame.qam, 4097) -> S_OK, code 514", L"wrote C:\\Work\\Frame.qam (Frame)"}},
      {515,
       E_ACCESSDENIED,
       {L"OnFileWriteAccess(C:\\Work\\Bolt.qpt, 4097) -> S_OK, code 515",
        L"write of C:\\Work\\Bolt.qpt refused: code 515",
        L"OnFileWriteAccess(C:\\Work\\Frame.qam, 4097) -> S_OK, code 515",
        L"write of C:\\Work\\Frame.qam refused: code 515"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    bolt_->SetModified(true);
    sink.answers[{ids::kOnFileWriteAccess, kBefore}] = row.code;
    first_ = host_.App().Journal().Size();
    EXPECT_EQ(row.hr, host_.User().SaveDocument(frame_));
    std::vector<std::wstring> lines = {L"OnSaveDocument(C:\\Work\\Bolt.qpt, 4097) -> S_OK, code 514",
                                       L"OnSaveDocument(C:\\Work\\Frame.qam, 4097) -> S_OK, code 514"};
    lines.insert(lines.end(), row.writes.begin(), row.writes.end());
    lines.push_back(L"OnSaveDocument(C:\\Work\\Bolt.qpt, 4098) -> S_OK, code 514");
    lines.push_back(L"OnSaveDocument(C:\\Work\\Frame.qam, 4098) -> S_OK, code 514");
    EXPECT_TRUE(Journal().LinesAre(lines));
    EXPECT_EQ(bolt_->IsModified(), row.code == 515);
  }
}

TEST_F(DocumentEventsTest, AfterEventsCarryTheThirdTimingWhenItIsSet) {
  ScriptedSink sink(host_);
  host_.User().SetAfterTiming(4099);
  ASSERT_EQ(S_OK, host_.User().SaveDocument(washer_));
  EXPECT_TRUE(Journal().LinesAre({
      L"OnSaveDocument(C:\\Work\\Washer.qpt, 4097) -> S_OK, code 514",
      L"wrote C:\\Work\\Washer.qpt (Washer)",
      L"OnSaveDocument(C:\\Work\\Washer.qpt, 4099) -> S_OK, code 514",
  }));
}

TEST_F(DocumentEventsTest, TheHandlingCodeCanBeNullOrPresetOtherwise) {
  ScriptedSink sink(host_);
  host_.User().SetNullHandlingCode(true);
  ASSERT_EQ(S_OK, host_.User().SaveDocument(washer_));
  EXPECT_FALSE(sink.seen.front().codeGiven);
  host_.User().SetNullHandlingCode(false);
  host_.User().SetPresetHandlingCode(515);
  EXPECT_EQ(E_ABORT, host_.User().SaveDocument(washer_)) << "an add-in that writes nothing leaves the preset";
  EXPECT_TRUE(Journal().ContainsInOrder({L"OnSaveDocument(C:\\Work\\Washer.qpt, 4097) -> S_OK, no code",
                                         L"wrote C:\\Work\\Washer.qpt (Washer)",
                                         L"OnSaveDocument(C:\\Work\\Washer.qpt, 4097) -> S_OK, code 515",
                                         L"save of C:\\Work\\Washer.qpt abandoned: code 515 from "
                                         L"C:\\Work\\Washer.qpt"}));
}

TEST_F(DocumentEventsTest, SavesNestAndANameThatAnAddInPutsBeforeTheWriteIsTheFileWritten) {
  ScriptedSink sink(host_);
  Document* part = host_.User().NewDocument(DocumentType::kPart);
  first_ = host_.App().Journal().Size();
  sink.during = [&](const Seen& seen) {
    if (seen.id != ids::kOnSaveDocument || seen.timing != kBefore || seen.document != static_cast<IDispatch*>(part))
      return;
    // The add-in names the new document and saves another one inside the event.
    EXPECT_EQ(S_OK, PutProperty(part, ids::kFullFileName, Variant::String(L"C:\\Vault\\4711.qpt")));
    EXPECT_EQ(S_OK, Invoke(washer_, ids::kSaveDocument, DISPATCH_METHOD, {}));
  };
  ASSERT_EQ(S_OK, Invoke(part, ids::kSaveDocument, DISPATCH_METHOD, {}));
  // An event's line is written once it is answered, after what ran inside it.
  EXPECT_TRUE(Journal().LinesAre({
      L"asked: Save(Part1)",
      L"asked: Save(C:\\Work\\Washer.qpt)",
      L"OnSaveDocument(C:\\Work\\Washer.qpt, 4097) -> S_OK, code 514",
      L"wrote C:\\Work\\Washer.qpt (Washer)",
      L"OnSaveDocument(C:\\Work\\Washer.qpt, 4098) -> S_OK, code 514",
      L"OnSaveDocument(Part1, 4097) -> S_OK, code 514",
      L"wrote C:\\Vault\\4711.qpt (Part1)",
      L"OnSaveDocument(C:\\Vault\\4711.qpt, 4098) -> S_OK, code 514",
  }));

  Document* unnamed = host_.User().NewDocument(DocumentType::kPart);
  EXPECT_EQ(E_ABORT, host_.User().SaveDocument(unnamed));
  EXPECT_TRUE(Journal().ContainsInOrder({L"save of Part2 abandoned: Part2 has no file name"}));
  EXPECT_TRUE(Journal().NoEvent(L"OnSaveDocument(Part2", kAfter));
}

TEST_F(DocumentEventsTest, CloseThroughTheDocumentSavesAModifiedDocumentFirstUnlessSkippedAndLetsItGo) {
  ScriptedSink sink(host_);
  ASSERT_EQ(S_OK, Invoke(bolt_, ids::kCloseDocument, DISPATCH_METHOD, {}));
  ASSERT_EQ(S_OK, Invoke(nut_, ids::kCloseDocument, DISPATCH_METHOD, {Variant::Bool(true)}));
  EXPECT_EQ(JournalVerifier(host_.App().Journal(), first_).Writes(), std::vector<std::wstring>{L"C:\\Work\\Bolt.qpt"});
  EXPECT_TRUE(bolt_->IsClosed());
  EXPECT_TRUE(nut_->IsClosed());
  EXPECT_TRUE(Journal().ContainsInOrder({L"asked: Close(C:\\Work\\Bolt.qpt)",
                                         L"OnSaveDocument(C:\\Work\\Bolt.qpt, 4098) -> S_OK, code 514",
                                         L"OnCloseDocument(C:\\Work\\Bolt.qpt, 4097) -> S_OK, code 514",
                                         L"OnCloseDocument(C:\\Work\\Bolt.qpt, 4098) -> S_OK, code 514",
                                         L"OnReleaseDocument(C:\\Work\\Bolt.qpt, 4097) -> S_OK, code 514",
                                         L"OnReleaseDocument(C:\\Work\\Bolt.qpt, 4098) -> S_OK, code 514"}));
}

}  // namespace
}  // namespace sim::host
