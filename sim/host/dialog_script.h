// Modal dialogs answered by script, so that no test and no runner session
// waits for a user. While a DialogScript exists it answers every modal
// dialog of the process (its hookup sees them on the thread that installed
// it on Windows, on any thread on Linux): each dialog takes the next queued
// answer, a list of actions that the user takes one after the other, each
// once the dialog waits again; when they run out (or none was queued) the
// user presses Esc. What each dialog showed before each action is recorded.
// One script at a time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/host/dialog_view.h"

namespace sim::host {

// One thing the user does to a dialog.
struct DialogAction {
  enum class Kind { kClick, kEscape, kEnter, kCloseBox, kType, kChoose };
  Kind kind;
  int controlId = 0;
  std::wstring text;  // kType: the text typed; kChoose: the item chosen

  static DialogAction Click(int controlId) { return {Kind::kClick, controlId, {}}; }
  static DialogAction Escape() { return {Kind::kEscape, 0, {}}; }
  // The Enter key: the focused push button in the default style, else the
  // dialog's default id (IDOK unless the dialog set another).
  static DialogAction Enter() { return {Kind::kEnter, 0, {}}; }
  static DialogAction CloseBox() { return {Kind::kCloseBox, 0, {}}; }
  static DialogAction Type(int controlId, std::wstring text) { return {Kind::kType, controlId, std::move(text)}; }
  static DialogAction Choose(int controlId, std::wstring item) { return {Kind::kChoose, controlId, std::move(item)}; }

  bool operator==(const DialogAction&) const = default;
};

struct ScriptedDialog {
  // views[i] is what the dialog showed when actions[i] was taken; views[0]
  // is what it showed first.
  std::vector<DialogView> views;
  std::vector<DialogAction> actions;
  // Actions that the user could not take: a hidden, disabled or missing
  // control, a grayed close box, a dialog that would not end. Each is
  // skipped; a test expects this list to be empty.
  std::vector<std::wstring> refusals;
  bool scripted;  // false: no answer was queued for it
};

class DialogScript {
 public:
  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  // The actions for the next dialog that has not been shown yet.
  void QueueAnswer(std::vector<DialogAction> actions);
  std::size_t PendingAnswers() const;
  std::vector<ScriptedDialog> Shown() const;

  // The user's next action on a waiting dialog; called by the hookup.
  void Respond(HWND dialog);
  // The dialog's window is gone (its handle may come back for another).
  void Forget(HWND dialog);

 private:
  struct Open {
    std::size_t record;
    std::deque<DialogAction> remaining;
    int rounds = 0;
  };

  // The dialog's record, opened at its first call. Requires the lock.
  Open& OpenLocked(HWND dialog);

  mutable std::mutex guard_;
  std::deque<std::vector<DialogAction>> answers_;
  std::vector<ScriptedDialog> shown_;
  std::map<HWND, Open> open_;
};

}  // namespace sim::host
