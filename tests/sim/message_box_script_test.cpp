// Scripted message boxes: every box is recorded and answered at once, from
// the queue or with its first button.
#include "sim/host/message_box_script.h"

#include <gtest/gtest.h>

#include "zel/config.h"
#include "zel/result.h"

namespace sim::host {
namespace {

// Boxes get an owner window that exists: Windows refuses to show a box for
// a handle that names no window.
class MessageBoxScriptTest : public ::testing::Test {
 protected:
  MessageBoxScriptTest() {
    WNDCLASSW description{};
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"SimMessageBoxOwner";
    IGNORE_RESULT(RegisterClassW(&description));  // an earlier test may have registered it
    owner_ = CreateWindowExW(0, L"SimMessageBoxOwner", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  }
  ~MessageBoxScriptTest() override { DestroyWindow(owner_); }

  HWND owner_ = nullptr;
};

TEST_F(MessageBoxScriptTest, AnswersFromTheQueueThenWithTheFirstButton) {
  ASSERT_NE(owner_, nullptr);
  MessageBoxScript script;
  script.QueueAnswer(IDNO);
  EXPECT_EQ(IDNO, MessageBoxW(owner_, L"Save changes?", L"Velstrom", MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(0u, script.PendingAnswers());

  struct {
    UINT style;
    int firstButton;
  } const defaults[] = {{MB_OK, IDOK},
                        {MB_OKCANCEL, IDOK},
                        {MB_ABORTRETRYIGNORE, IDABORT},
                        {MB_YESNOCANCEL, IDYES},
                        {MB_YESNO | MB_DEFBUTTON2, IDYES},
                        {MB_RETRYCANCEL, IDRETRY}};
  for (const auto& box : defaults) EXPECT_EQ(box.firstButton, MessageBoxW(owner_, L"text", L"caption", box.style));

  const std::vector<ShownMessageBox> shown = script.Shown();
  ASSERT_EQ(7u, shown.size());
  EXPECT_EQ(owner_, shown[0].owner);
  EXPECT_EQ(L"Save changes?", shown[0].text);
  EXPECT_EQ(L"Velstrom", shown[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), shown[0].style);
  EXPECT_TRUE(shown[0].scripted);
  EXPECT_FALSE(shown[1].scripted);
  EXPECT_EQ(IDOK, shown[1].answer);
}

TEST_F(MessageBoxScriptTest, NoBoxReachesTheScriptAfterItIsGone) {
  if (ZEL_WINDOWS) GTEST_SKIP() << "on Windows a box without a script waits for a click";
  { MessageBoxScript script; }
  // Without a responder the system stand-in shows nothing and answers 0.
  EXPECT_EQ(0, MessageBoxW(nullptr, L"text", L"caption", MB_OKCANCEL));
}

}  // namespace
}  // namespace sim::host
