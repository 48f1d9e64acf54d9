#include "runner/UserInterfaceSteps.h"

#include <string_view>

#include "sim/host/addin_boundary.h"
#include "sim/host/host_ids.h"

namespace runner {
namespace {

constexpr LONG kToolbarBarType = 0xA901;

bool IsHostTab(const std::wstring& internalName) { return internalName.starts_with(L"id_"); }

std::wstring Shown(bool visible) { return visible ? L"shown" : L"hidden"; }

// One line per control, a line "----" before a control that begins a
// group; a popup's controls follow it, indented.
void PrintControls(sim::host::CommandBarControls& controls, const std::wstring& indent, std::wostream& out) {
  for (std::size_t i = 0; i < controls.Count(); ++i) {
    auto* control = static_cast<sim::host::CommandBarControl*>(controls.At(i));
    if (control->BeginsGroup()) out << indent << L"----\n";
    if (sim::host::CommandBar* popup = control->Popup()) {
      out << indent << L"popup " << popup->InternalName() << L" \"" << popup->DisplayName() << L"\"\n";
      PrintControls(popup->Controls(), indent + L"  ", out);
      continue;
    }
    out << indent << control->InternalName() << L"\n";
  }
}

}  // namespace

HRESULT EnterEnvironment(sim::host::Corvael& host, const std::wstring& internalName, std::wostream& out) {
  out << L"  Corvael enters " << internalName << L"\n";
  return sim::host::CallIntoAddIn(L"environment " + internalName, [&]() -> HRESULT {
    host.App().SetActiveEnvironment(internalName);
    return S_OK;
  });
}

HRESULT PrintUserInterface(sim::host::Corvael& host, std::wostream& out) {
  sim::host::Application& app = host.App();
  for (std::size_t r = 0; r < app.Ribbons().Count(); ++r) {
    auto* ribbon = static_cast<sim::host::Ribbon*>(app.Ribbons().At(r));
    for (std::size_t t = 0; t < ribbon->Tabs().Count(); ++t) {
      auto* tab = static_cast<sim::host::RibbonTab*>(ribbon->Tabs().At(t));
      if (IsHostTab(tab->InternalName())) continue;
      out << L"  ribbon " << ribbon->InternalName() << L": tab " << tab->InternalName() << L" \"" << tab->Label()
          << L"\", " << Shown(tab->IsVisible()) << L"\n";
      for (std::size_t p = 0; p < tab->Panels().Count(); ++p) {
        auto* panel = static_cast<sim::host::RibbonPanel*>(tab->Panels().At(p));
        out << L"    panel " << panel->InternalName() << L" \"" << panel->DisplayName() << L"\", "
            << Shown(panel->IsVisible()) << L":";
        for (const sim::host::CommandControl* control : panel->Controls().Controls()) {
          out << L" ";
          if (control->IsSplit()) {
            out << L"[";
            bool first = true;
            for (const std::wstring& name : control->Names()) {
              out << (first ? L"" : L" ") << name;
              first = false;
            }
            out << L"]";
          } else {
            out << control->InternalName();
          }
        }
        out << L"\n";
      }
    }
  }
  for (std::size_t e = 0; e < app.EnvironmentList().Count(); ++e) {
    auto* environment = static_cast<sim::host::Environment*>(app.EnvironmentList().At(e));
    sim::host::CommandBarControls& controls = environment->MenuBar().Controls();
    if (controls.Count() == 0) continue;
    out << L"  menu bar of " << environment->InternalName() << L"\n";
    PrintControls(controls, L"    ", out);
  }
  for (std::size_t b = 0; b < app.Bars().Count(); ++b) {
    auto* bar = static_cast<sim::host::CommandBar*>(app.Bars().At(b));
    if (bar->BarType() != kToolbarBarType) continue;
    out << L"  toolbar " << bar->InternalName() << L" \"" << bar->DisplayName() << L"\", "
        << Shown(bar->Property(sim::host::ids::kCommandBarVisible).boolVal != VARIANT_FALSE) << L"\n";
    PrintControls(bar->Controls(), L"    ", out);
  }
  std::wstring enabled;
  for (sim::host::ButtonDefinition* button : app.Definitions().Buttons()) {
    if (button->Enabled()) enabled += L" " + button->InternalName();
  }
  out << L"  enabled:" << (enabled.empty() ? L" none" : enabled) << L"\n";
  if (sim::host::Environment* active = app.ActiveEnvironment()) {
    for (sim::host::ButtonDefinition* button : app.Definitions().Buttons()) {
      if (active->IsRemoved(button->InternalName())) {
        out << L"  not in " << active->InternalName() << L": " << button->InternalName() << L"\n";
      }
    }
  }
  return S_OK;
}

}  // namespace runner
