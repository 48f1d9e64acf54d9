// The surroundings of the add-in's own dialogs in a unit test: a PDM client
// (on the test's thread) that answers the message texts the test gives, the
// log handler started so that its caption is known, and a scripted user.
// Every singleton that a dialog brings to life goes again after the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "pdm/KestranaApplication.h"
#include "sim/host/dialog_script.h"
#include "pdm_test_support.h"

namespace dialogtest {

// The caption that the log handler builds from the product word and CRVT108.
inline constexpr wchar_t kCaption[] = L"Velstrom Kestrana";

class AddInDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMsgHandler::DeleteInstanceForTesting();
    pdm_.answers[L"Utex CRVT108"].text = L"Kestrana";
    pdm_.answers[L"Prep $(WSPATH:|+)"].text = (pdmtest::Workspace() / "").wstring();
    ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&pdm_)), S_OK);
    CMsgHandler::TheMsgHandler()->Init(nullptr);
  }

  void TearDown() override {
    theKestranaApp.ReleaseCallback();
    CSettings::DeleteInstanceForTesting();
    CMsgHandler::DeleteInstanceForTesting();
    CAddInCore::DeleteInstance();
  }

  // The PDM's text of a message number.
  void GiveText(UINT number, const wchar_t* text) { pdm_.answers[L"Utex crvt" + std::to_wstring(number)].text = text; }

  // The PDM's answer to one request ("Utex <id>", "Prep <expression>" ...).
  void GiveAnswer(const std::wstring& request, const wchar_t* text) { pdm_.answers[request].text = text; }

  // What the one dialog that the user saw showed before the action `step`.
  static sim::host::DialogView Seen(const sim::host::DialogScript& user, std::size_t step = 0) {
    const auto shown = user.Shown();
    if (shown.size() != 1 || shown[0].views.size() <= step) {
      ADD_FAILURE() << shown.size() << " dialogs shown, no view " << step;
      return {};
    }
    EXPECT_TRUE(shown[0].refusals.empty());
    return shown[0].views[step];
  }

  // The control as the view shows it; a failure when it has none.
  static sim::host::ShownControl ControlIn(const sim::host::DialogView& view, int id) {
    const sim::host::ShownControl* control = view.Find(id);
    if (!control) {
      ADD_FAILURE() << "no control " << id;
      return {};
    }
    return *control;
  }

  // The requests that reached the PDM client so far.
  const std::vector<std::wstring>& PdmRequests() const { return pdm_.requests; }

 private:
  pdmtest::FakeCallback pdm_;
};

}  // namespace dialogtest
