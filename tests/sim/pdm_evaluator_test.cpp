// The simulated Kestrana client's answers from its model: the expression
// forms the gateway sends, the procedures that change the model, and the
// message texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/pdm/expression_evaluator.h"
#include "sim/pdm/fixture.h"
#include "sim/pdm/model_answers.h"

namespace sim::pdm {
namespace {

constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[document 1001]
path = C:\Work\Bracket.crvprt
DOCNAME0 = C:\Work\Bracket.crvprt
FILE_TYPE = QPT
ENTITY_TYPE = ZEL.DOC.ENG.GEN.FRM
FILE_LINKNAME = $$(DATPATH)\PARTS\BRACKET.CRVPRT
LockUser = !

[document 1002]
path = C:\Work\Frame.crvasm
FILE_NAME = O'Brien's frame
FILE_LINKNAME = ##(INI:Corvael:StdPartPath_3)\Screws\M6x20.crvprt

[document 1003]
FILE_LINKNAME = C:\LIB\100%_PART.CRVPRT

[document 1004]
FILE_LINKNAME = C:\O'NEIL\A.CRVPRT

[part 2001]
IDENT = P-100

[configuration Corvael]
TransferComponentsMode = 2

[application]
LogLevel = 15

[symbols]
WSPATH = C:\Kestrana\Workspace
DATPATH = c:\kestrana\data\
USERID = designer
QRTPATH = C:\Kestrana

[field types]
FILE_LINKNAME = W

[texts]
CRVT230 = Corvael Integration
)";

class ModelFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::wstring error;
    ASSERT_EQ(S_OK, LoadFixture(kFixture, model_, &error)) << error;
  }

  PdmModel model_;
};

struct ExpressionCase {
  const wchar_t* expression;
  const wchar_t* answer;
  bool unknown;
};

class ExpressionTest : public ModelFixture, public testing::WithParamInterface<ExpressionCase> {};

TEST_P(ExpressionTest, AnswersFromTheModel) {
  const ExpressionCase& c = GetParam();
  const Evaluation evaluation = ExpressionEvaluator(model_).Evaluate(c.expression);
  EXPECT_EQ(c.answer, evaluation.text);
  EXPECT_EQ(c.unknown, !evaluation.unknownForms.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ExpressionTest,
    testing::Values(
        // Configuration and the client program's values; names ignore case.
        ExpressionCase{L"#(INI:Corvael:TransferComponentsMode)", L"2", false},
        ExpressionCase{L"#(ini:CORVAEL:transfercomponentsmode)", L"2", false},
        ExpressionCase{L"#(INI:Corvael:TransferCopiedComponentsMode)", L"", false},
        ExpressionCase{L"#(Appl:LogLevel)", L"15", false},
        // Symbols and their modifiers; a folder asked with |+ ends with a separator.
        ExpressionCase{L"$(JobServerRunning:-0)", L"0", false},
        ExpressionCase{L"$(USERID:-nobody)", L"designer", false}, ExpressionCase{L"$(Unset:-)", L"", false},
        ExpressionCase{L"$(WSPATH:|+)", L"C:\\Kestrana\\Workspace\\", false},
        ExpressionCase{L"$(DATPATH:|+)", L"c:\\kestrana\\data\\", false},
        ExpressionCase{L"$(DATPATH:|-)", L"c:\\kestrana\\data", false}, ExpressionCase{L"$(KSTEXE:|+)", L"", false},
        ExpressionCase{L"$WSPATH", L"C:\\Kestrana\\Workspace", false}, ExpressionCase{L"$(usErid)", L"designer", false},
        ExpressionCase{L"$(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini",
                       L"C:\\Kestrana\\Brovane\\Corvael\\StdPartsConfig.ini", false},
        // Fields outside a query belong to the current document.
        ExpressionCase{L"#ZELKEY", L"1001", false}, ExpressionCase{L"#(ENTITY_TYPE)", L"ZEL.DOC.ENG.GEN.FRM", false},
        ExpressionCase{L".#(FILE_TYPE).", L".QPT.", false}, ExpressionCase{L"#FILE_TYPE-#ZELKEY", L"QPT-1001", false},
        ExpressionCase{L"#REVISION", L"", false},
        // One record of a folder.
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"ZELKEY=1002\" #FILE_NAME)", L"O'Brien's frame", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" #(LockUser))", L"!", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"ZELKEY=9999\" #DOCNAME0)", L"", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Part\" \"ZELKEY=2001\" #(IDENT))", L"P-100", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Part\" \"ZELKEY=1001\" #ZELKEY)", L"", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"ZELKEY = '1001'\" #FILE_TYPE)", L"QPT", false},
        ExpressionCase{L"#(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_LINKNAME\")))", L"W",
                       false},
        // Link names: compared in upper case, apostrophes doubled in the literal.
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
                       L"UPPER(N'$$(datpath)\\parts\\bracket.crvprt')\" #ZELKEY)",
                       L"1001", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
                       L"UPPER( '$$(DATPATH)\\PARTS\\BRACKET.CRVPRT')\" #ZELKEY)",
                       L"1001", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
                       L"UPPER(N'C:\\O''NEIL\\A.CRVPRT')\" #ZELKEY)",
                       L"1004", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE "
                       L"UPPER(N'##(INI:Corvael:StdPartPath_3)%Screws\\M6x20.crvprt')\" #ZELKEY)",
                       L"1002", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE "
                       L"UPPER(N'C:\\LIB\\100[%][_]%')\" #ZELKEY)",
                       L"1003", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE "
                       L"UPPER(N'C:\\LIB\\1[_]%')\" #ZELKEY)",
                       L"", false},
        // Lists of literals, joined conditions, conditions in parentheses.
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"FILE_NAME IN (N'x', 'O''Brien''s frame')\" #ZELKEY)",
                       L"1002", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"FILE_NAME IN (N'o''brien''s frame')\" #ZELKEY)", L"",
                       false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_NAME) IN (N'O''BRIEN''S FRAME')\" #ZELKEY)",
                       L"1002", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"(ZELKEY=1001 AND FILE_TYPE in ('QDW', 'QPT'))\" #ZELKEY)",
                       L"1001", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001 AND FILE_TYPE in ('QDW', 'A) AND (B')\" "
                       L"#ZELKEY)",
                       L"", false},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"FILE_NAME IN (x)\" #ZELKEY)", L"", true},
        // Keys of paths, as Windows compares file names.
        ExpressionCase{L"@(ZELKEYfromPath \"c:/work/FRAME.crvasm\")", L"1002", false},
        ExpressionCase{L"@(ZELKEYfromPath \"C:\\Work\\Nowhere.crvprt\")", L"0", false},
        ExpressionCase{L"@(ZELKEYfromPath \"\")", L"0", false},
        // Text without expressions is its own value.
        ExpressionCase{L"Bracket 100%", L"Bracket 100%", false},
        // Forms the client does not know answer "".
        ExpressionCase{L"#(call NoSuchProcedure 1001)", L"", true},
        ExpressionCase{L"@(=calldbpproc(\"SelectDocument\", \"'Open' QPT\", \"$(choosenDocument)\"))", L"", true},
        ExpressionCase{L"#SHORT_DESC #(SYSDATE:D10)", L" ", true},
        ExpressionCase{L"@(Where \"db=Folder_Nowhere\" \"ZELKEY=1001\" #ZELKEY)", L"", true},
        ExpressionCase{L"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001 OR 1=1\" #ZELKEY)", L"", true},
        ExpressionCase{L"#(DOCNAME0", L"", true}, ExpressionCase{L"$(:-x)", L"", true}));

TEST_F(ModelFixture, EnvironmentSetsAndClearsTheSymbolThatExpressionsRead) {
  const auto prep = [&](const wchar_t* text) { return AnswerFromModel(model_, {RequestKind::kPrep, text}).reply.text; };
  const auto call = [&](const wchar_t* command, const wchar_t* argument) {
    return AnswerFromModel(model_, {RequestKind::kCall, command, argument}).reply.value;
  };

  EXPECT_EQ(0, call(L"___Environment", L"JobServerRunning=1"));
  EXPECT_EQ(L"1", prep(L"$(JobServerRunning:-0)"));
  EXPECT_EQ(0, call(L"___Environment", L"jobserverrunning="));
  EXPECT_EQ(L"0", prep(L"$(JobServerRunning:-0)"));

  EXPECT_EQ(0, call(L"___Environment", L"Title=a=b"));
  EXPECT_EQ(L"a=b", prep(L"$Title"));
  EXPECT_EQ(-1, call(L"___Environment", L"=1"));
  EXPECT_EQ(-1, call(L"___Environment", L"JobServerRunning"));

  EXPECT_EQ(0, call(L"___WriteConfiguration", L"CRV_COMMON MsgForReservation 0"));
  EXPECT_EQ(L"0", prep(L"#(INI:CRV_COMMON:MsgForReservation)"));
  EXPECT_EQ(-1, call(L"___WriteConfiguration", L"CRV_COMMON MsgForReservation"));
}

// A collecting procedure evaluates its assignment once per record that meets
// its condition, in folder order, each time with that record in scope.
TEST_F(ModelFixture, CollectingProceduresAppendOneGroupPerRecord) {
  const auto call = [&](const wchar_t* command, const wchar_t* argument) {
    return AnswerFromModel(model_, {RequestKind::kCall, command, argument}).reply.value;
  };
  const auto symbol = [&] { return model_.Symbol(L"S").value_or(L"(unset)"); };
  EXPECT_EQ(0, call(L"___ForAllRela",
                    L"db=Folder_All_Document \"ZELKEY IN (N'1004', N'1001', N'9999')\" ___Environment S=$S "
                    L"<#ZELKEY|#(FILE_TYPE)|#FILE_LINKNAME>"));
  EXPECT_EQ(L" <1001|QPT|$$(DATPATH)\\PARTS\\BRACKET.CRVPRT> <1004||C:\\O'NEIL\\A.CRVPRT>", symbol());
  EXPECT_EQ(0, call(L"___ForRela", L"db=Folder_All_Document ZELKEY=1002 ___Environment S=$S <1002|#FILE_NAME>"));
  EXPECT_EQ(L" <1001|QPT|$$(DATPATH)\\PARTS\\BRACKET.CRVPRT> <1004||C:\\O'NEIL\\A.CRVPRT> <1002|O'Brien's frame>",
            symbol());
  // No record meets it: the symbol keeps what it had.
  EXPECT_EQ(0, call(L"___Environment", L"S="));
  EXPECT_EQ(0, call(L"___ForRela", L"db=Folder_All_Document ZELKEY=9999 ___Environment S=$S <#ZELKEY>"));
  EXPECT_EQ(L"(unset)", symbol());
  // A folder or condition the client cannot read.
  EXPECT_EQ(-1, call(L"___ForAllRela", L"db=Folder_Nowhere \"ZELKEY IN ('1')\" ___Environment S=$S <#ZELKEY>"));
  EXPECT_EQ(-1, call(L"___ForAllRela", L"db=Folder_All_Document \"ZELKEY IN 1\" ___Environment S=$S <#ZELKEY>"));
}

TEST_F(ModelFixture, TheReferenceViewJoinsEachParentWithItsChild) {
  std::wstring error;
  ASSERT_EQ(S_OK, LoadFixture(L"[document 3001]\nFILE_TYPE = QDW\nreferences = 1001; 1002\n"
                              L"[document 3002]\nFILE_TYPE = QPN\nreferences = 1001\n",
                              model_, &error))
      << error;
  const std::vector<Record> view = model_.ParentReferences();
  ASSERT_EQ(3u, view.size());
  EXPECT_EQ(L"3001", view[0].key);
  EXPECT_EQ(L"1001", view[0].Field(L"X_CHILD_ZELKEY").value_or(L""));
  EXPECT_EQ(L"1002", view[1].Field(L"X_CHILD_ZELKEY").value_or(L""));
  EXPECT_EQ(L"QPN", view[2].Field(L"FILE_TYPE").value_or(L""));
  EXPECT_EQ(0, AnswerFromModel(model_, {RequestKind::kCall, L"___ForAllRela",
                                        L"db=Folder_xref_Parent_EngineeringDocument (X_CHILD_ZELKEY=1001 AND FILE_TYPE "
                                        L"in ('QDW', 'CRVDWG')) ___Environment R=$R <#ZELKEY>"})
                   .reply.value);
  EXPECT_EQ(L" <3001>", model_.Symbol(L"R").value_or(L""));
}

// The model's indexes follow every change: a record changed or stored under
// another path after an earlier query is found by its new value only.
TEST_F(ModelFixture, IndexedLookupsFollowChangesToTheRecords) {
  const auto keyOfLinkName = [&](const wchar_t* name) {
    return ExpressionEvaluator(model_)
        .Evaluate(L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(N'" + std::wstring(name) +
                  L"')\" #ZELKEY)")
        .text;
  };
  EXPECT_EQ(keyOfLinkName(L"c:\\o''neil\\a.crvprt"), L"1004");
  model_.PutDocument(L"1004").fields[L"FILE_LINKNAME"] = L"C:\\NEW\\A.CRVPRT";
  EXPECT_EQ(keyOfLinkName(L"C:\\O''NEIL\\A.CRVPRT"), L"");
  EXPECT_EQ(keyOfLinkName(L"c:\\new\\a.crvprt"), L"1004");
  model_.PutDocument(L"1005").fields[L"FILE_LINKNAME"] = L"C:\\NEW\\A.CRVPRT";
  EXPECT_EQ(keyOfLinkName(L"C:\\NEW\\A.CRVPRT"), L"1004") << "the first record in folder order";

  ASSERT_NE(model_.FindDocumentByPath(L"c:/work/frame.crvasm"), nullptr);
  model_.SetPath(model_.PutDocument(L"1002"), L"C:\\Work\\Moved.crvasm");
  EXPECT_EQ(model_.FindDocumentByPath(L"C:\\Work\\Frame.crvasm"), nullptr);
  ASSERT_NE(model_.FindDocumentByPath(L"c:\\WORK\\moved.crvasm"), nullptr);
  EXPECT_EQ(model_.FindDocumentByPath(L"c:\\WORK\\moved.crvasm")->key, L"1002");
  model_.SetPath(model_.PutDocument(L"1003"), L"C:\\Work\\Moved.crvasm");
  EXPECT_EQ(model_.FindDocumentByPath(L"C:\\Work\\Moved.crvasm")->key, L"1002") << "the first document of a path";
  model_.SetPath(model_.PutDocument(L"1002"), L"");
  EXPECT_EQ(model_.FindDocumentByPath(L"C:\\Work\\Moved.crvasm")->key, L"1003") << "the next one takes its place";
}

// Queries nested inside one another's expression: read up to a fixed depth,
// refused with an error answer beyond it (never a run out of stack).
TEST_F(ModelFixture, NestingPastTheFixedDepthIsAnErrorAnswer) {
  const auto nested = [](int depth) {
    std::wstring expression = L"#ZELKEY";
    for (int i = 0; i < depth; ++i)
      expression = L"@(Where \"db=Folder_All_Document\" \"ZELKEY=1001\" " + expression + L")";
    return expression;
  };
  const ModelAnswer within = AnswerFromModel(model_, {RequestKind::kPrep, nested(kMaxNesting - 1)});
  EXPECT_EQ(within.reply.hr, S_OK);
  EXPECT_EQ(within.reply.text, L"1001");
  for (int depth : {kMaxNesting + 1, 2000}) {
    const ModelAnswer deep = AnswerFromModel(model_, {RequestKind::kPrep, nested(depth)});
    EXPECT_EQ(deep.reply.hr, kNestedTooDeep) << depth;
  }
}

TEST_F(ModelFixture, UnknownProcedureAnswersMinusOneAndIsReported) {
  const ModelAnswer answer = AnswerFromModel(model_, {RequestKind::kCall, L"___Nowhere", L"x"});
  EXPECT_EQ(-1, answer.reply.value);
  EXPECT_EQ(std::vector<std::wstring>{L"___Nowhere"}, answer.unknownForms);
}

TEST_F(ModelFixture, TextsAreFoundWithoutRegardToCaseAndAMissingOneAnswersItsKey) {
  EXPECT_EQ(L"Corvael Integration", AnswerFromModel(model_, {RequestKind::kUtex, L"crvt230"}).reply.text);

  const ModelAnswer missing = AnswerFromModel(model_, {RequestKind::kUtex, L"crvt999"});
  EXPECT_EQ(S_OK, missing.reply.hr);
  EXPECT_EQ(L"crvt999", missing.reply.text);
  EXPECT_EQ(std::vector<std::wstring>{L"crvt999"}, missing.unknownForms);
}

}  // namespace
}  // namespace sim::pdm
