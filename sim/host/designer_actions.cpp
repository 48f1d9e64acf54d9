// The designer's actions inside a running interaction.
#include <string>

#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/hresult_text.h"
#include "sim/host/name_value_map.h"
#include "zel/diag.h"

namespace sim::host {
namespace {

// The selection device of a click in the graphics window.
constexpr LONG kGraphicsWindowClick = 1;

// Gives null when nothing runs, after reporting a diagnostic in which action names what was tried.
// Callers have to test the result and give up.
Interaction* RunningInteraction(Application& application, const wchar_t* action) {
  Interaction* running = application.MadeInteractions().Running();
  if (running == nullptr) {
    zel::ReportDiagnostic((std::wstring(L"sim::host: ") + action + L" without a running interaction\n").c_str());
  }
  return running;
}

}  // namespace

void Designer::RunCommand(std::wstring_view name, const std::function<void()>& body) {
  // One journal line per event, holding the answer of each sink in turn. With no sink the line
  // reads "OnBeforeCommand(X) -> no sink".
  auto fire = [&](DISPID id, const wchar_t* event) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    const std::vector<HRESULT> answers = FireHostEvent(application_, HostEvents::kUserInput, id,
                                                       {Variant::String(name), Variant::Object(context.get())});
    std::wstring line = std::wstring(event) + L"(" + std::wstring(name) + L") ->";
    if (answers.empty()) line += L" no sink";
    for (HRESULT answer : answers) line += L" " + HResultText(answer);
    application_.Journal().Add(line);
  };
  fire(ids::kOnBeforeCommand, L"OnBeforeCommand");
  // The body runs right here, between the two events, and not as a posted action. An empty body
  // still fires both.
  if (body) body();
  fire(ids::kOnAfterCommand, L"OnAfterCommand");
}

void Designer::Pick(std::vector<IDispatch*> objects) {
  // The posted action uses these pointers after the caller may have let go of them, so it carries
  // its own references.
  std::vector<Ref<IDispatch>> held(objects.begin(), objects.end());
  application_.PostDesignerAction([this, held = std::move(held)] {
    // Looked up when the action runs, because the interaction may have ended or changed since the
    // pick was posted.
    Interaction* running = RunningInteraction(application_, L"a pick");
    if (running == nullptr) return;
    std::vector<IDispatch*> picked;
    for (const Ref<IDispatch>& object : held) picked.push_back(object.get());
    SelectEvents& select = running->Select();
    // Has to come before the event, whose first argument is this same selection. The null objects
    // that follow stand for ModelPosition, ViewPosition and View.
    select.SetSelected(picked);
    FireHostEvent(select, ids::kSelectEventsInterface, ids::kOnSelect,
                  {Variant::Object(&select.Selected()), Variant::Int(kGraphicsWindowClick), Variant::Object(nullptr),
                   Variant::Object(nullptr), Variant::Object(nullptr)});
  });
}

void Designer::EndInteraction() {
  application_.PostDesignerAction([this] {
    Interaction* running = RunningInteraction(application_, L"the end of an interaction");
    if (running == nullptr) return;
    FireHostEvent(*running, ids::kInteractionEventsInterface, ids::kOnTerminate, {});
  });
}

}  // namespace sim::host
