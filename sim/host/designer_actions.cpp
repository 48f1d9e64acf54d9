// The designer's actions inside a running interaction.
#include <string>

#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "zel/diag.h"

namespace sim::host {
namespace {

// The selection device of a click in the graphics window.
constexpr LONG kGraphicsWindowClick = 1;

Interaction* RunningInteraction(Application& application, const wchar_t* action) {
  Interaction* running = application.MadeInteractions().Running();
  if (running == nullptr) {
    zel::ReportDiagnostic((std::wstring(L"sim::host: ") + action + L" without a running interaction\n").c_str());
  }
  return running;
}

}  // namespace

void Designer::Pick(std::vector<IDispatch*> objects) {
  std::vector<Ref<IDispatch>> held(objects.begin(), objects.end());
  application_.PostDesignerAction([this, held = std::move(held)] {
    Interaction* running = RunningInteraction(application_, L"a pick");
    if (running == nullptr) return;
    std::vector<IDispatch*> picked;
    for (const Ref<IDispatch>& object : held) picked.push_back(object.get());
    SelectEvents& select = running->Select();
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
