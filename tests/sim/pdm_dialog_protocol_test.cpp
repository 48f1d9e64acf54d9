// The simulated client's dialog protocols: what a set step accepts, which
// confirm fits which start, and what a dialog without a scripted answer does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/pdm/pdm_model.h"
#include "tests/sim/pdm_test_support.h"

namespace sim::pdm {
namespace {

using testing_support::InThreadClient;

constexpr wchar_t kConfirm[] = L"@(=calldbpproc(\"ConfirmNewModal\", \"NewModalFileName\", \"$(NewModalFileName)\"))";
constexpr wchar_t kConfirmAttachment[] =
    L"@(=calldbpproc(\"ConfirmNewAttachmentModal\", \"NewModalFileName\", \"$(NewModalFileName)\"))";

class PdmDialogProtocolTest : public testing::Test {
 protected:
  void SetUp() override {
    client_.Core().EditModel([](PdmModel& model) {
      model.PutDocument(L"1001").fields[L"SHORT_DESC"] = L"Bracket";
      model.Dialogs().ScriptAnswer(L"ConfirmNewModal", L"C:\\Work\\New.crvprt");
      model.Dialogs().ScriptAnswer(L"ConfirmNewAttachmentModal", L"C:\\Work\\New.xml");
    });
  }
  LONG Call(const wchar_t* command, const wchar_t* argument) { return client_.Call(command, argument).value; }
  std::vector<DialogProtocol> Protocols() { return client_.Core().ModelForTesting().Dialogs().Protocols(); }

  InThreadClient client_;
};

TEST_F(PdmDialogProtocolTest, SetStepsTakeTheThreeEntryShapesAndRefuseBrokenOnes) {
  ASSERT_EQ(Call(L"StartNewModal", L"DTY:QPT"), 0);
  struct Case {
    const wchar_t* entry;
    LONG result;
  };
  const Case cases[] = {
      {L"FILE_TYPE=QPT", 0},
      {L"\"SHORT_DESC=Plate\"", 0},
      {L"'IDENT=O''Brien 3/4\"'", 0},
      {L"Symbol:UpdatePropsInApp=TRUE", 0},
      {L"\"SHORT_DESC=Pipe 3/4\" long\"", -1},
      {L"'IDENT=O'Brien'", -1},
      {L"IDENT=O'Brien", -1},
      {L"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(L"SetNewModal", c.entry), c.result) << std::wstring(c.entry);
  EXPECT_EQ(Call(L"SetNewAttachmentModal", L"FILE_TYPE=QPT"), -1) << "the attachment verb for a document";
  EXPECT_EQ(client_.Prep(kConfirmAttachment).text, L"") << "nor the attachment confirm";
  EXPECT_EQ(client_.Prep(kConfirm).text, L"C:\\Work\\New.crvprt");

  const std::vector<DialogProtocol> protocols = Protocols();
  ASSERT_EQ(protocols.size(), 1u);
  EXPECT_EQ(protocols[0].setSteps,
            (std::vector<std::wstring>{L"FILE_TYPE=QPT", L"\"SHORT_DESC=Plate\"", L"'IDENT=O''Brien 3/4\"'",
                                       L"Symbol:UpdatePropsInApp=TRUE"}));
  const PdmModel model = client_.Core().ModelForTesting();
  const Record* created = model.FindDocumentByPath(L"c:/work/new.crvprt");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->key, protocols[0].createdKey);
  EXPECT_EQ(created->Field(L"IDENT").value_or(L""), L"O'Brien 3/4\"");
  EXPECT_EQ(model.Symbol(L"UpdatePropsInApp").value_or(L""), L"TRUE");
}

TEST_F(PdmDialogProtocolTest, ANewDocumentGetsTheNewDocumentFieldsUnlessASetStepNamesThemButACopyDoesNot) {
  client_.Core().EditModel([](PdmModel& model) {
    model.Dialogs().GiveNewDocuments(L"DynamicRights", L"R;W");
    model.Dialogs().GiveNewDocuments(L"StaticRights", L"L");
    model.Dialogs().ScriptAnswer(L"ConfirmNewModal", L"C:\\Work\\Copy.crvprt");
  });
  ASSERT_EQ(Call(L"StartNewModal", L"DTY:QPT"), 0);
  ASSERT_EQ(Call(L"SetNewModal", L"StaticRights=none"), 0);
  ASSERT_EQ(client_.Prep(kConfirm).text, L"C:\\Work\\New.crvprt");
  ASSERT_EQ(Call(L"StartCopyModal", L"1001"), 0);
  ASSERT_EQ(client_.Prep(kConfirm).text, L"C:\\Work\\Copy.crvprt");

  const PdmModel model = client_.Core().ModelForTesting();
  const Record* made = model.FindDocumentByPath(L"C:\\Work\\New.crvprt");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Field(L"DynamicRights").value_or(L"(none)"), L"R;W");
  EXPECT_EQ(made->Field(L"StaticRights").value_or(L"(none)"), L"none");
  const Record* copy = model.FindDocumentByPath(L"C:\\Work\\Copy.crvprt");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Field(L"DynamicRights"), std::nullopt) << "a copy takes its source's fields only";
  EXPECT_EQ(copy->Field(L"SHORT_DESC").value_or(L""), L"Bracket");
}

TEST_F(PdmDialogProtocolTest, NoSetStepOrConfirmWithoutAStartAndAnUnscriptedDialogIsNotShown) {
  EXPECT_EQ(Call(L"SetNewModal", L"FILE_TYPE=QPT"), -1);
  EXPECT_EQ(client_.Prep(kConfirm).text, L"");
  EXPECT_EQ(Call(L"StartCopyModal", L"4711"), -1) << "no such document";
  EXPECT_EQ(Call(L"StartNewModal", L""), -1);

  ASSERT_EQ(Call(L"StartCopyModal", L"1001"), 0);
  EXPECT_EQ(client_.Prep(kConfirm).text, L"C:\\Work\\New.crvprt");
  EXPECT_EQ(client_.Prep(L"@(=calldbpproc(\"SelectDocument\", \"'Open' QPT\", \"$(choosenDocument)\"))").text, L"");
  EXPECT_EQ(client_.Prep(L"#(call SelectItem \"'Pick'\")").text, L"");

  const std::vector<TranscriptEntry> transcript = client_.Core().Transcript();
  ASSERT_EQ(transcript.size(), 8u);
  EXPECT_EQ(transcript[1].unknownForms, std::vector<std::wstring>{kConfirm});
  EXPECT_EQ(transcript[6].unknownForms.size(), 1u);
  EXPECT_EQ(transcript[7].unknownForms.size(), 1u);
  const PdmModel model = client_.Core().ModelForTesting();
  ASSERT_EQ(model.Dialogs().Shown().size(), 1u);
  const Record* copy = model.FindRecord(Folder::kDocuments, Protocols().back().createdKey);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Field(L"COPY_OF").value_or(L""), L"1001");
  EXPECT_EQ(copy->Field(L"SHORT_DESC").value_or(L""), L"Bracket");
}

TEST_F(PdmDialogProtocolTest, TheUserUpdateNeedsAKnownDocument) {
  client_.Core().EditModel([](PdmModel& model) { model.SetSymbol(L"USERID", L"designer"); });
  EXPECT_EQ(Call(L"___ForRela", L"db=Folder_All_Document ZELKEY=1001 UpdateUserDateAndName"), 0);
  EXPECT_EQ(Call(L"___ForRela", L"db=Folder_All_Document ZELKEY= UpdateUserDateAndName"), -1);
  EXPECT_EQ(Call(L"___ForRela", L"db=Folder_All_Document ZELKEY=4711 UpdateUserDateAndName"), -1);
  const PdmModel model = client_.Core().ModelForTesting();
  EXPECT_EQ(model.FindRecord(Folder::kDocuments, L"1001")->Field(L"UPDATED_BY").value_or(L""), L"designer");
}

}  // namespace
}  // namespace sim::pdm
