// The host event sinks against the simulated Corvael: each sink's map sends
// every event that the host fires, with the argument types of the host's
// type library, to its handler converted (by-reference handling codes,
// file names and flags written back to the host); events outside the map or
// without a description are answered S_OK and do nothing; the handlers that
// serve no event answer as the sinks' conventions say.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "lifecycle/ZELDAssemblyEvents.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "lifecycle/base/ZELDInteractionEvents.h"
#include "lifecycle/ZELDRepresentationEvents.h"
#include "lifecycle/base/ZELDSelectEvents.h"
#include "lifecycle/ZELDUserInputEvents.h"
#include "lifecycle/ZELDUserInterfaceEvents.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/host_type_library.h"

namespace {

using sim::host::HostEvents;
using sim::host::Variant;

constexpr LONG kBefore = 4097;
constexpr LONG kAfter = 4098;
// The fixture's code_ starts at this value and the recording handlers write kHandled. The two must
// differ, or a write that did not reach the host would go unnoticed.
constexpr LONG kNotHandled = 514;
constexpr LONG kHandled = 513;

// How the recording handlers show what they received. By-reference
// arguments are shown with the value the host passed in and are written:
// the handling code becomes 513, a file name "chosen", a flag true.
struct Received {
  // Compared by address only; no reference is held.
  IDispatch* document = nullptr;  // shown as "doc"
  std::string text;

  // Puts the separator before a value unless the text is still empty, which is why Record clears
  // the text at the start of each call.
  void Add(const std::string& value) { text += (text.empty() ? "" : ", ") + value; }
  // The overload follows from the handler's declared parameter type, so the text also shows what
  // the sink converted to: Variant::Int(7) appears as 7 for a LONG parameter and as v3 for a
  // VARIANT.
  void Show(LONG value) { Add(std::to_string(value)); }
  // VARIANT_TRUE is -1, not 1. A boolean that arrives as anything but -1 or 0 appears as a
  // question mark and fails the comparison.
  void Show(VARIANT_BOOL value) { Add(value == VARIANT_TRUE ? "true" : value == VARIANT_FALSE ? "false" : "?"); }
  void Show(BSTR value) { Add("'" + Narrow(value) + "'"); }
  // No expected text contains "object", so a pointer to anything but the test's document fails the
  // case.
  void Show(IDispatch* value) { Add(value == nullptr ? "null" : value == document ? "doc" : "object"); }
  // Strings show their text, other variants only their type number: VT_I4 is 3 and gives v3. The
  // VARIANT is a shallow copy whose string still belongs to the caller, so it is not cleared here.
  void Show(VARIANT value) {
    Add(value.vt == VT_BSTR ? "v'" + Narrow(value.bstrVal) + "'" : "v" + std::to_string(value.vt));
  }
  // Shows the host's value first and writes afterwards, so the text holds what came in and the
  // host's variable what went out. A null pointer is recorded and not written through.
  void Show(LONG* value) {
    if (value == nullptr) return Add("code null");
    Add("code " + std::to_string(*value));
    *value = kHandled;
  }
  // An in-out BSTR changes owner in both directions: the incoming string is freed before the
  // pointer is replaced, and the new one is the caller's to free. SysFreeString accepts the null
  // that name_ starts with.
  void Show(BSTR* value) {
    if (value == nullptr) return Add("name null");
    Add("name '" + Narrow(*value) + "'");
    SysFreeString(*value);
    *value = SysAllocString(L"chosen");
  }
  void Show(VARIANT_BOOL* value) {
    if (value == nullptr) return Add("flag null");
    Add(std::string("flag ") + (*value == VARIANT_TRUE ? "true" : "false"));
    *value = VARIANT_TRUE;
  }

  // Keeps the low byte of each character, which is enough for the ASCII texts used here.
  // SysStringLen of a null BSTR is 0, so null and empty both give an empty text.
  static std::string Narrow(BSTR text) {
    std::string narrow;
    for (UINT i = 0; i < SysStringLen(text); ++i) narrow += static_cast<char>(text[i]);
    return narrow;
  }
};

// Every handler call of the recording sinks, in order, as
// "Handler(arguments)".
Received g_received;
// Global because CreateInstance default-constructs the sinks, which leaves no way to hand them a
// recorder.
std::vector<std::string> g_calls;

// The fold over the comma operator runs from left to right, so arguments are shown, and written
// through, in parameter order. This matters when several references point to one variable: the
// first shows the host's value, the later ones what the first wrote.
template <class... A>
HRESULT Record(const char* handler, A... arguments) {
  g_received.text.clear();
  (g_received.Show(arguments), ...);
  g_calls.push_back(std::string(handler) + "(" + g_received.text + ")");
  return S_OK;
}

// The handler's name is recorded by stringizing the token, so the expected texts depend on the
// spelling used here. At least one argument is needed, since an empty list would leave a trailing
// comma.
#define RECORD(handler, ...) Record(#handler, __VA_ARGS__)

// Overrides only the handlers and keeps the sink map of the base class. An event thus goes through
// the real lookup and argument conversion before virtual dispatch brings it to the recording
// override. The other recording sinks work the same way.
class RecordingApplicationEvents : public CZELDApplicationEvents {
 public:
  HRESULT OnNewDocument(IDispatch* a, LONG b, IDispatch* c, LONG* d) override {
    return RECORD(OnNewDocument, a, b, c, d);
  }
  HRESULT OnOpenDocument(IDispatch* a, BSTR b, LONG c, IDispatch* d, LONG* e) override {
    return RECORD(OnOpenDocument, a, b, c, d, e);
  }
  HRESULT OnSaveDocument(IDispatch* a, LONG b, IDispatch* c, LONG* d) override {
    return RECORD(OnSaveDocument, a, b, c, d);
  }
  HRESULT OnCloseDocument(IDispatch* a, BSTR b, LONG c, IDispatch* d, LONG* e) override {
    return RECORD(OnCloseDocument, a, b, c, d, e);
  }
  HRESULT OnFinishOpenDocument(IDispatch* a, LONG b, IDispatch* c, LONG* d) override {
    return RECORD(OnFinishOpenDocument, a, b, c, d);
  }
  HRESULT OnEvent615(IDispatch* a, LONG b, IDispatch* c, LONG* d) override { return RECORD(OnEvent615, a, b, c, d); }
  HRESULT OnEvent61A(LONG a, IDispatch* b, LONG* c) override { return RECORD(OnEvent61A, a, b, c); }
  HRESULT OnApplyEditMode(IDispatch* a, LONG b, IDispatch* c, LONG* d) override {
    return RECORD(OnApplyEditMode, a, b, c, d);
  }
  HRESULT OnEvent61C(VARIANT_BOOL a, IDispatch* b, BSTR c, LONG d, IDispatch* e, LONG* f) override {
    return RECORD(OnEvent61C, a, b, c, d, e, f);
  }
  HRESULT OnDocumentChange(IDispatch* a, LONG b, LONG c, IDispatch* d, LONG* e) override {
    return RECORD(OnDocumentChange, a, b, c, d, e);
  }
  HRESULT OnReleaseDocument(IDispatch* a, IDispatch* b, LONG c, LONG* d) override {
    return RECORD(OnReleaseDocument, a, b, c, d);
  }
  HRESULT OnPrepareDeferredUpdate(IDispatch* a, LONG b, IDispatch* c, LONG* d) override {
    return RECORD(OnPrepareDeferredUpdate, a, b, c, d);
  }
};

class RecordingFileAccessEvents : public CZELDFileAccessEvents {
 public:
  // The third parameter is a VARIANT, so the host's integer arrives in its original type and is
  // recorded as v3, not as 7.
  HRESULT OnFileResolution(BSTR a, BSTR b, VARIANT c, LONG d, IDispatch* e, BSTR* f, LONG* g) override {
    return RECORD(OnFileResolution, a, b, c, d, e, f, g);
  }
  HRESULT OnFileWriteAccess(BSTR a, LONG b, IDispatch* c, VARIANT_BOOL d, IDispatch* e, LONG f, BSTR g,
                            LONG* h) override {
    return RECORD(OnFileWriteAccess, a, b, c, d, e, f, g, h);
  }
};

class RecordingFileUIEvents : public CZELDFileUIEvents {
 public:
  HRESULT OnEventB802(VARIANT a, LONG b, BSTR* c, IDispatch* d, LONG* e) override {
    return RECORD(OnEventB802, a, b, c, d, e);
  }
  HRESULT OnFileOpenDialog(VARIANT a, LONG b, BSTR* c, IDispatch* d, LONG* e) override {
    return RECORD(OnFileOpenDialog, a, b, c, d, e);
  }
  HRESULT OnFileSaveAsDialog(VARIANT a, VARIANT_BOOL b, LONG c, BSTR* d, IDispatch* e, LONG* f) override {
    return RECORD(OnFileSaveAsDialog, a, b, c, d, e, f);
  }
  // Three names and a flag are in-out here. The test points all three names at the same BSTR, so
  // each write frees the string that the previous one allocated.
  HRESULT OnNewComponentFileDialog(BSTR a, VARIANT b, IDispatch* c, LONG d, BSTR* e, BSTR* f, BSTR* g, VARIANT_BOOL* h,
                                   IDispatch* i, LONG j, LONG* k) override {
    return RECORD(OnNewComponentFileDialog, a, b, c, d, e, f, g, h, i, j, k);
  }
  HRESULT OnInsertFileDialog(VARIANT a, LONG b, LONG c, BSTR* d, BSTR* e, VARIANT_BOOL* f, IDispatch* g, IDispatch* h,
                             LONG* i) override {
    return RECORD(OnInsertFileDialog, a, b, c, d, e, f, g, h, i);
  }
};

// None of these four handlers has a by-reference argument, so after their events code_, name_ and
// flag_ must still hold their starting values.
class RecordingUserInputEvents : public CZELDUserInputEvents {
 public:
  HRESULT OnContextMenu(LONG a, IDispatch* b, IDispatch* c) override { return RECORD(OnContextMenu, a, b, c); }
  HRESULT OnBeforeCommand(BSTR a, IDispatch* b) override { return RECORD(OnBeforeCommand, a, b); }
  HRESULT OnAfterCommand(BSTR a, IDispatch* b) override { return RECORD(OnAfterCommand, a, b); }
  HRESULT OnCommandFinished(LONG a) override { return RECORD(OnCommandFinished, a); }
};

class RecordingRepresentationEvents : public CZELDRepresentationEvents {
 public:
  HRESULT OnRepresentationChange(IDispatch* a, IDispatch* b, LONG c, IDispatch* d, LONG* e) override {
    return RECORD(OnRepresentationChange, a, b, c, d, e);
  }
};

class RecordingUserInterfaceEvents : public CZELDUserInterfaceEvents {
 public:
  HRESULT OnEnvironmentChange(IDispatch* a, LONG b, LONG c, IDispatch* d, LONG* e) override {
    return RECORD(OnEnvironmentChange, a, b, c, d, e);
  }
};

class RecordingAssemblyEvents : public CZELDAssemblyEvents {
 public:
  HRESULT OnNewOccurrence(IDispatch* a, IDispatch* b, LONG c, IDispatch* d, LONG* e) override {
    return RECORD(OnNewOccurrence, a, b, c, d, e);
  }
  HRESULT OnAssemblyChange(IDispatch* a, LONG b, LONG c, IDispatch* d, LONG* e) override {
    return RECORD(OnAssemblyChange, a, b, c, d, e);
  }
};

class RecordingSelectEvents : public CZELDSelectEvents {
 public:
  // Takes a by-reference flag but no handling code: in the table this is the one event after which
  // flag_ has changed and code_ has not.
  HRESULT OnPreSelect(IDispatch* a, VARIANT_BOOL* b, IDispatch* c, LONG d, IDispatch* e, IDispatch* f,
                      IDispatch* g) override {
    return RECORD(OnPreSelect, a, b, c, d, e, f, g);
  }
  HRESULT OnSelect(IDispatch* a, LONG b, IDispatch* c, IDispatch* d, IDispatch* e) override {
    return RECORD(OnSelect, a, b, c, d, e);
  }
};

class RecordingInteractionEvents : public CZELDInteractionEvents {
 public:
  // Adds its entry directly because RECORD needs at least one argument.
  HRESULT OnInteractionEnd() override {
    g_calls.push_back("OnInteractionEnd()");
    return S_OK;
  }
};

// The nine event sources: the Application's seven and the two of a running
// interaction, which the test makes as the host's command manager would.
enum class Source {
  // The first seven have to stand in the order of HostEvents, because EventsOf and InterfaceOf
  // cast them to it by number. The last two are outside that range and need their own case in both
  // switches.
  kApplication,
  kFileAccess,
  kFileUI,
  kUserInput,
  kRepresentation,
  kUserInterface,
  kAssembly,
  kSelect,
  kInteraction
};

// Makes a sink of class T and advises it on `source`; undoes both at the end.
class AdvisedSink {
 public:
  template <class T>
  static AdvisedSink Make(IDispatch* source) {
    CComObject<T>* sink = nullptr;
    EXPECT_EQ(CComObject<T>::CreateInstance(&sink), S_OK);
    AdvisedSink advised;
    // Takes the first reference on an object created with none, before the advise hands the sink
    // to the source. Otherwise the source's reference would be the sink's only one, and the
    // unadvise could destroy the sink while its own DispEventUnadvise is still running.
    advised.unknown_ = sink->GetUnknown();
    // Captures plain pointers. The sink stays valid through unknown_; the source has to outlive
    // this call, which the fixture ensures by unadvising in TearDown.
    advised.unadvise_ = [sink, source] { EXPECT_EQ(sink->DispEventUnadvise(source), S_OK); };
    EXPECT_EQ(sink->DispEventAdvise(source), S_OK);
    return advised;
  }
  // The owner has to call this, since destroying an AdvisedSink only releases the sink. Emptying
  // the function makes a second call do nothing.
  void Unadvise() {
    if (unadvise_) unadvise_();
    unadvise_ = nullptr;
  }

 private:
  CComPtr<IUnknown> unknown_;
  std::function<void()> unadvise_;
};

// Advises one recording sink on each of the nine sources. A test fires an event and then compares
// the answers, the entries in g_calls and the fixture variables that the by-reference arguments
// point to.
class EventSinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::host::ResetEscapedExceptionsForTesting();
    g_calls.clear();
    // Made before the sinks are advised, so nothing that the host fires while creating it can be
    // recorded.
    document_ = host_.User().NewDocument(sim::host::DocumentType::kAssembly);
    g_received.document = document_;
    sinks_.push_back(AdvisedSink::Make<RecordingApplicationEvents>(SourceOf(Source::kApplication)));
    sinks_.push_back(AdvisedSink::Make<RecordingFileAccessEvents>(SourceOf(Source::kFileAccess)));
    sinks_.push_back(AdvisedSink::Make<RecordingFileUIEvents>(SourceOf(Source::kFileUI)));
    sinks_.push_back(AdvisedSink::Make<RecordingUserInputEvents>(SourceOf(Source::kUserInput)));
    sinks_.push_back(AdvisedSink::Make<RecordingRepresentationEvents>(SourceOf(Source::kRepresentation)));
    sinks_.push_back(AdvisedSink::Make<RecordingUserInterfaceEvents>(SourceOf(Source::kUserInterface)));
    sinks_.push_back(AdvisedSink::Make<RecordingAssemblyEvents>(SourceOf(Source::kAssembly)));
    sinks_.push_back(AdvisedSink::Make<RecordingSelectEvents>(SourceOf(Source::kSelect)));
    sinks_.push_back(AdvisedSink::Make<RecordingInteractionEvents>(SourceOf(Source::kInteraction)));
  }
  void TearDown() override {
    // Unadvising comes first, while the host and the two interaction sources are still alive; only
    // then are the sinks released. A handler may have left a string in name_, so that is freed
    // too.
    for (AdvisedSink& sink : sinks_) sink.Unadvise();
    sinks_.clear();
    SysFreeString(name_);
    EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty());
  }

  sim::host::EventSource& EventsOf(Source source) {
    switch (source) {
      case Source::kSelect:
        return *selectEvents_;
      case Source::kInteraction:
        return *interactionEvents_;
      default:
        return host_.App().Events(static_cast<HostEvents>(source));
    }
  }
  IDispatch* SourceOf(Source source) { return static_cast<sim::host::DispatchObject*>(&EventsOf(source)); }
  // Has to match the interface of the source that EventsOf returns for the same value, because the
  // two are passed together when an event is fired.
  static const IID& InterfaceOf(Source source) {
    switch (source) {
      case Source::kSelect:
        return DIID_SelectEventsSink;
      case Source::kInteraction:
        return DIID_InteractionEventsSink;
      default:
        return sim::host::EventInterfaceOf(static_cast<HostEvents>(source));
    }
  }
  // The answers come back as a vector. With one sink advised on a source, the tests expect exactly
  // one value, so a second delivery would fail the comparison.
  std::vector<HRESULT> Fire(Source source, DISPID id, std::initializer_list<Variant> arguments) {
    return sim::host::FireHostEvent(EventsOf(source), InterfaceOf(source), id, arguments);
  }

  // Arguments as the host passes them.
  Variant Doc() const { return Variant::Object(document_); }
  Variant Null() const { return Variant::Object(nullptr); }
  // This and the next two refer to fixture variables, so a handler's write is visible there after
  // the event. Using one of them twice in a list makes both arguments share a variable.
  Variant Code() { return Variant::IntRef(&code_); }
  Variant Name() { return Variant::StringRef(&name_); }
  Variant Flag() { return Variant::BoolRef(&flag_); }

  sim::host::Corvael host_;
  // The Application does not provide the two interaction sources, so they are made here, each with
  // the single interface that its sink listens on.
  sim::host::Ref<sim::host::EventSource> selectEvents_ =
      sim::host::Make<sim::host::EventSource>(std::initializer_list<IID>{DIID_SelectEventsSink});
  sim::host::Ref<sim::host::EventSource> interactionEvents_ =
      sim::host::Make<sim::host::EventSource>(std::initializer_list<IID>{DIID_InteractionEventsSink});
  // Stays null in UnservedEventsTest, whose SetUp makes no document; its cases therefore pass
  // Null() and not Doc().
  sim::host::Document* document_ = nullptr;
  std::vector<AdvisedSink> sinks_;
  LONG code_ = kNotHandled;
  // Owns the string that a handler left here. The table test frees it before each case, TearDown
  // at the end.
  BSTR name_ = nullptr;
  VARIANT_BOOL flag_ = VARIANT_FALSE;
};

TEST_F(EventSinksTest, EachMappedEventReachesItsHandlerConvertedAsTheHostDescribesIt) {
  const Variant i4 = Variant::Int(7);
  const Variant text = Variant::String(L"Bracket.qpt");
  const Variant filters = Variant::String(L"Parts (*.qpt)|*.qpt");
  struct Case {
    Source source;
    DISPID id;
    std::vector<Variant> arguments;
    // The exact entry expected in g_calls; it also names the case in failure output.
    const char* received;
  };
  const auto cases = [&] {
    // Some rows check more than they seem to. NewComponentFileDialog passes Name() three times:
    // the first shows '' and writes 'chosen', which the other two then show. 0xC701 must appear as
    // 50945; cut to a signed 16-bit value it would be -14591. The same integer appears as v3 in
    // FileResolution, where the parameter is a VARIANT, and as 7 in FileWriteAccess, where it is a
    // LONG.
    return std::vector<Case>{
        {Source::kApplication,
         hostevent::kNewDocument,
         {Doc(), Variant::Int(kBefore), Null(), Code()},
         "OnNewDocument(doc, 4097, null, code 514)"},
        {Source::kApplication,
         hostevent::kOpenDocument,
         {Doc(), text, Variant::Int(kAfter), Null(), Code()},
         "OnOpenDocument(doc, 'Bracket.qpt', 4098, null, code 514)"},
        {Source::kApplication,
         hostevent::kSaveDocument,
         {Doc(), Variant::Int(kBefore), Doc(), Code()},
         "OnSaveDocument(doc, 4097, doc, code 514)"},
        {Source::kApplication,
         hostevent::kCloseDocument,
         {Doc(), text, Variant::Int(kBefore), Null(), Code()},
         "OnCloseDocument(doc, 'Bracket.qpt', 4097, null, code 514)"},
        {Source::kApplication,
         hostevent::kFinishOpenDocument,
         {Doc(), Variant::Int(kAfter), Null(), Code()},
         "OnFinishOpenDocument(doc, 4098, null, code 514)"},
        {Source::kApplication,
         hostevent::kEvent615,
         {Doc(), Variant::Int(kBefore), Null(), Code()},
         "OnEvent615(doc, 4097, null, code 514)"},
        {Source::kApplication,
         hostevent::kEvent61A,
         {Variant::Int(kBefore), Null(), Code()},
         "OnEvent61A(4097, null, code 514)"},
        {Source::kApplication,
         hostevent::kApplyEditMode,
         {Doc(), Variant::Int(kAfter), Null(), Code()},
         "OnApplyEditMode(doc, 4098, null, code 514)"},
        {Source::kApplication,
         hostevent::kEvent61C,
         {Variant::Bool(true), Doc(), text, Variant::Int(kBefore), Null(), Code()},
         "OnEvent61C(true, doc, 'Bracket.qpt', 4097, null, code 514)"},
        {Source::kApplication,
         hostevent::kDocumentChange,
         {Doc(), Variant::Int(kAfter), Variant::Int(65), Null(), Code()},
         "OnDocumentChange(doc, 4098, 65, null, code 514)"},
        {Source::kApplication,
         hostevent::kReleaseDocument,
         {Doc(), Null(), Variant::Int(kBefore), Code()},
         "OnReleaseDocument(doc, null, 4097, code 514)"},
        {Source::kApplication,
         hostevent::kPrepareDeferredUpdate,
         {Doc(), Variant::Int(kBefore), Null(), Code()},
         "OnPrepareDeferredUpdate(doc, 4097, null, code 514)"},
        {Source::kFileAccess,
         hostevent::kFileResolution,
         {text, Variant::String(L"Library"), i4, Variant::Int(kAfter), Null(), Name(), Code()},
         "OnFileResolution('Bracket.qpt', 'Library', v3, 4098, null, name '', code 514)"},
        {Source::kFileAccess,
         hostevent::kFileWriteAccess,
         {text, Variant::Int(kBefore), Null(), Variant::Bool(false), Doc(), i4, Variant::String(L"Save"), Code()},
         "OnFileWriteAccess('Bracket.qpt', 4097, null, false, doc, 7, 'Save', code 514)"},
        {Source::kFileUI,
         hostevent::kEventB802,
         {filters, i4, Name(), Null(), Code()},
         "OnEventB802(v'Parts (*.qpt)|*.qpt', 7, name '', null, code 514)"},
        {Source::kFileUI,
         hostevent::kFileOpenDialog,
         {filters, i4, Name(), Null(), Code()},
         "OnFileOpenDialog(v'Parts (*.qpt)|*.qpt', 7, name '', null, code 514)"},
        {Source::kFileUI,
         hostevent::kFileSaveAsDialog,
         {filters, Variant::Bool(true), i4, Name(), Doc(), Code()},
         "OnFileSaveAsDialog(v'Parts (*.qpt)|*.qpt', true, 7, name '', doc, code 514)"},
        {Source::kFileUI,
         hostevent::kNewComponentFileDialog,
         {Variant::String(L"New"), filters, Doc(), i4, Name(), Name(), Name(), Flag(), Null(), Variant::Int(2), Code()},
         "OnNewComponentFileDialog('New', v'Parts (*.qpt)|*.qpt', doc, 7, name '', name 'chosen', name 'chosen', "
         "flag false, null, 2, code 514)"},
        {Source::kFileUI,
         hostevent::kInsertFileDialog,
         {filters, Variant::Int(1), i4, Name(), Name(), Flag(), Null(), Null(), Code()},
         "OnInsertFileDialog(v'Parts (*.qpt)|*.qpt', 1, 7, name '', name 'chosen', flag false, null, null, code 514)"},
        {Source::kUserInput,
         hostevent::kContextMenu,
         {Variant::Int(0x3C02), Null(), Doc()},
         "OnContextMenu(15362, null, doc)"},
        {Source::kUserInput,
         hostevent::kBeforeCommand,
         {Variant::String(L"AssemblyPlaceComponentCmd"), Null()},
         "OnBeforeCommand('AssemblyPlaceComponentCmd', null)"},
        {Source::kUserInput,
         hostevent::kAfterCommand,
         {Variant::String(L"AssemblyPlaceComponentCmd"), Doc()},
         "OnAfterCommand('AssemblyPlaceComponentCmd', doc)"},
        {Source::kUserInput, hostevent::kCommandFinished, {Variant::Int(2056)}, "OnCommandFinished(2056)"},
        {Source::kRepresentation,
         hostevent::kRepresentationChange,
         {Doc(), Null(), Variant::Int(kAfter), Null(), Code()},
         "OnRepresentationChange(doc, null, 4098, null, code 514)"},
        {Source::kUserInterface,
         hostevent::kEnvironmentChange,
         {Doc(), Variant::Int(0xC701), Variant::Int(kAfter), Null(), Code()},
         "OnEnvironmentChange(doc, 50945, 4098, null, code 514)"},
        {Source::kAssembly,
         hostevent::kNewOccurrence,
         {Doc(), Doc(), Variant::Int(4099), Null(), Code()},
         "OnNewOccurrence(doc, doc, 4099, null, code 514)"},
        {Source::kAssembly,
         hostevent::kAssemblyChange,
         {Doc(), i4, Variant::Int(kAfter), Null(), Code()},
         "OnAssemblyChange(doc, 7, 4098, null, code 514)"},
        {Source::kSelect,
         hostevent::kPreSelect,
         {Doc(), Flag(), Null(), i4, Null(), Null(), Null()},
         "OnPreSelect(doc, flag false, null, 7, null, null, null)"},
        {Source::kSelect,
         hostevent::kSelect,
         {Doc(), i4, Null(), Null(), Null()},
         "OnSelect(doc, 7, null, null, null)"},
        {Source::kInteraction, hostevent::kInteractionEnd, {}, "OnInteractionEnd()"},
    };
  };
  // The argument lists refer to the fixture's by-reference storage, which
  // each case starts afresh: code 514, no name, flag false.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.received);
    g_calls.clear();
    code_ = kNotHandled;
    // Frees what the previous case's handler allocated, before the pointer to it is dropped.
    SysFreeString(name_);
    name_ = nullptr;
    flag_ = VARIANT_FALSE;
    // The expected write-back is derived from the row's own argument types. For PreSelect only
    // passesFlag is set: code_ must stay 514, name_ stay null and flag_ become VARIANT_TRUE.
    bool passesCode = false, passesName = false, passesFlag = false;
    for (const Variant& argument : c.arguments) {
      passesCode |= argument.Type() == (VT_BYREF | VT_I4);
      passesName |= argument.Type() == (VT_BYREF | VT_BSTR);
      passesFlag |= argument.Type() == (VT_BYREF | VT_BOOL);
    }
    const std::vector<HRESULT> answers =
        sim::host::FireHostEvent(EventsOf(c.source), InterfaceOf(c.source), c.id, c.arguments);
    EXPECT_EQ(answers, std::vector<HRESULT>{S_OK});
    // S_OK alone proves little, since an event that the sink ignores is answered S_OK too. The
    // recorded call is the evidence, and it must be the only one, so an event that also reached
    // another recording sink would fail.
    EXPECT_EQ(g_calls, std::vector<std::string>{c.received});
    // What the handler wrote through its references is what the host reads.
    EXPECT_EQ(code_, passesCode ? kHandled : kNotHandled);
    // Narrow turns a null name_ into an empty text, so a row without a name needs no separate
    // check.
    EXPECT_EQ(Received::Narrow(name_), passesName ? "chosen" : "");
    EXPECT_EQ(flag_, passesFlag ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

TEST_F(EventSinksTest, EventsOutsideTheMapAndEventsWithoutDescriptionDoNothing) {
  // The host describes this event, but the application sink does not serve it.
  EXPECT_EQ(Fire(Source::kApplication, 0x3000616, {Doc(), Variant::Int(kBefore), Null(), Code()}),
            std::vector<HRESULT>{S_OK});
  {
    // While this object lives, the sinks cannot look up an event's argument types, so even mapped
    // events stop before their handlers. The block limits this to the three events below.
    sim::host::HostTypeLibraryWithdrawal withdrawn;
    EXPECT_EQ(Fire(Source::kApplication, hostevent::kSaveDocument, {Doc(), Variant::Int(kBefore), Null(), Code()}),
              std::vector<HRESULT>{S_OK});
    // The recording sink does not override this handler, which answers E_NOTIMPL when the
    // description is available, as UnservedEventsTest checks. S_OK here therefore means that the
    // handler was not reached.
    EXPECT_EQ(Fire(Source::kUserInput, hostevent::kUserInput2205,
                   {Variant::Int(1), Variant::Int(2), Variant::Int(3), Null(), Code()}),
              std::vector<HRESULT>{S_OK});
    // An event without arguments depends on its description as well: the handler is not called
    // although there is nothing to convert.
    EXPECT_EQ(Fire(Source::kInteraction, hostevent::kInteractionEnd, {}), std::vector<HRESULT>{S_OK});
  }
  // Nothing in this test clears g_calls after SetUp, so the empty list covers all four events
  // above.
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(code_, kNotHandled);
}

// Replaces the base SetUp without calling it, so neither the recording sinks nor a document exist.
// The inherited TearDown still works, because it unadvises whatever is in sinks_.
class UnservedEventsTest : public EventSinksTest {
 protected:
  // The add-in's own sinks in place of the recording ones.
  void SetUp() override {
    sim::host::ResetEscapedExceptionsForTesting();
    sinks_.push_back(AdvisedSink::Make<CZELDApplicationEvents>(SourceOf(Source::kApplication)));
    sinks_.push_back(AdvisedSink::Make<CZELDFileUIEvents>(SourceOf(Source::kFileUI)));
    sinks_.push_back(AdvisedSink::Make<CZELDUserInputEvents>(SourceOf(Source::kUserInput)));
    sinks_.push_back(AdvisedSink::Make<CZELDSelectEvents>(SourceOf(Source::kSelect)));
    sinks_.push_back(AdvisedSink::Make<CZELDInteractionEvents>(SourceOf(Source::kInteraction)));
  }
};

TEST_F(UnservedEventsTest, AnswerNotImplementedOrAMissingPointerAndWriteNothing) {
  const Variant i4 = Variant::Int(1);
  // By-reference variants of the right type that hold a null pointer, so a handler receives null
  // where it would otherwise find code_ or name_.
  const Variant noCode = Variant::IntRef(nullptr);
  const Variant noName = Variant::StringRef(nullptr);
  struct Case {
    const char* name;
    Source source;
    DISPID id;
    std::vector<Variant> arguments;
    HRESULT expected;
  };
  // A missing pointer takes precedence over E_NOTIMPL: event 615 gives E_NOTIMPL with Code() and
  // E_POINTER with noCode. For B802 one missing pointer is enough, whether it is the name or the
  // code.
  const std::vector<Case> cases = {
      {"615 with a handling code", Source::kApplication, hostevent::kEvent615, {Null(), i4, Null(), Code()}, E_NOTIMPL},
      {"615 without", Source::kApplication, hostevent::kEvent615, {Null(), i4, Null(), noCode}, E_POINTER},
      {"61A with a handling code", Source::kApplication, hostevent::kEvent61A, {i4, Null(), Code()}, E_NOTIMPL},
      {"61A without", Source::kApplication, hostevent::kEvent61A, {i4, Null(), noCode}, E_POINTER},
      {"61C with a handling code",
       Source::kApplication,
       hostevent::kEvent61C,
       {Variant::Bool(false), Null(), Variant::String(L""), i4, Null(), Code()},
       E_NOTIMPL},
      {"61C without",
       Source::kApplication,
       hostevent::kEvent61C,
       {Variant::Bool(false), Null(), Variant::String(L""), i4, Null(), noCode},
       E_POINTER},
      {"B802 with name and code", Source::kFileUI, hostevent::kEventB802, {i4, i4, Name(), Null(), Code()}, E_NOTIMPL},
      {"B802 without code", Source::kFileUI, hostevent::kEventB802, {i4, i4, Name(), Null(), noCode}, E_POINTER},
      {"B802 without name", Source::kFileUI, hostevent::kEventB802, {i4, i4, noName, Null(), Code()}, E_POINTER},
      {"user input 2205", Source::kUserInput, hostevent::kUserInput2205, {i4, i4, i4, Null(), Code()}, E_NOTIMPL},
      {"user input 2202", Source::kUserInput, hostevent::kUserInput2202, {Variant::String(L"x"), Null()}, E_NOTIMPL},
      {"select 2", Source::kSelect, hostevent::kSelect2, {Null(), Null(), Null(), Null()}, E_NOTIMPL},
      {"select 3", Source::kSelect, hostevent::kSelect3, {Null(), Null(), Null()}, E_NOTIMPL},
      {"select 5", Source::kSelect, hostevent::kSelect5, {Null(), i4, Null(), Null(), Null()}, E_NOTIMPL},
      {"interaction 1", Source::kInteraction, hostevent::kInteraction1, {}, E_NOTIMPL},
      {"interaction 3", Source::kInteraction, hostevent::kInteraction3, {}, E_NOTIMPL},
      {"interaction 4", Source::kInteraction, hostevent::kInteraction4, {}, E_NOTIMPL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    code_ = kNotHandled;
    EXPECT_EQ(sim::host::FireHostEvent(EventsOf(c.source), InterfaceOf(c.source), c.id, c.arguments),
              std::vector<HRESULT>{c.expected});
    // Unlike the recording sinks, these handlers must leave the host's variables as they were,
    // whichever of the two errors they answer.
    EXPECT_EQ(code_, kNotHandled);
    EXPECT_EQ(name_, nullptr);
  }
}

TEST_F(UnservedEventsTest, TheUnservedUserInputEventsReadNoArgument) {
  // Fired past the host's checks with arguments that could not be read as
  // the library describes them.
  for (DISPID id : {hostevent::kUserInput2205, hostevent::kUserInput2202}) {
    // The list is empty although the table above passes five arguments to 2205 and two to 2202, so
    // the answer cannot depend on them.
    EXPECT_EQ(EventsOf(Source::kUserInput).Fire(id, {}), std::vector<HRESULT>{E_NOTIMPL});
  }
}

// GetDocumentType is static and gets the document as its argument, so the test needs a host but
// neither a sink nor a server.
TEST(ApplicationEventsTest, DocumentTypeIsThePropertyOrZero) {
  sim::host::Corvael host;
  // One expected value for each document type, consecutive from 12290. None of them is 0, which
  // leaves 0 free to mean that no type could be read.
  const struct {
    sim::host::DocumentType type;
    LONG expected;
  } cases[] = {
      {sim::host::DocumentType::kPart, 12290},
      {sim::host::DocumentType::kAssembly, 12291},
      {sim::host::DocumentType::kDrawing, 12292},
      {sim::host::DocumentType::kPresentation, 12293},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CZELDApplicationEvents::GetDocumentType(host.User().NewDocument(c.type)), c.expected);
  }
  sim::host::Document* unreadable = host.User().NewDocument(sim::host::DocumentType::kPart);
  // Makes the property fail on each read and not just on the next one, so a repeated attempt could
  // not succeed either.
  unreadable->FailAlways(sim::host::ids::kDocumentType, E_FAIL);
  EXPECT_EQ(CZELDApplicationEvents::GetDocumentType(unreadable), 0);
  // Null gives the same 0 as a failed read, so a caller cannot tell the two apart.
  EXPECT_EQ(CZELDApplicationEvents::GetDocumentType(nullptr), 0);
}

// The functions tested are static and take no server, so their result depends on the server that
// exists at the time. The fixture therefore creates none by itself, and its destructor removes the
// one that a test made.
class CommandNameTest : public ::testing::Test {
 protected:
  CommandNameTest() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~CommandNameTest() override {
    // The order follows the dependencies: the sinks are unadvised while host_ is alive, then the
    // server goes, then the core, then COM. The check covers a test that ended before it had a
    // server.
    if (server_) IGNORE_RESULT(server_->Deactivate());
    server_.Release();
    CAddInCore::DeleteInstance();
    CoUninitialize();
  }
  void InstallSinks() {
    CComObject<CZELDAddInServer>* server = nullptr;
    ASSERT_EQ(CComObject<CZELDAddInServer>::CreateInstance(&server), S_OK);
    // Stored before the remaining assertions, which may leave this function early, so that the
    // destructor still finds the server and deactivates it.
    server_ = server;
    ASSERT_EQ(server_->Activate(host_.Site(), VARIANT_TRUE), S_OK);
    ASSERT_EQ(server_->InstallEventSinks(), S_OK);
  }

  sim::host::Corvael host_;
  CComPtr<CComObject<CZELDAddInServer>> server_;
};

// Covers two stages: no server at all, then an activated server whose sinks are not installed.
// Both give an empty name, and an empty name counts as not shrinkwrap, hence TRUE.
TEST_F(CommandNameTest, WithoutServerOrUserInputSinkThereIsNoCommand) {
  EXPECT_EQ(CZELDApplicationEvents::GetCurrentCommandName(), CString());
  EXPECT_TRUE(CZELDApplicationEvents::IsNotShrinkwrapCommand());
  CComObject<CZELDAddInServer>* server = nullptr;
  ASSERT_EQ(CComObject<CZELDAddInServer>::CreateInstance(&server), S_OK);
  server_ = server;
  // Activation alone does not install the sinks. Without InstallEventSinks the server has no
  // user-input sink from which a command could be read.
  ASSERT_EQ(server_->Activate(host_.Site(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(CZELDApplicationEvents::GetCurrentCommandName(), CString());
  EXPECT_TRUE(CZELDApplicationEvents::IsNotShrinkwrapCommand());
}

TEST_F(CommandNameTest, TheCommandIsTheUserInputSinksAndOnlyShrinkwrapCounts) {
  InstallSinks();
  // Borrowed from the server, which gives up the sink in Deactivate; the pointer must not be used
  // after that.
  CZELDUserInputEvents* userInput = server_->GetUserInputEvents();
  ASSERT_NE(userInput, nullptr);
  // The comparison ignores case but covers the whole name: the lower-case spelling still counts as
  // shrinkwrap, while the trailing 2 makes it a different command.
  const struct {
    const wchar_t* command;
    BOOL notShrinkwrap;
  } cases[] = {
      {L"AssemblyCreateShrinkwrapCmd", FALSE},
      {L"assemblycreateshrinkwrapcmd", FALSE},
      {L"AssemblyCreateShrinkwrapCmd2", TRUE},
      {L"", TRUE},
  };
  for (const auto& c : cases) {
    // Sets the sink's field directly in place of firing a command event. The static functions have
    // to read it on each call, since it changes from row to row under the same server.
    userInput->m_strCurrentCommand = c.command;
    EXPECT_EQ(CZELDApplicationEvents::GetCurrentCommandName(), CString(c.command));
    EXPECT_EQ(CZELDApplicationEvents::IsNotShrinkwrapCommand(), c.notShrinkwrap);
  }
}

}  // namespace
