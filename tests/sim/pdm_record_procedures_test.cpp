// The simulated Kestrana client's record procedures: sequences are kept
// apart until their end record, and a record out of order, for a document
// it does not hold or with a malformed argument is refused without changing
// what the PDM holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/pdm/model_answers.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/record_book.h"

namespace sim::pdm {
namespace {

class RecordProcedures : public ::testing::Test {
 protected:
  void SetUp() override {
    model_.PutDocument(L"1001").fields[L"MarkupFileNum"] = L"3";
    model_.PutDocument(L"2001");
  }
  LONG Call(const wchar_t* command, const std::wstring& argument) {
    const ModelAnswer answer = AnswerFromModel(model_, {RequestKind::kCall, command, argument});
    EXPECT_TRUE(answer.unknownForms.empty()) << command << " " << argument;
    return answer.reply.value;
  }
  LONG ForRela(const std::wstring& procedure) {
    return Call(L"___ForRela", L"db=Folder_All_Document ZELKEY=1001 " + procedure);
  }
  const DocumentRecords* Records() const { return model_.Book().Find(L"1001"); }

  PdmModel model_;
};

TEST_F(RecordProcedures, StructureIsTheDocumentsOnlyOnceItsEndRecordCame) {
  EXPECT_EQ(Call(L"DocumentStructureStart", L"1001"), 0);
  EXPECT_EQ(Call(L"DocumentStructureElement", L"1001 2001 3"), 0);
  EXPECT_EQ(Records(), nullptr);
  EXPECT_EQ(Call(L"DocumentStructureEnd", L"1001 0 "), 0);
  ASSERT_NE(Records(), nullptr);
  ASSERT_TRUE(Records()->structure.has_value());
  EXPECT_EQ(Records()->structure->elements, (std::vector<StructureElement>{{L"2001", 3}}));
  EXPECT_EQ(Records()->structure->endText, L"");

  struct Refused {
    const wchar_t* command;
    const wchar_t* argument;
  };
  const Refused refused[] = {
      {L"DocumentStructureStart", L"9999"},
      {L"DocumentStructureStart", L""},
      {L"DocumentStructureElement", L"1001 2001 1"},  // no start record before it
      {L"DocumentStructureEnd", L"1001 0 "},          // no start record before it
      {L"DocumentStructureElement", L" 2001 1"},
      {L"DocumentStructureElement", L"1001 2001"},
      {L"DocumentStructureElement", L"1001 2001 x"},
      {L"DocumentStructureElement", L"1001 2001 1 1"},
      {L"DocumentStructureElement", L"1001 2001 99999999999"},
      {L"DocumentStructureEnd", L"1001"},
  };
  for (const Refused& r : refused) EXPECT_EQ(Call(r.command, r.argument), -1) << r.command << " " << r.argument;
  EXPECT_EQ(Records()->structure->elements, (std::vector<StructureElement>{{L"2001", 3}}));
}

TEST_F(RecordProcedures, BomRecordsMustComeInTheirOrder) {
  struct Step {
    const wchar_t* procedure;
    LONG result;
  };
  const Step steps[] = {
      {L"BomElementStart", -1},  // no BOM open
      {L"BomStart", 0},
      {L"BomElementInfo QTY \"1\"", -1},  // no element open
      {L"BomElementEnd 0", -1},
      {L"BomElementStart", 0},
      {L"BomElementStart", -1},  // one is open
      {L"BomElementInfo QTY \"1\"", 0},
      {L"BomElementInfo QTY 1", -1},
      {L"BomElementInfo QTY \"1\" x", -1},
      {L"BomElementInfo \"1\"", -1},
      {L"BomEnd 0", -1},  // the element is still open
      {L"BomElementEnd 2", -1},
      {L"BomElementEnd 1", 0},
      {L"BomEnd", -1},
      {L"BomEnd 1", 0},
      {L"BomEnd 1", -1},  // nothing open any more
  };
  for (const Step& step : steps) {
    EXPECT_EQ(ForRela(step.procedure), step.result) << step.procedure;
    if (std::wstring(step.procedure) == L"BomEnd 1" && step.result == 0) {
      ASSERT_NE(Records(), nullptr);
      ASSERT_TRUE(Records()->bom.has_value());
      ASSERT_EQ(Records()->bom->elements.size(), 1u);
      EXPECT_EQ(Records()->bom->elements[0].status, L"1");
      EXPECT_EQ(Records()->bom->status, L"1");
    }
  }
  EXPECT_EQ(Call(L"___ForRela", L"db=Folder_All_Document ZELKEY=9999 BomStart"), -1);
}

TEST_F(RecordProcedures, FilesAndTheMarkupCheckAreKeptWithTheDocument) {
  EXPECT_EQ(ForRela(L"NewExternBom \"C:\\Work\\KstBom.txt\" 1"), 0);
  EXPECT_EQ(ForRela(L"NewAttachmentFile \"C:\\Work\\a.pdf\" \"\" 1 0"), 0);
  EXPECT_EQ(ForRela(L"PreCheckMarkupFile 'C:\\Work\\O''Brien.dwf'"), 0);
  EXPECT_EQ(model_.Symbol(L"markupFileNum"), L"3");
  EXPECT_EQ(model_.Symbol(L"fileName"), std::nullopt);
  const wchar_t* refused[] = {
      L"NewExternBom \"C:\\Work\\KstBom.txt\"",      L"NewExternBom C:\\Work\\KstBom.txt 1",
      L"NewAttachmentFile \"C:\\Work\\a.pdf\" 1 0",  L"NewAttachmentFile \"C:\\Work\\a.pdf\" \"\" 1",
      L"PreCheckMarkupFile 'C:\\Work\\O'Brien.dwf'", L"PreCheckMarkupFile C:\\Work\\a.dwf",
  };
  for (const wchar_t* procedure : refused) EXPECT_EQ(ForRela(procedure), -1) << procedure;
  ASSERT_NE(Records(), nullptr);
  EXPECT_EQ(Records()->externBoms, (std::vector<std::wstring>{L"C:\\Work\\KstBom.txt"}));
  EXPECT_EQ(Records()->attachments, (std::vector<Attachment>{{L"C:\\Work\\a.pdf", L"", 1, 0}}));
  EXPECT_EQ(Records()->markupChecks, (std::vector<std::wstring>{L"C:\\Work\\O'Brien.dwf"}));

  EXPECT_EQ(Call(L"FillMissingItemLinkMap", L"2001"), 0);
  EXPECT_EQ(Call(L"FillMissingItemLinkMap", L"9999"), -1);
  EXPECT_EQ(model_.Book().missingItems, (std::vector<std::wstring>{L"2001"}));
}

// The automatic assignment of an engineering document to its model: the
// model's place may be empty (a drawing without model), never another word.
TEST_F(RecordProcedures, AutoAssignmentsAreKeptWithTheDocument) {
  const std::wstring head = L"DB=Folder_EngineeringDocument  ZELKEY=";
  EXPECT_EQ(Call(L"___ForRela", head + L"1001 AutoAssignment 2001"), 0);
  EXPECT_EQ(Call(L"___ForRela", head + L"1001 AutoAssignment "), 0);
  for (const std::wstring& refused : {head + L"9999 AutoAssignment 2001", head + L"1001 AutoAssignment 9999",
                                      head + L"1001 AutoAssignment 2001 2001"})
    EXPECT_EQ(Call(L"___ForRela", refused), -1) << refused;
  ASSERT_NE(Records(), nullptr);
  EXPECT_EQ(Records()->autoAssignments, (std::vector<std::wstring>{L"2001", L""}));
}

}  // namespace
}  // namespace sim::pdm
