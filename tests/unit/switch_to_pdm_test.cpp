// The switch to the PDM client with the active document, over the client's
// DDE service: the command that arrives, the question before it, the silent
// switch's log line and background flag.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <string>
#include <utility>
#include <vector>

#include "core/base/SharedFlags.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/Settings.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/dde_service.h"
#include "sim/pdm/kestrana_client.h"
#include "simulated_pdm.h"

namespace {

// The four crvt entries are the messages that SetUp loads by number, 230, 231, 541 and 542. The
// ETYPE of document 1001 returns in the command expected once that key is cached.
constexpr wchar_t kFixture[] =
    LR"(
[document 1001]
ETYPE = ZEL.DOC.ENG.GEN.CAB

[texts]
crvt230 = Velstrom PDM
crvt541 = Switch to the PDM client?
crvt231 = The document is shown there.
crvt542 = Continue?
)";

std::wstring FromUtf16Bytes(const std::vector<BYTE>& bytes) {
  std::wstring text;
  // The low byte comes first, so 41 00 becomes L'A'. The bound i + 1 < size leaves out an odd last
  // byte instead of reading past the end.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text += static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
  // Only one terminating null is taken off; a second one would stay in the text and make the
  // comparison fail.
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

class SwitchToPdmTest : public pdmtest::ActivatedServerTest {
 protected:
  void SetUp() override {
    // A fatal assertion inside StartServer leaves only that function; this wrapper makes SetUp
    // return as well, before the steps below use a server that did not start.
    ASSERT_NO_FATAL_FAILURE(StartServer(kFixture));
    // The caption and the three parts of the question, from their messages.
    for (const auto& [slot, message] : {std::pair{3, 230}, std::pair{4, 231}, std::pair{6, 541}, std::pair{7, 542}})
      CAddInCore::GetInstance()->LoadStringSlot(slot, message);
    document_ = host_.User().NewDocument(sim::host::DocumentType::kPart);
    document_->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(L"C:\\Work\\Bracket.crvprt"));
    host_.App().SetActiveDocument(document_);
    // The flag is a global and outlives the fixture, so it is cleared here and again in TearDown.
    g_bSwitchedToPDMWithQuestion = 0;
    // A skip in SetUp keeps the test body from running, but GoogleTest still calls TearDown, so
    // Stop is also reached when Start returned false.
    if (!service_.Start()) GTEST_SKIP() << "no simulated DDE service in this build";
  }
  void TearDown() override {
    service_.Stop();
    g_bSwitchedToPDMWithQuestion = 0;
    StopServer();
  }

  std::vector<std::wstring> Commands() {
    std::vector<std::wstring> commands;
    for (const std::vector<BYTE>& bytes : service_.Received()) commands.push_back(FromUtf16Bytes(bytes));
    return commands;
  }

  sim::pdm::DdeService service_;
  sim::host::Document* document_ = nullptr;
};

TEST_F(SwitchToPdmTest, ASilentSwitchNamesTheDocumentByItsPathWithoutACachedKey) {
  CAddInCore::GetInstance()->SwitchToPDM(0, 0);
  // Without a cached key the command names the general ZEL.DOC.ENG section and leaves the client
  // to find the key from the path.
  EXPECT_EQ(Commands(),
            std::vector<std::wstring>{L"___ForRela(db=#(INI:ZEL.DOC.ENG:BaseFolder) "
                                      L"ZELKEY=@(ZELKEYfromPath \"C:\\Work\\Bracket.crvprt\") EditDocFile)"});
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_EQ(CSettings::GetInstance()->m_bBackgroundSwitch, 0u);
  EXPECT_EQ(g_bSwitchedToPDMWithQuestion, 0);
  bool logged = false;
  // The message is searched for within each line, so other text around it does not matter, but its
  // spelling must match the logged text letter for letter.
  for (const std::wstring& line : log_.Read())
    logged = logged || line.find(L"connect to kestrana in backgroud:'C:\\Work\\Bracket.crvprt'") != std::wstring::npos;
  EXPECT_TRUE(logged);
}

TEST_F(SwitchToPdmTest, TheQuestionDecidesAndACachedKeyNamesItsEntityType) {
  CAddInCore::GetInstance()->SetKeyForDocument(document_, L"1001");
  boxes_.QueueAnswer(IDNO);
  CAddInCore::GetInstance()->SwitchToPDM(1, 0);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(g_bSwitchedToPDMWithQuestion, 0);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  // The text is put together as message 541, a line break, 231, an empty line and 542; the caption
  // is 230.
  EXPECT_EQ(boxes_.Shown()[0].text, L"Switch to the PDM client?\nThe document is shown there.\n\nContinue?");
  EXPECT_EQ(boxes_.Shown()[0].caption, L"Velstrom PDM");
  // The mask keeps the button and icon bits: MB_YESNO 0x04 and MB_ICONQUESTION 0x20 give 0x24.
  // Style bits above the low byte are not compared.
  EXPECT_EQ(boxes_.Shown()[0].style & 0xFFu, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  boxes_.QueueAnswer(IDYES);
  CAddInCore::GetInstance()->SwitchToPDM(1, 0);
  // The list holds a single command because the refused switch above sent none.
  EXPECT_EQ(Commands(),
            std::vector<std::wstring>{L"___ForRela(db=#(INI:ZEL.DOC.ENG.GEN.CAB:BaseFolder) ZELKEY=1001 EditDocFile)"});
  EXPECT_EQ(g_bSwitchedToPDMWithQuestion, 1);
}

TEST_F(SwitchToPdmTest, ACommandLongerThanTheClientReadsIsNotSent) {
  // The path has 8 + 1000 + 7 = 1015 characters, and the command adds its own text around it.
  document_->SetProperty(sim::host::ids::kFullFileName,
                         sim::host::Variant::String(L"C:\\Work\\" + std::wstring(1000, L'x') + L".crvprt"));
  CAddInCore::GetInstance()->SwitchToPDM(0, 0);
  EXPECT_TRUE(Commands().empty());
}

}  // namespace
