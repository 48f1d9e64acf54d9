// Message boxes: the process decides who answers them (a scripted user in
// tests and the runner); without one, the box is written to stderr and
// counts as not shown.

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "guard.h"
#include "text.h"
#include "zelwin/desktop.h"

namespace {

struct MessageBoxes {
  std::mutex guard;
  zelwin::MessageBoxResponder responder;
};

MessageBoxes& TheMessageBoxes() {
  static MessageBoxes& boxes = *new MessageBoxes;  // outlives every module's static destructors
  return boxes;
}

}  // namespace

namespace zelwin {

void SetMessageBoxResponder(MessageBoxResponder responder) {
  MessageBoxes& boxes = TheMessageBoxes();
  std::lock_guard<std::mutex> lock(boxes.guard);
  boxes.responder = std::move(responder);
}

void ClearMessageBoxResponder() { SetMessageBoxResponder(nullptr); }

}  // namespace zelwin

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return zelwin::detail::NoThrow<int>(0, [&] {
    const std::wstring text(zelwin::detail::ViewOrEmpty(lpText));
    const std::wstring caption = lpCaption ? std::wstring(lpCaption) : std::wstring(L"Error");
    zelwin::MessageBoxResponder responder;
    {
      MessageBoxes& boxes = TheMessageBoxes();
      std::lock_guard<std::mutex> lock(boxes.guard);
      responder = boxes.responder;
    }
    if (responder) return responder(hWnd, text, caption, uType);
    std::fprintf(stderr, "[MessageBox 0x%X] %s: %s\n", uType, zelwin::detail::ToUtf8(caption).c_str(),
                 zelwin::detail::ToUtf8(text).c_str());
    return 0;
  });
}
