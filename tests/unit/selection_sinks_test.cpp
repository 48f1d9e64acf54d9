// The selection and interaction sinks on an interaction that the simulated
// Corvael's command manager made: without a callback command they keep the
// two flags that a waiting pick tests; with one they hand the served events
// to the command's hooks and leave the selection flag alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lifecycle/base/ZELDInteractionEvents.h"
#include "lifecycle/base/ZELDSelectEvents.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "ui/base/CmdBase.h"

namespace {

namespace ids = sim::host::ids;
using sim::host::Variant;

// A command that records its selection hooks and answers a chosen result;
// its pre-select hook asks the host to highlight.
class RecordingCommand : public CCmdBase {
 public:
  explicit RecordingCommand(HRESULT answer) : m_answer(answer) {}
  HRESULT Execute() override { return S_OK; }
  // The highlight request is written whatever m_answer is, so a test can check that it reaches the
  // host even when the hook fails.
  HRESULT OnPreSelect(IDispatch* entity, VARIANT_BOOL* doHighlight, IDispatch*, LONG device, IDispatch*, IDispatch*,
                      IDispatch*) override {
    m_calls.push_back("OnPreSelect(" + Name(entity) + ", " + std::to_string(device) + ")");
    if (doHighlight != nullptr) *doHighlight = VARIANT_TRUE;
    return m_answer;
  }
  HRESULT OnSelect(IDispatch* selected, LONG device, IDispatch*, IDispatch*, IDispatch*) override {
    m_calls.push_back("OnSelect(" + Name(selected) + ", " + std::to_string(device) + ")");
    return m_answer;
  }
  HRESULT OnInteractionEnd() override {
    m_calls.push_back("OnInteractionEnd()");
    return m_answer;
  }

  // Both pointers are compared by address only, and no reference is held. A test sets them before
  // it fires events; while they are null, a real object is logged as "other".
  IDispatch* m_pEntity = nullptr;
  IDispatch* m_pSelected = nullptr;
  std::vector<std::string> m_calls;

 private:
  // The null check comes first: an unset m_pEntity is null too, and in another order a null
  // argument would be logged as "entity".
  std::string Name(IDispatch* object) const {
    return object == nullptr ? "null" : object == m_pEntity ? "entity" : object == m_pSelected ? "selected" : "other";
  }
  HRESULT m_answer;
};

// A command that serves none of the hooks.
class PlainCommand : public CCmdBase {
 public:
  HRESULT Execute() override { return S_OK; }
};

// Connects one sink of each kind to a single interaction, so that a test can fire an event and
// then read both the answer and the flag.
class SelectionSinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::host::ResetEscapedExceptionsForTesting();
    interaction_ = host_.App().MadeInteractions().Create();
    entity_ = host_.User().NewDocument(sim::host::DocumentType::kPart);
    ASSERT_EQ(CComObject<CZELDSelectEvents>::CreateInstance(&select_), S_OK);
    // CreateInstance hands back an object with a reference count of zero. The smart pointer takes
    // the first reference and keeps the sink alive, while select_ stays the typed pointer for
    // calls.
    selectHeld_ = select_;
    ASSERT_EQ(CComObject<CZELDInteractionEvents>::CreateInstance(&interactionSink_), S_OK);
    interactionHeld_ = interactionSink_;
    ASSERT_EQ(select_->DispEventAdvise(SelectSource()), S_OK);
    ASSERT_EQ(interactionSink_->DispEventAdvise(InteractionSource()), S_OK);
  }
  void TearDown() override {
    // The sinks are disconnected here because the host and both sinks still exist; the members are
    // destroyed only after TearDown.
    EXPECT_EQ(select_->DispEventUnadvise(SelectSource()), S_OK);
    EXPECT_EQ(interactionSink_->DispEventUnadvise(InteractionSource()), S_OK);
    EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty());
  }

  IDispatch* SelectSource() { return static_cast<sim::host::DispatchObject*>(&interaction_->Select()); }
  IDispatch* InteractionSource() { return static_cast<sim::host::DispatchObject*>(interaction_); }
  // One sink is connected, so one answer is expected. No answer or several become E_UNEXPECTED, so
  // a lost or doubled connection cannot pass for the S_OK a test waits for.
  HRESULT FireSelect(DISPID id, std::initializer_list<Variant> arguments) {
    const std::vector<HRESULT> answers =
        sim::host::FireHostEvent(interaction_->Select(), ids::kSelectEventsInterface, id, arguments);
    return answers.size() == 1 ? answers[0] : E_UNEXPECTED;
  }
  HRESULT FireInteraction(DISPID id) {
    const std::vector<HRESULT> answers =
        sim::host::FireHostEvent(*interaction_, ids::kInteractionEventsInterface, id, {});
    return answers.size() == 1 ? answers[0] : E_UNEXPECTED;
  }
  // The arguments follow the parameters of OnPreSelect: entity, highlight reference, a null
  // object, device 1, three null objects. That 1 is the number in the log entry
  // "OnPreSelect(entity, 1)".
  HRESULT PreSelect() {
    return FireSelect(hostevent::kPreSelect,
                      {Variant::Object(entity_), Variant::BoolRef(&highlight_), Variant::Object(nullptr),
                       Variant::Int(1), Variant::Object(nullptr), Variant::Object(nullptr), Variant::Object(nullptr)});
  }
  // Passes the interaction's own collection, the object whose address a test stores in
  // m_pSelected, hence the log entry "OnSelect(selected, 1)".
  HRESULT Select() {
    return FireSelect(hostevent::kSelect,
                      {Variant::Object(&interaction_->Select().Selected()), Variant::Int(1), Variant::Object(nullptr),
                       Variant::Object(nullptr), Variant::Object(nullptr)});
  }
  // A test that passes a local command calls this again with null before the command goes out of
  // scope, so that neither sink keeps a pointer to a destroyed object.
  void SetCallback(CCmdBase* command) {
    select_->SetCallback(command);
    interactionSink_->SetCallback(command);
  }

  // Declared first and so destroyed last, after the smart pointers below have let go of the sinks.
  sim::host::Corvael host_;
  sim::host::Interaction* interaction_ = nullptr;
  sim::host::Document* entity_ = nullptr;
  CComObject<CZELDSelectEvents>* select_ = nullptr;
  CComPtr<IUnknown> selectHeld_;
  CComObject<CZELDInteractionEvents>* interactionSink_ = nullptr;
  CComPtr<IUnknown> interactionHeld_;
  VARIANT_BOOL highlight_ = VARIANT_FALSE;
};

TEST_F(SelectionSinksTest, StartWithBothFlagsClearAndNoCallback) {
  EXPECT_EQ(select_->m_nFlag, 0u);
  EXPECT_EQ(select_->m_pCallback, nullptr);
  EXPECT_EQ(interactionSink_->m_nFlag, 0u);
  EXPECT_EQ(interactionSink_->m_pCallback, nullptr);
  // The 7 shows that the value is stored as given and not reduced to 0 or 1.
  for (ULONG value : {1u, 7u, 0u}) {
    select_->SetDone(value);
    interactionSink_->SetDone(value);
    EXPECT_EQ(select_->m_nFlag, value);
    EXPECT_EQ(interactionSink_->m_nFlag, value);
  }
}

TEST_F(SelectionSinksTest, WithoutCallbackASelectionClearsTheFlagAndTheEndSetsTheOther) {
  // The two flags run in opposite directions: a selection takes its flag from 1 to 0, the end of
  // the interaction takes the other from 0 to 1.
  select_->SetDone(1);
  EXPECT_EQ(PreSelect(), S_OK);
  EXPECT_EQ(highlight_, VARIANT_FALSE);
  EXPECT_EQ(select_->m_nFlag, 1u);  // a pre-selection picks nothing
  EXPECT_EQ(Select(), S_OK);
  EXPECT_EQ(select_->m_nFlag, 0u);
  EXPECT_EQ(interactionSink_->m_nFlag, 0u);
  EXPECT_EQ(FireInteraction(hostevent::kInteractionEnd), S_OK);
  EXPECT_EQ(interactionSink_->m_nFlag, 1u);
}

TEST_F(SelectionSinksTest, WithCallbackTheCommandSeesTheEventsAndTheSelectionFlagStays) {
  // S_FALSE is a success code other than S_OK, so the round with it shows that the hook's exact
  // answer is passed on, not just success or failure.
  const HRESULT answers[] = {S_OK, S_FALSE, E_FAIL};
  for (HRESULT answer : answers) {
    SCOPED_TRACE(testing::Message() << "hook answers " << answer);
    RecordingCommand command(answer);
    command.m_pEntity = entity_;
    command.m_pSelected = &interaction_->Select().Selected();
    SetCallback(&command);
    // The previous round left the interaction flag at 1 and the highlight at VARIANT_TRUE, so each
    // round sets its starting values again.
    select_->SetDone(1);
    interactionSink_->SetDone(0);
    highlight_ = VARIANT_FALSE;

    EXPECT_EQ(PreSelect(), answer);
    EXPECT_EQ(highlight_, VARIANT_TRUE);  // written through to the host
    EXPECT_EQ(Select(), answer);
    EXPECT_EQ(select_->m_nFlag, 1u);
    // The interaction has ended even when the command's hook fails.
    EXPECT_EQ(FireInteraction(hostevent::kInteractionEnd), answer);
    EXPECT_EQ(interactionSink_->m_nFlag, 1u);
    EXPECT_EQ(command.m_calls,
              (std::vector<std::string>{"OnPreSelect(entity, 1)", "OnSelect(selected, 1)", "OnInteractionEnd()"}));
    SetCallback(nullptr);
  }
}

TEST_F(SelectionSinksTest, ACommandWithoutHooksAnswersNotImplemented) {
  PlainCommand command;
  SetCallback(&command);
  select_->SetDone(1);
  // PlainCommand overrides only Execute, so these answers come from the hooks it inherits from
  // CCmdBase.
  EXPECT_EQ(PreSelect(), E_NOTIMPL);
  EXPECT_EQ(Select(), E_NOTIMPL);
  EXPECT_EQ(select_->m_nFlag, 1u);
  EXPECT_EQ(FireInteraction(hostevent::kInteractionEnd), E_NOTIMPL);
  EXPECT_EQ(interactionSink_->m_nFlag, 1u);
  SetCallback(nullptr);
}

TEST_F(SelectionSinksTest, UnservedEventsAnswerNotImplementedAndReachNoCommand) {
  RecordingCommand command(S_OK);
  // The casts give both elements one type, which the braced list needs for its element type to be
  // deduced.
  for (CCmdBase* callback : {static_cast<CCmdBase*>(nullptr), static_cast<CCmdBase*>(&command)}) {
    SetCallback(callback);
    select_->SetDone(1);
    interactionSink_->SetDone(0);
    const Variant none = Variant::Object(nullptr);
    EXPECT_EQ(FireSelect(hostevent::kSelect2, {Variant::Object(entity_), none, none, none}), E_NOTIMPL);
    EXPECT_EQ(FireSelect(hostevent::kSelect3, {none, none, none}), E_NOTIMPL);
    EXPECT_EQ(FireSelect(hostevent::kSelect5, {Variant::Object(entity_), Variant::Int(1), none, none, none}),
              E_NOTIMPL);
    for (DISPID id : {hostevent::kInteraction1, hostevent::kInteraction3, hostevent::kInteraction4}) {
      EXPECT_EQ(FireInteraction(id), E_NOTIMPL);
    }
    // Both flags keep their starting values in both rounds. Without a callback a served selection
    // would have cleared the first, so these events do not take that path.
    EXPECT_EQ(select_->m_nFlag, 1u);
    EXPECT_EQ(interactionSink_->m_nFlag, 0u);
  }
  EXPECT_TRUE(command.m_calls.empty());
  SetCallback(nullptr);
}

TEST_F(SelectionSinksTest, TheDesignersPickReachesTheSinkThroughTheMainWindow) {
  DISPPARAMS none{};
  ASSERT_EQ(interaction_->Invoke(ids::kInteractionStart, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                 nullptr, nullptr),
            S_OK);
  select_->SetDone(1);
  host_.User().Pick({entity_});
  EXPECT_EQ(select_->m_nFlag, 1u);  // nothing happens before the message is dispatched
  // PeekMessageW returns at once when nothing is queued, so the loop ends after the last message
  // for the main window instead of blocking. The selection event reaches the sink during this
  // dispatch.
  MSG message;
  while (PeekMessageW(&message, host_.App().MainWindow(), 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(select_->m_nFlag, 0u);
  // A wrong count must stop the test here, because the next line reads element 0.
  ASSERT_EQ(interaction_->Select().Selected().Count(), 1u);
  EXPECT_EQ(interaction_->Select().Selected().At(0), static_cast<IDispatch*>(entity_));
}

}  // namespace
