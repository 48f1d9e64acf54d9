#include "sim/host/dialog_script.h"

#include <utility>

#include "sim/host/dialog_hookup.h"

namespace sim::host {
namespace {

// A dialog that takes this many actions without ending is stuck: the user
// gives up on it.
constexpr int kMostRounds = 64;

std::wstring Describe(const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::kClick:
      return L"click " + std::to_wstring(action.controlId);
    case DialogAction::Kind::kEscape:
      return L"Esc";
    case DialogAction::Kind::kEnter:
      return L"Enter";
    case DialogAction::Kind::kCloseBox:
      return L"close box";
    case DialogAction::Kind::kType:
      return L"type into " + std::to_wstring(action.controlId);
    case DialogAction::Kind::kChoose:
      return L"choose in " + std::to_wstring(action.controlId);
  }
  return L"?";
}

// Why the user cannot take the action on what the dialog shows; empty when
// they can.
std::wstring Obstacle(const DialogView& view, const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::kEscape:
    case DialogAction::Kind::kEnter:
      return {};
    case DialogAction::Kind::kCloseBox:
      if (!view.systemMenu) return L"close box: the dialog has none";
      return view.closeBoxEnabled ? std::wstring() : L"close box: grayed";
    default:
      break;
  }
  const ShownControl* control = view.Find(action.controlId);
  if (!control) return Describe(action) + L": no such control";
  if (!control->visible) return Describe(action) + L": hidden";
  if (!control->enabled) return Describe(action) + L": disabled";
  if (action.kind == DialogAction::Kind::kChoose) {
    for (const std::wstring& item : control->items) {
      if (item == action.text) return {};
    }
    return Describe(action) + L": no item \"" + action.text + L"\"";
  }
  return {};
}

void Notify(HWND dialog, int id, WORD code) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Takes the action as the user's keyboard and mouse would.
void Perform(HWND dialog, const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::kClick:
      SendMessageW(GetDlgItem(dialog, action.controlId), BM_CLICK, 0, 0);
      return;
    case DialogAction::Kind::kEscape:
      Notify(dialog, IDCANCEL, BN_CLICKED);
      return;
    case DialogAction::Kind::kEnter: {
      // As the dialog manager reads the key: the focused push button when it
      // shows the default style, else the dialog's default id, else IDOK.
      const HWND focus = GetFocus();
      if (focus && GetParent(focus) == dialog && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
        Notify(dialog, GetDlgCtrlID(focus), BN_CLICKED);
        return;
      }
      const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
      Notify(dialog, HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK, BN_CLICKED);
      return;
    }
    case DialogAction::Kind::kCloseBox:
      SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case DialogAction::Kind::kType:
      SetWindowTextW(GetDlgItem(dialog, action.controlId), action.text.c_str());
      return;
    case DialogAction::Kind::kChoose: {
      const HWND combo = GetDlgItem(dialog, action.controlId);
      const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(action.text.c_str()));
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      Notify(dialog, action.controlId, CBN_SELCHANGE);  // a user's choice is told, CB_SETCURSEL is not
      return;
    }
  }
}

}  // namespace

DialogScript::DialogScript() { InstallDialogScript(*this); }

DialogScript::~DialogScript() { RemoveDialogScript(); }

void DialogScript::QueueAnswer(std::vector<DialogAction> actions) {
  std::lock_guard<std::mutex> lock(guard_);
  answers_.push_back(std::move(actions));
}

std::size_t DialogScript::PendingAnswers() const {
  std::lock_guard<std::mutex> lock(guard_);
  return answers_.size();
}

std::vector<ScriptedDialog> DialogScript::Shown() const {
  std::lock_guard<std::mutex> lock(guard_);
  return shown_;
}

void DialogScript::Forget(HWND dialog) {
  std::lock_guard<std::mutex> lock(guard_);
  open_.erase(dialog);
}

DialogScript::Open& DialogScript::OpenLocked(HWND dialog) {
  // The Linux stand-in never hands out a closed dialog's handle again, so a
  // handle whose window is gone is forgotten here; Windows tells Forget.
  std::erase_if(open_, [](const auto& entry) { return !IsWindow(entry.first); });
  const auto found = open_.find(dialog);
  if (found != open_.end()) return found->second;
  Open opened{shown_.size(), {}, 0};
  const bool scripted = !answers_.empty();
  if (scripted) {
    opened.remaining.assign(answers_.front().begin(), answers_.front().end());
    answers_.pop_front();
  }
  shown_.push_back(ScriptedDialog{{}, {}, {}, scripted});
  return open_.emplace(dialog, std::move(opened)).first->second;
}

void DialogScript::Respond(HWND dialog) {
  // Read before taking the lock: reading sends messages to the controls.
  DialogView view = ReadDialog(dialog);
  DialogAction action = DialogAction::Escape();
  bool act = true;
  bool giveUp = false;
  {
    std::lock_guard<std::mutex> lock(guard_);
    Open& open = OpenLocked(dialog);
    ScriptedDialog& record = shown_[open.record];
    if (++open.rounds > kMostRounds) {
      record.refusals.push_back(L"the dialog would not end");
      act = false;
      giveUp = true;
    } else if (!open.remaining.empty()) {
      action = open.remaining.front();
      open.remaining.pop_front();
    }
    const std::wstring obstacle = act ? Obstacle(view, action) : std::wstring();
    if (!obstacle.empty()) {
      record.refusals.push_back(obstacle);
      act = false;
    }
    if (act) {
      record.views.push_back(std::move(view));
      record.actions.push_back(action);
    }
  }
  if (act) Perform(dialog, action);
  if (giveUp) EndDialog(dialog, -1);
}

}  // namespace sim::host
