#include "runner/ButtonSteps.h"

#include <vector>

#include "sim/host/addin_boundary.h"
#include "sim/host/hresult_text.h"

namespace runner {
namespace {

// A label broken into lines stays on one output line.
std::wstring Quoted(const std::wstring& text) {
  std::wstring quoted = L"\"";
  for (const wchar_t c : text) {
    if (c == L'\n') {
      quoted += L"\\n";
    } else {
      quoted += c;
    }
  }
  return quoted + L"\"";
}

std::wstring ActionText(const sim::host::DialogAction& action) {
  switch (action.kind) {
    case sim::host::DialogAction::Kind::kClick:
      return L"clicked " + std::to_wstring(action.controlId);
    case sim::host::DialogAction::Kind::kEscape:
      return L"Esc";
    case sim::host::DialogAction::Kind::kEnter:
      return L"Enter";
    case sim::host::DialogAction::Kind::kCloseBox:
      return L"closed";
    case sim::host::DialogAction::Kind::kType:
      return L"typed into " + std::to_wstring(action.controlId);
    case sim::host::DialogAction::Kind::kChoose:
      return L"chose in " + std::to_wstring(action.controlId);
  }
  return L"?";
}

}  // namespace

HRESULT ClickButton(sim::host::Corvael& host, const std::wstring& internalName, std::wostream& out) {
  sim::host::ButtonDefinition* button = host.App().Definitions().FindButton(internalName);
  if (button == nullptr) {
    out << L"  Corvael has no button " << internalName << L"\n";
    return E_INVALIDARG;
  }
  std::vector<HRESULT> results;
  const HRESULT guarded = sim::host::CallIntoAddIn(L"button " + internalName, [&]() -> HRESULT {
    results = button->Click();
    return S_OK;
  });
  if (FAILED(guarded)) return guarded;
  if (results.empty()) out << L"  Corvael: click " << internalName << L": no sink advised\n";
  for (const HRESULT hr : results) {
    out << L"  Corvael: click " << internalName << L" -> " << sim::host::HResultText(hr) << L"\n";
  }
  return results.empty() ? S_FALSE : results.front();
}

HRESULT PrintButtons(sim::host::Corvael& host, std::wostream& out) {
  const std::vector<sim::host::ButtonDefinition*> buttons = host.App().Definitions().Buttons();
  out << L"  " << buttons.size() << L" buttons\n";
  for (sim::host::ButtonDefinition* button : buttons) {
    const std::size_t sinks = button->SinkCount();
    out << L"  " << button->InternalName() << L": " << Quoted(button->DisplayName()) << L", tooltip "
        << Quoted(button->Tooltip()) << (button->Enabled() ? L", enabled" : L", disabled") << L", " << sinks
        << (sinks == 1 ? L" sink" : L" sinks") << L"\n";
  }
  return S_OK;
}

void PrintDialog(const sim::host::ScriptedDialog& dialog, std::wostream& out) {
  if (dialog.views.empty()) return;
  const sim::host::DialogView& view = dialog.views.front();
  out << L"  dialog " << view.templateId << L" " << Quoted(view.caption);
  for (const sim::host::ShownControl& control : view.controls) {
    if (control.visible) out << L", " << control.id << L" " << Quoted(control.text);
  }
  std::wstring actions;
  for (const sim::host::DialogAction& action : dialog.actions) {
    actions += (actions.empty() ? L"" : L", ") + ActionText(action);
  }
  out << L"; the designer: " << (actions.empty() ? L"nothing" : actions) << L"\n";
}

}  // namespace runner
