// Message boxes answered by script, so that no test and no runner session
// ever waits for a click. While a MessageBoxScript exists it answers every
// MessageBoxW of the process (on any thread): it records the box and returns
// the next queued answer, or the box's first button (IDOK for MB_OK, IDYES
// for MB_YESNO, ...) when the queue is empty, recorded as a default answer.
// One script at a time.
#pragma once

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace sim::host {

struct ShownMessageBox {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT style;
  int answer;
  bool scripted;  // false: the queue was empty and the first button was taken
};

class MessageBoxScript {
 public:
  MessageBoxScript();
  ~MessageBoxScript();
  MessageBoxScript(const MessageBoxScript&) = delete;
  MessageBoxScript& operator=(const MessageBoxScript&) = delete;

  // The answer (IDOK, IDCANCEL, IDYES, IDNO, ...) to the next box not yet answered.
  void QueueAnswer(int button);
  std::size_t PendingAnswers() const;
  std::vector<ShownMessageBox> Shown() const;

  // What the box's user does; called by the process's responder.
  int Respond(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);

 private:
  mutable std::mutex guard_;
  std::deque<int> answers_;
  std::vector<ShownMessageBox> shown_;
};

}  // namespace sim::host
