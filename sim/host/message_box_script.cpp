#include "sim/host/message_box_script.h"

#include "sim/host/message_box_hookup.h"

namespace sim::host {
namespace {

// The button that a box of this style shows first.
int FirstButton(UINT style) {
  switch (style & 0x0F) {
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDRETRY;
    default:
      return IDOK;
  }
}

}  // namespace

MessageBoxScript::MessageBoxScript() { InstallMessageBoxScript(*this); }

MessageBoxScript::~MessageBoxScript() { RemoveMessageBoxScript(); }

void MessageBoxScript::QueueAnswer(int button) {
  std::lock_guard<std::mutex> lock(guard_);
  answers_.push_back(button);
}

std::size_t MessageBoxScript::PendingAnswers() const {
  std::lock_guard<std::mutex> lock(guard_);
  return answers_.size();
}

std::vector<ShownMessageBox> MessageBoxScript::Shown() const {
  std::lock_guard<std::mutex> lock(guard_);
  return shown_;
}

int MessageBoxScript::Respond(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
  std::lock_guard<std::mutex> lock(guard_);
  const bool scripted = !answers_.empty();
  const int answer = scripted ? answers_.front() : FirstButton(style);
  if (scripted) answers_.pop_front();
  shown_.push_back(ShownMessageBox{owner, text, caption, style, answer, scripted});
  return answer;
}

}  // namespace sim::host
