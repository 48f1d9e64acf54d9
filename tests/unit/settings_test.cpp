// The settings object against the simulated Kestrana client: the order in
// which its constructor reads the PDM configuration, the deferred read when
// it is first used before a callback is held, and the setters' write-back.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <string>
#include <vector>

#include "core/kernel/Settings.h"
#include "pdm/KestranaApplication.h"
#include "sim/pdm/kestrana_client.h"
#include "simulated_pdm.h"

namespace {

using Lines = std::vector<std::wstring>;

// Each of the nine values leads to a setting that differs from its entry in kDefaults, so a value
// that was not read shows up in a comparison.
constexpr wchar_t kConfigured[] =
    L"[symbols]\nJobServerRunning = 1\n"
    L"[configuration QAM]\nShowLODDialog = 0\n"
    L"[configuration CRV_COMMON]\nMsgForReservation = 3\nRespondMsgForReservation = 0\n"
    L"PromptPropUpdateMode = 2\nRespondPromptPropUpdate = 0\n"
    L"[attributes]\nMsgForNoPermission = 0\nMsgForNoPermissionResponse = 1\n"
    L"[configuration Corvael]\nTransferComponentsMode = 2\n";

// The constructor's requests in their order, as the configuration above answers them.
const Lines kConfiguredReads = {
    L"Prep \"$(JobServerRunning:-0)\" -> \"1\"",
    L"Prep \"#(INI:QAM:ShowLODDialog)\" -> \"0\"",
    L"Prep \"#(INI:CRV_COMMON:MsgForReservation)\" -> \"3\"",
    L"Prep \"#(INI:CRV_COMMON:RespondMsgForReservation)\" -> \"0\"",
    L"Prep \"#(INI:CRV_COMMON:PromptPropUpdateMode)\" -> \"2\"",
    L"Prep \"#(INI:CRV_COMMON:RespondPromptPropUpdate)\" -> \"0\"",
    L"Prep \"#(CFGAttribute MsgForNoPermission)\" -> \"0\"",
    L"Prep \"#(CFGAttribute MsgForNoPermissionResponse)\" -> \"1\"",
    L"Prep \"#(INI:Corvael:TransferComponentsMode)\" -> \"2\"",
};

// The fields stand in the order of the constructor's requests, so a field's position is its index
// in kConfiguredReads: respondPrompt is the sixth field and belongs to request 5.
struct Snapshot {
  UINT jobServer, showLOD, msgForReservation, respondReservation, promptMode, respondPrompt, noPermission,
      noPermissionResponse, askTransfer;
  bool operator==(const Snapshot&) const = default;
};

// The values are matched to the fields by position. All the fields are UINT, so the compiler would
// not notice a swapped pair.
Snapshot Take(const CSettings& s) {
  return {
      s.m_bJobServerRunning,     s.m_bShowLODDialog,           s.m_nMsgForReservation,  s.m_bRespondMsgForReservation,
      s.m_nPromptPropUpdateMode, s.m_bRespondPromptPropUpdate, s.m_bMsgForNoPermission, s.m_bMsgForNoPermissionResponse,
      s.m_bAskTransferComponents};
}

constexpr Snapshot kDefaults = {0, 1, 1, 1, 1, 1, 1, 0, 0};
// The last value is 1 although the configuration says 2, because mode 2 is held as the flag
// m_bAskTransferComponents.
constexpr Snapshot kConfiguredValues = {1, 0, 3, 0, 2, 0, 0, 1, 1};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, which CoInitializeEx returns when COM is already initialised
    // on the thread; that result needs a matching CoUninitialize too.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(client_.StartResult(), S_OK);
    // The settings object is shared by the whole process. Deleting any earlier one makes the
    // test's first GetInstance run the constructor.
    CSettings::DeleteInstanceForTesting();
  }
  void TearDown() override {
    CSettings::DeleteInstanceForTesting();
    // The global gateway outlives the test, so its callback is released by hand, and before COM is
    // shut down on this thread.
    theKestranaApp.ReleaseCallback();
    CoUninitialize();
  }

  void Load(const wchar_t* fixture) { ASSERT_TRUE(pdmtest::LoadFixture(client_, fixture)); }
  void Connect() { ASSERT_TRUE(pdmtest::Connect(client_, theKestranaApp)); }
  testing::AssertionResult TranscriptIs(const Lines& lines) { return pdmtest::TakeTranscriptIs(client_, lines); }

  sim::pdm::KestranaClient client_;
};

TEST_F(SettingsTest, FirstUseWithACallbackReadsTheConfigurationInItsOrderOnce) {
  Load(kConfigured);
  Connect();
  CSettings* settings = CSettings::GetInstance();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Take(*settings), kConfiguredValues);
  EXPECT_TRUE(TranscriptIs(kConfiguredReads));
  EXPECT_EQ(CSettings::GetInstance(), settings);
  // The check before cleared the transcript, so an empty one here means that the second
  // GetInstance sent no request.
  EXPECT_TRUE(TranscriptIs({}));
}

TEST_F(SettingsTest, FirstUseWithoutACallbackReadsTheConfigurationAtTheFirstUseAfterOne) {
  Load(kConfigured);
  CSettings* settings = CSettings::GetInstance();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(Take(*settings), kDefaults);
  // A second use without a callback still gives the defaults and leaves the read pending for the
  // first use after Connect.
  EXPECT_EQ(Take(*CSettings::GetInstance()), kDefaults);
  EXPECT_TRUE(TranscriptIs({}));
  Connect();
  EXPECT_EQ(Take(*CSettings::GetInstance()), kConfiguredValues);
  EXPECT_TRUE(TranscriptIs(kConfiguredReads));
  CSettings::GetInstance();
  EXPECT_TRUE(TranscriptIs({}));
}

TEST_F(SettingsTest, EmptyAnswersWithACallbackGiveTheDefaultsForTheWholeLoad) {
  Connect();
  EXPECT_EQ(Take(*CSettings::GetInstance()), kDefaults);
  // An empty answer still counts as an answer: all nine requests go out and the load is then
  // complete. The configuration loaded below is therefore not read.
  EXPECT_EQ(client_.Core().Transcript().size(), kConfiguredReads.size());
  client_.Core().ClearTranscript();
  Load(kConfigured);
  EXPECT_EQ(Take(*CSettings::GetInstance()), kDefaults);
  EXPECT_TRUE(TranscriptIs({}));
}

TEST_F(SettingsTest, ValueStoredByASetterBeforeTheDeferredReadIsKept) {
  Load(kConfigured);
  CSettings* settings = CSettings::GetInstance();
  settings->SetShowLODDialog(1);
  settings->SetMsgForReservation(0);
  settings->SetRespondPromptPropUpdate(1);
  settings->SetTransferComponentsMode(FALSE);  // as stored: nothing to keep
  EXPECT_TRUE(TranscriptIs({}));               // no client: the writes go nowhere
  Connect();
  // Only three fields depart from the configuration. The transfer flag stays at 1: FALSE matched
  // its default of 0, so that setter kept nothing and request 8 is still sent.
  Snapshot expected = kConfiguredValues;
  expected.showLOD = 1;
  expected.msgForReservation = 0;
  expected.respondPrompt = 1;
  EXPECT_EQ(Take(*CSettings::GetInstance()), expected);
  // Requests 1, 2 and 5 are absent, because the setters had already stored those three values.
  EXPECT_TRUE(TranscriptIs({kConfiguredReads[0], kConfiguredReads[3], kConfiguredReads[4], kConfiguredReads[6],
                            kConfiguredReads[7], kConfiguredReads[8]}));
}

TEST_F(SettingsTest, SettersWriteBackAtOnceAndTheTransferModesOnlyAChange) {
  Connect();
  CSettings* settings = CSettings::GetInstance();
  // Drops the constructor's reads from the transcript. Their empty answers left the transfer mode
  // at FALSE, the starting point for the calls below.
  client_.Core().ClearTranscript();
  // TRUE is a change and writes 2, the repeated TRUE writes nothing, and FALSE writes 1.
  // SetShowLODDialog writes on both calls and turns the 5 into 1.
  settings->SetTransferComponentsMode(TRUE);
  settings->SetTransferComponentsMode(TRUE);
  settings->SetTransferComponentsMode(FALSE);
  settings->SetShowLODDialog(5);
  settings->SetShowLODDialog(5);
  settings->SetMsgForReservation(2);
  settings->SetRespondMsgForReservation(0);
  settings->SetPromptPropUpdateMode(3);
  settings->SetRespondPromptPropUpdate(0);
  const auto write = [](const std::wstring& argument) {
    return L"Call \"___WriteConfiguration\" \"" + argument + L"\" \"\" -> 0";
  };
  EXPECT_TRUE(
      TranscriptIs({write(L"Corvael TransferComponentsMode 2"), write(L"Corvael TransferComponentsMode 1"),
                    write(L"QAM ShowLODDialog 1"), write(L"QAM ShowLODDialog 1"),
                    write(L"CRV_COMMON MsgForReservation 2"), write(L"CRV_COMMON RespondMsgForReservation 0"),
                    write(L"CRV_COMMON PromptPropUpdateMode 3"), write(L"CRV_COMMON RespondPromptPropUpdate 0")}));
  EXPECT_EQ(settings->m_bShowLODDialog, 1u);
  EXPECT_EQ(settings->m_nPromptPropUpdateMode, 3u);
  // The getters read the entry again: the copied-components mode is asked,
  // then written only when it changes.
  EXPECT_FALSE(settings->GetTransferComponentsMode());
  // The empty answer to this request means TRUE. Setting TRUE next is therefore no change, and
  // only the FALSE after it writes, with the value 1.
  EXPECT_TRUE(settings->GetTransferCopiedComponentsMode());
  settings->SetTransferCopiedComponentsMode(TRUE);
  settings->SetTransferCopiedComponentsMode(FALSE);
  EXPECT_TRUE(TranscriptIs({L"Prep \"#(INI:Corvael:TransferComponentsMode)\" -> \"1\"",
                            L"Prep \"#(INI:Corvael:TransferCopiedComponentsMode)\" -> \"\"",
                            write(L"Corvael TransferCopiedComponentsMode 1")}));
}

TEST_F(SettingsTest, MemoryOnlyOptionsStartAfreshAtEveryLoad) {
  CSettings* settings = CSettings::GetInstance();
  EXPECT_EQ(settings->m_bShowJoinpinsDialog, 1u);
  EXPECT_EQ(settings->m_bShowPreOpenDialog, 1u);
  EXPECT_EQ(settings->m_bReservationPromptArmed, 1u);
  EXPECT_EQ(settings->m_bPropUpdatePromptArmed, 1u);
  settings->SetExcelOptions(1, L"C7");
  settings->m_nToAllAnswer1 = 2;  // yes to all
  // Choosing mode 0 also forgets an earlier answer for all, so the 2 stored above drops to 0.
  settings->SetBatchAnswerMode(0);
  EXPECT_EQ(settings->m_nToAllAnswer1, 0u);
  EXPECT_EQ(settings->m_nToAllAnswer2, 0u);
  int linkMode = 0;
  CString startCell;
  settings->GetExcelOptions(linkMode, startCell);
  EXPECT_EQ(linkMode, 1);
  EXPECT_STREQ(startCell, L"C7");
  // The pointer in settings is invalid from here on, so the next line asks GetInstance for the new
  // object.
  CSettings::DeleteInstanceForTesting();  // unload and load again
  CSettings::GetInstance()->GetExcelOptions(linkMode, startCell);
  // Both variables still held 1 and "C7" before the call, so these values must come from the new
  // object.
  EXPECT_EQ(linkMode, 0);
  EXPECT_STREQ(startCell, L"A1");
}

}  // namespace
