/*
 * Drives the simulated host's buttons and dialogs for a scenario and writes the outcome as
 * indented text lines. Dialog answers are parsed into a list and queued before the click that
 * opens the dialog, because they go to the next dialog shown. The click then runs through the
 * add-in boundary and reports one result for each sink, and the recorded dialog can be printed
 * afterwards from its first view and its actions. Nothing is kept here between calls: the state
 * lives in the host and the dialog script.
 */
#include "runner/ButtonSteps.h"

#include <algorithm>
#include <vector>

#include "sim/host/addin_boundary.h"
#include "sim/host/hresult_text.h"

namespace runner {
namespace {

// A label broken into lines stays on one output line.
std::wstring Quoted(const std::wstring& text) {
  std::wstring quoted = L"\"";
  for (const wchar_t c : text) {
    // Only the line feed is rewritten. Quotes and backslashes pass through unchanged, so the
    // result is meant for reading, not for parsing back.
    if (c == L'\n') {
      quoted += L"\\n";
    } else {
      quoted += c;
    }
  }
  return quoted + L"\"";
}

// Names the action and its control, but leaves out the text typed or the item chosen.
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
  // The switch has no default label, so a compiler that checks enum switches can point out a kind
  // added later; until it gets a case, it prints as a question mark.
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
  // The sinks' results leave through the captured vector while the lambda itself returns S_OK. A
  // failure in guarded therefore comes from the boundary and not from a sink's own HRESULT.
  const HRESULT guarded = sim::host::CallIntoAddIn(L"button " + internalName, [&]() -> HRESULT {
    results = button->Click();
    return S_OK;
  });
  if (FAILED(guarded)) return guarded;
  if (results.empty()) out << L"  Corvael: click " << internalName << L": no sink advised\n";
  for (const HRESULT hr : results) {
    out << L"  Corvael: click " << internalName << L" -> " << sim::host::HResultText(hr) << L"\n";
  }
  // The first sink decides the step's result: with S_OK and then E_FAIL, both lines are printed
  // and S_OK is returned. S_FALSE tells a click that reached no sink from one that was handled.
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
  // A dialog without a recorded view prints nothing, which also keeps front() off an empty list.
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

namespace runner {
namespace {

std::wstring Trimmed(const std::wstring& text) {
  const auto first = text.find_first_not_of(L' ');
  // An empty or all-space text has to leave here, since substr would throw when given npos as its
  // start. Tabs are not trimmed.
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// One action: its word, then the control's id and the text after it.
bool ParseAction(const std::wstring& text, sim::host::DialogAction& action) {
  const std::wstring word = text.substr(0, text.find(L' '));
  if (word == L"esc") action = sim::host::DialogAction::Escape();
  if (word == L"enter") action = sim::host::DialogAction::Enter();
  if (word == L"close") action = sim::host::DialogAction::CloseBox();
  // These three words take no argument, so "esc" passes and "esc 5" is refused because the word is
  // not the whole text.
  if (word == L"esc" || word == L"enter" || word == L"close") return word == text;
  if (word != L"click" && word != L"choose" && word != L"type") return false;
  const std::wstring rest = Trimmed(text.substr(word.size()));
  const std::wstring number = rest.substr(0, rest.find(L' '));
  // Digits alone and at most six of them keep stoi from throwing: the largest id is 999999, and
  // "-5" is refused.
  if (number.empty() || number.find_first_not_of(L"0123456789") != std::wstring::npos || number.size() > 6)
    return false;
  const int id = std::stoi(number);
  // For "choose 221 Level 2" the id is 221 and the item "Level 2"; spaces inside the item are
  // kept.
  const std::wstring item = Trimmed(rest.substr(number.size()));
  if (word == L"click") {
    action = sim::host::DialogAction::Click(id);
    return item.empty();
  }
  action = word == L"choose" ? sim::host::DialogAction::Choose(id, item) : sim::host::DialogAction::Type(id, item);
  return true;
}

}  // namespace

HRESULT QueueDialogActions(sim::host::DialogScript& dialogs, const std::wstring& actions, std::wostream& out) {
  std::vector<sim::host::DialogAction> queued;
  // The bound includes size() so that the last piece is read even when it is empty. "esc; click 5"
  // has 12 characters: the first piece ends at 3, the second starts at 4 and ends at 12, and start
  // becomes 13. An empty text or a trailing semicolon gives an empty piece, which is refused.
  for (std::size_t start = 0; start <= actions.size();) {
    const std::size_t end = std::min(actions.find(L';', start), actions.size());
    const std::wstring text = Trimmed(actions.substr(start, end - start));
    sim::host::DialogAction action = sim::host::DialogAction::Escape();
    if (!ParseAction(text, action)) {
      out << L"  no such dialog action: '" << text << L"'\n";
      // Leaving before QueueAnswer means that one bad action queues none of the list.
      return E_INVALIDARG;
    }
    queued.push_back(action);
    start = end + 1;
  }
  dialogs.QueueAnswer(std::move(queued));
  return S_OK;
}

}  // namespace runner
