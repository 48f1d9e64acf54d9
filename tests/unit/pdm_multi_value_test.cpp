// The gateway's two-request queries: the exact procedure and expression
// each one sends, how the collected reply is read (its edge cases, and the
// groups that a "|" or ">" inside a value would shift), a query that
// re-enters while another one collects, and the round trip through the
// simulated Kestrana client's collecting procedures.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/transcript.h"

namespace {

using Lines = std::vector<std::wstring>;
using Values = std::vector<CString>;

// Converts to std::wstring so that whole lists can be compared with EXPECT_EQ against literal
// expectations; an empty CString stays an element, which matters because empty values are
// legitimate results.
std::vector<std::wstring> Texts(const Values& values) {
  std::vector<std::wstring> texts;
  for (const CString& value : values) texts.emplace_back(value);
  return texts;
}

// Counts lines, not occurrences: a line holding the part twice still counts once, which lets the
// tests equate the count with the number of dropped groups.
std::size_t LinesHolding(const std::vector<std::wstring>& lines, const std::wstring& part) {
  std::size_t count = 0;
  for (const std::wstring& line : lines) count += line.find(part) != std::wstring::npos ? 1 : 0;
  return count;
}
bool LogHolds(const std::vector<std::wstring>& lines, const std::wstring& part) {
  return LinesHolding(lines, part) > 0;
}

// Has to be sent first. The collecting call sets the symbol to its old content plus a new group,
// so without this request the groups of an earlier query would stand in front of the new ones.
constexpr wchar_t kClear[] = L"Call ___Environment|CrvKestranaValues=|";
constexpr wchar_t kRead[] = L"Prep $CrvKestranaValues";
// Asks for the column's type before an IN list is built; the answer decides the prefix of each
// text literal, N for "W" and a blank for "A".
constexpr wchar_t kNameType[] = L"Prep #(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_NAME\")))";

// Runs the gateway against a fake callback that records the requests and answers from a table
// keyed by the request's exact text. The fake is told its reply directly, so a test can pair any
// reply with any list of expressions, including replies that do not fit the expressions sent.
class MultiValueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(app_.SetCallback(static_cast<IQRTCallback*>(&pdm_)), S_OK); }
  // The callback is released while pdm_ still exists, since the members are destroyed after
  // TearDown. Deleting the add-in instance keeps its state from reaching the next test.
  void TearDown() override {
    app_.ReleaseCallback();
    CAddInCore::DeleteInstance();
  }
  // Sets what the third request, the read of the collected symbol, brings back. The text stays in
  // place until it is replaced, so a later query in the same test reads the same reply.
  void Reply(const std::wstring& text) { pdm_.answers[kRead].text = text; }

  // Declaration order matters: app_ is handed a pointer to pdm_, and members are destroyed in
  // reverse order, so app_ goes before the callback it was given.
  pdmtest::LogLines log_;
  pdmtest::FakeCallback pdm_;
  CKestranaApplication app_;
};

// A group is taken when its key is the asked one and it holds as many values as there are
// expressions; otherwise the whole group is dropped, never a part of it. Taking part of a group
// would put values under the wrong expression, since callers tell values apart by position alone.
TEST_F(MultiValueTest, OneDocumentsValuesAreReadGroupByGroup) {
  struct Case {
    const char* name;
    std::vector<CString> expressions;
    std::wstring reply;
    std::vector<std::wstring> values;  // appended after the one already there
    std::wstring key;                  // afterwards
    // Some rows below give a bool here; true counts as one dropped group and false as none.
    int logged;                        // groups dropped with a log line
  };
  // Traced for " <1001|A> <9999|x|B>" with two expressions: the first group has one value instead
  // of two and goes, the second has two values but the key 9999 instead of 1001 and goes too, so
  // nothing is appended and two lines are logged. A tail without a closing '>', as in " <1001|A>
  // <1002|B", does not count as a group and is passed over without a log line.
  const Case cases[] = {
      {"one value", {L"#(A)"}, L" <1001|A>", {L"A"}, L"1001", 0},
      {"another spelling of the key is not the asked key", {L"#(A)"}, L" <01001|A>", {}, L"1001", 1},
      {"a value holding '> <' plants nothing under another key", {L"#(A)"}, L" <1001|A> <9999|x>", {L"A"}, L"1001", 1},
      {"nor where it breaks its own group", {L"#(A)", L"#(B)"}, L" <1001|A> <9999|x|B>", {}, L"1001", 2},
      {"two records of the key append one after the other", {L"#(A)"}, L" <1001|A> <1001|B>", {L"A", L"B"}, L"1001", 0},
      {"line ends after the last group are no part of it", {L"#(A)"}, L" <1001|A>\r\n", {L"A"}, L"1001", 0},
      {"two adjacent bars: an empty value between",
       {L"#(A)", L"#(B)", L"#(C)"},
       L" <1001|A||C>",
       {L"A", L"", L"C"},
       L"1001",
       false},
      {"an empty last value is a value", {L"#(A)", L"#(B)"}, L" <1001|A|>", {L"A", L""}, L"1001", false},
      {"a value holding a bar is dropped", {L"#(A)", L"#(B)"}, L" <1001|A|B|C>", {}, L"1001", true},
      {"a value holding '>' is dropped with its rest", {L"#(A)", L"#(B)"}, L" <1009|A>B|C>", {}, L"1001", true},
      {"also where the values before '>' would fill the group",
       {L"#(A)", L"#(B)"},
       L" <1009|A|B>C>",
       {},
       L"1001",
       true},
      {"a group without a bar holds no value", {L"#(A)"}, L" <abc>", {}, L"1001", true},
      {"text after the last group is no group", {L"#(A)"}, L" <1001|A> <1002|B", {L"A"}, L"1001", false},
      {"an empty reply adds nothing", {L"#(A)"}, L"", {}, L"1001", false},
  };
  // The log keeps growing over the cases, so each case is judged by the increase over the total
  // that the previous one left.
  std::size_t droppedBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply(c.reply);
    // The fake keeps recording from case to case; without clearing, the fixed indexes below would
    // look at the first case's requests.
    pdm_.requests.clear();
    // The list starts non-empty to show that values are appended and that what the caller already
    // had survives even when groups are dropped.
    Values values = {L"before"};
    CString key = L"1001";
    const int count = app_.GetValuesForDocument(values, key, c.expressions);
    std::vector<std::wstring> expected = {L"before"};
    expected.insert(expected.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(Texts(values), expected);
    // The result is the size of the whole list, not the number of values added: for the one-value
    // case it is 2, "before" and "A".
    EXPECT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_EQ(std::wstring(key), c.key);
    const std::size_t dropped = LinesHolding(log_.Read(), L"PDM value group dropped");
    EXPECT_EQ(dropped, droppedBefore + static_cast<std::size_t>(c.logged));
    droppedBefore = dropped;
    // An ASSERT, because the next lines index into the list. The middle request, the collecting
    // procedure, is compared in the next test.
    ASSERT_EQ(pdm_.requests.size(), 3u);
    EXPECT_EQ(pdm_.requests[0], kClear);
    EXPECT_EQ(pdm_.requests[2], kRead);
  }
}

// The key goes out trimmed, and an expression goes out as it stands, even with a bar or double
// quotes in it. The bar in "A|B" does no harm here, as bars separate values only when the reply is
// read.
TEST_F(MultiValueTest, OneDocumentsProcedureNamesTheKeyAndEveryExpression) {
  Values values;
  CString key = L" 1001 ";
  EXPECT_EQ(app_.GetValuesForDocument(values, key, {L"#(LockUser)", L"#(=fieldtype(\"A|B\"))"}), 0);
  EXPECT_EQ(pdm_.requests, (Lines{kClear,
                                  L"Call ___ForRela|db=Folder_All_Document ZELKEY=1001 ___Environment "
                                  L"CrvKestranaValues=$CrvKestranaValues <1001|#(LockUser)|#(=fieldtype(\"A|B\"))>|",
                                  kRead}));
}

// Unusable arguments are caught before the clearing request, so not even the symbol is touched. In
// that case GetValuesForDocument returns 0 although the list still holds "kept", so 0 here does
// not mean that the list is empty.
TEST_F(MultiValueTest, NothingIsSentWithoutKeyOrExpressions) {
  Values values = {L"kept"};
  CString empty;
  CString notAKey = L"10'01";
  CString key = L"1001";
  EXPECT_EQ(app_.GetValuesForDocument(values, empty, {L"#(A)"}), 0);
  EXPECT_EQ(app_.GetValuesForDocument(values, notAKey, {L"#(A)"}), 0);
  EXPECT_EQ(app_.GetValuesForDocument(values, key, {}), 0);
  CKestranaApplication::ValuesByKey none;
  CKestranaApplication::ValuesByKey some = {{L"1001", {}}};
  EXPECT_EQ(app_.GetValuesForDocuments(none, L"ZELKEY", {L"#(A)"}), 0);
  EXPECT_EQ(app_.GetValuesForDocuments(some, L"", {L"#(A)"}), 0);
  EXPECT_EQ(app_.GetValuesForDocuments(some, L"ZELKEY", {}), 0);
  // A double quote would end the condition early: refused, nothing sent.
  CKestranaApplication::ValuesByKey hostile = {{L"1001\" OR \"1", {}}};
  // The result is 1, the number of keys in the map, although nothing was sent. Past the argument
  // checks the count says how many keys were asked, not how many were answered, so callers have to
  // look at the lists themselves.
  EXPECT_EQ(app_.GetValuesForDocuments(hostile, L"ZELKEY", {L"#(A)"}), 1);
  EXPECT_TRUE(LogHolds(log_.Read(), L"PDM request not sent, a text holds a double quote"));
  // A related-drawing query without a model key would name no model at all.
  EXPECT_TRUE(app_.GetRelatedDrawingKeys(L"").empty());
  // Stands at the end so that it covers each call above, the drawing query included.
  EXPECT_TRUE(pdm_.requests.empty());
  EXPECT_EQ(Texts(values), (std::vector<std::wstring>{L"kept"}));
}

// The apostrophe in a key is doubled within its literal. The list follows the order of the map,
// not that of the initialiser: "It's" comes before "Plain" although it is named second.
TEST_F(MultiValueTest, ManyDocumentsAreNamedInOneInListWithTheColumnsPrefix) {
  struct Case {
    const wchar_t* fieldType;
    const wchar_t* inList;
  };
  // The second row starts with a blank because the prefix place is always filled: without N it
  // holds a blank, and so each literal has one in front of it.
  const Case cases[] = {{L"W", L"N'It''s',N'Plain'"}, {L"A", L" 'It''s', 'Plain'"}};
  for (const Case& c : cases) {
    pdm_.requests.clear();
    // Changing this answer is what moves the same query from N'...' literals to plain ones.
    pdm_.answers[kNameType].text = c.fieldType;
    CKestranaApplication::ValuesByKey values = {{L"Plain", {}}, {L"It's", {}}};
    EXPECT_EQ(app_.GetValuesForDocuments(values, L"FILE_NAME", {L"#(ZELKEY)", L"#(FILE_EXT)"}), 2);
    EXPECT_EQ(pdm_.requests,
              (Lines{kClear, kNameType,
                     L"Call ___ForAllRela|db=Folder_All_Document \"FILE_NAME IN (" + std::wstring(c.inList) +
                         L")\" ___Environment CrvKestranaValues=$CrvKestranaValues "
                         L"<#FILE_NAME|#(ZELKEY)|#(FILE_EXT)>|",
                     kRead}));
  }
}

// Each group carries its document's key in front, so the reader can assign groups in any order and
// leave out documents that sent nothing usable, while the other groups in the reply are still
// read.
TEST_F(MultiValueTest, ManyDocumentsRepliesGoToTheirKeys) {
  // With two expressions, Bracket's two records give four values, the second record starting at
  // index 2. "<Gear|3|x>y|z>" is cut at the first '>', which is not followed by a new group, so
  // Gear's group is dropped even though the part before the cut has the right number of values.
  Reply(L" <Bracket|1001|qpt> <BRACKET|1005|qam> <Bracket|1007|qdw> <Gear|3|x>y|z> <Shaft|1003|> <Cover|1|2|3>");
  CKestranaApplication::ValuesByKey values = {{L"Bracket", {}}, {L"Shaft", {}}, {L"Gear", {}}, {L"Cover", {}}};
  // A key that differs in letter case is another key, and it was not asked.
  EXPECT_EQ(app_.GetValuesForDocuments(values, L"FILE_NAME", {L"#(ZELKEY)", L"#(FILE_EXT)"}), 4);
  EXPECT_EQ(Texts(values[L"Bracket"]), (std::vector<std::wstring>{L"1001", L"qpt", L"1007", L"qdw"}));
  // Uses count because operator[] would itself insert the key whose absence is being checked.
  EXPECT_EQ(values.count(L"BRACKET"), 0u);
  EXPECT_EQ(Texts(values[L"Shaft"]), (std::vector<std::wstring>{L"1003", L""}));
  EXPECT_TRUE(values[L"Gear"].empty());
  EXPECT_TRUE(values[L"Cover"].empty());
  const auto lines = log_.Read();
  EXPECT_TRUE(LogHolds(lines, L"PDM value group dropped, a value holds '>': <Gear|3|x>"));
  EXPECT_TRUE(LogHolds(lines, L"PDM value group dropped, 3 values for 2 expressions: <Cover|1|2|3>"));
  EXPECT_TRUE(LogHolds(lines, L"PDM value group dropped, its key was not asked: BRACKET"));
}

// Replies as a field value holding "> <" and a key would forge them: nothing
// lands under a key that was not asked, and the asked keys keep the
// appending of several records.
TEST_F(MultiValueTest, ForgedRepliesPlantNothingAndAskedKeysStillAppend) {
  struct Case {
    const char* name;
    std::wstring reply;
    std::vector<std::wstring> bracket;
    std::vector<std::wstring> shaft;
    // Counts just the lines about keys that were not asked, not groups dropped for another reason.
    int dropped;
  };
  const Case cases[] = {
      {"a value holding '> <' and a key not asked", L" <Bracket|1001|qpt> <Evil|9999|qpt>", {L"1001", L"qpt"}, {}, 1},
      {"and another spelling of an asked key", L" <Bracket|1001|qpt> <SHAFT|9999|qpt>", {L"1001", L"qpt"}, {}, 1},
      {"two records with one key",
       L" <Bracket|1001|qpt> <Bracket|1007|qdw>",
       {L"1001", L"qpt", L"1007", L"qdw"},
       {},
       0},
      {"line ends after the last group",
       L" <Bracket|1001|qpt> <Shaft|1003|qpt>\r\n",
       {L"1001", L"qpt"},
       {L"1003", L"qpt"},
       0},
  };
  std::size_t droppedBefore = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply(c.reply);
    CKestranaApplication::ValuesByKey values = {{L"Bracket", {}}, {L"Shaft", {}}};
    EXPECT_EQ(app_.GetValuesForDocuments(values, L"FILE_NAME", {L"#(ZELKEY)", L"#(FILE_EXT)"}), 2);
    // Checked before the lookups below, since operator[] adds a missing key and would change the
    // size.
    ASSERT_EQ(values.size(), 2u) << "a key was planted";
    EXPECT_EQ(Texts(values[L"Bracket"]), c.bracket);
    EXPECT_EQ(Texts(values[L"Shaft"]), c.shaft);
    const std::size_t dropped = LinesHolding(log_.Read(), L"its key was not asked");
    EXPECT_EQ(dropped, droppedBefore + static_cast<std::size_t>(c.dropped));
    droppedBefore = dropped;
  }
}

// These groups hold a bare key with no bar, and they collect into a symbol of their own with its
// own clearing request, so this query does not disturb the values collected by the others.
TEST_F(MultiValueTest, RelatedDrawingKeysComeInReplyOrder) {
  const std::wstring procedure =
      L"Call ___ForAllRela|db=Folder_xref_Parent_EngineeringDocument (X_CHILD_ZELKEY=1001 AND FILE_TYPE in ('QDW', "
      L"'CRVDWG')) ___Environment RelatedDrawingZELKeys=$RelatedDrawingZELKeys <#ZELKEY>|";
  // The empty group "<>" is skipped, and "<300" is left out because it is never closed; taking it
  // would return a cut-off key. 3003 stays ahead of 3002, so the keys are not sorted.
  pdm_.answers[L"Prep $RelatedDrawingZELKeys"].text = L" <3001> <> <3003> <3002> <300";
  EXPECT_EQ(Texts(app_.GetRelatedDrawingKeys(L"1001")), (std::vector<std::wstring>{L"3001", L"3003", L"3002"}));
  EXPECT_EQ(pdm_.requests,
            (Lines{L"Call ___Environment|RelatedDrawingZELKeys=|", procedure, L"Prep $RelatedDrawingZELKeys"}));
  pdm_.answers[L"Prep $RelatedDrawingZELKeys"].text = L" <3001> <3002>\r\n";
  EXPECT_EQ(Texts(app_.GetRelatedDrawingKeys(L"1001")), (std::vector<std::wstring>{L"3001", L"3002"}))
      << "the line end after the last group is no part of it";
  pdm_.answers[L"Prep $RelatedDrawingZELKeys"].text = L"";
  EXPECT_TRUE(app_.GetRelatedDrawingKeys(L"1001").empty());
}

// The requests pump messages, so an automation call can come in while a
// query collects: the second one would clear the symbol under the first.
TEST_F(MultiValueTest, AQueryStartedWhileAnotherCollectsAnswersNothing) {
  Reply(L" <1001|A>");
  bool entered = false;
  // Starts at -1 so that a hook that never ran cannot pass for two refused queries, which add up
  // to 0.
  int nested = -1;
  CKestranaApplication::ValuesByKey nestedValues = {{L"1001", {}}};
  std::vector<CString> nestedDrawings = {L"stale"};
  // The hook runs while a request is being answered, which stands in for a call arriving through
  // the message pump.
  pdm_.during = [&] {
    // The nested drawing query sends requests as well, and these run the hook again; setting the
    // flag before the nested calls stops the recursion.
    if (entered) return;
    entered = true;
    Values values;
    CString key = L"1002";
    // A refused query over many documents gives 0 too, not the size of its map, unlike one that
    // was let through.
    nested = app_.GetValuesForDocument(values, key, {L"#(A)"}) +
             app_.GetValuesForDocuments(nestedValues, L"ZELKEY", {L"#(A)"});
    // Drawing keys collect into a symbol of their own.
    pdm_.answers[L"Prep $RelatedDrawingZELKeys"].text = L" <3001>";
    nestedDrawings = app_.GetRelatedDrawingKeys(L"1001");
  };
  Values values;
  CString key = L"1001";
  EXPECT_EQ(app_.GetValuesForDocument(values, key, {L"#(A)"}), 1);
  // Both nested value queries share the outer one's symbol and are turned away before sending
  // anything, so the outer reply is still whole when it is read.
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(Texts(nestedDrawings), (std::vector<std::wstring>{L"3001"}));
  EXPECT_TRUE(nestedValues[L"1001"].empty());
  EXPECT_EQ(Texts(values), (std::vector<std::wstring>{L"A"}));
  const auto lines = log_.Read();
  EXPECT_TRUE(LogHolds(lines, L"PDM query not sent, another query is collecting into CrvKestranaValues"));
  // The first query's own requests, the drawing query's three, nothing else.
  EXPECT_EQ(pdm_.requests.size(), 6u);
  // Once the first query is done, the next one runs.
  EXPECT_EQ(app_.GetValuesForDocument(values, key, {L"#(A)"}), 2);
}

// The guard also covers the drawing symbol: the inner call returns an empty list in place of
// "stale", and the three requests counted below belong to the outer call.
TEST_F(MultiValueTest, ADrawingQueryStartedWhileAnotherCollectsAnswersNothing) {
  pdm_.answers[L"Prep $RelatedDrawingZELKeys"].text = L" <3001>";
  bool entered = false;
  std::vector<CString> nested = {L"stale"};
  pdm_.during = [&] {
    if (entered) return;
    entered = true;
    nested = app_.GetRelatedDrawingKeys(L"1002");
  };
  EXPECT_EQ(Texts(app_.GetRelatedDrawingKeys(L"1001")), (std::vector<std::wstring>{L"3001"}));
  EXPECT_TRUE(nested.empty());
  EXPECT_EQ(pdm_.requests.size(), 3u);
  EXPECT_TRUE(LogHolds(log_.Read(), L"PDM query not sent, another query is collecting into RelatedDrawingZELKeys"));
}

// The records are chosen for what they must exclude: 3003 references 1001 but has a type that is
// not a drawing, and 3004 is a drawing that references 1002 alone. The bar in the Note of 1001
// serves the dropped-group check, and no record exists for 9999.
constexpr wchar_t kFixture[] =
    LR"(
[document 1001]
FILE_NAME = Bracket
FILE_TYPE = QPT
REVISION = B
Note = a|b

[document 3001]
FILE_TYPE = QDW
references = 1001; 1002

[document 3002]
FILE_TYPE = CRVDWG
references = 1001

[document 3003]
FILE_TYPE = QPN
references = 1001

[document 3004]
FILE_TYPE = QDW
references = 1002
)";

// Here the procedures are carried out by the simulated client on stored records, so these tests
// show that the text the gateway sends and the reply it expects fit together.
class MultiValueRoundTripTest : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialised; that
  // result needs its CoUninitialize just the same.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(pdmtest::StartWithFixture(client_, kFixture, &app_));
  }
  // CoUninitialize comes last, because COM interfaces must not be used or released once the thread
  // has left its apartment.
  void TearDown() override {
    app_.ReleaseCallback();
    CAddInCore::DeleteInstance();
    CoUninitialize();
  }

  pdmtest::LogLines log_;
  sim::pdm::KestranaClient client_;
  CKestranaApplication app_;
};

TEST_F(MultiValueRoundTripTest, TheClientCollectsOneGroupPerRecord) {
  Values values;
  CString key = L"1001";
  EXPECT_EQ(app_.GetValuesForDocument(values, key, {L"#(REVISION)", L"#(FILE_TYPE)", L"#(MISSING)"}), 3);
  // The missing field comes back as an empty last value, not as a shorter group, so the positions
  // of the other values hold.
  EXPECT_EQ(Texts(values), (std::vector<std::wstring>{L"B", L"QPT", L""}));
  // A stored value holding a bar would shift the values: the group goes.
  values.clear();
  // The stored "a|b" and "B" arrive as three values for two expressions. The list was cleared just
  // before, so the result 0 is its true size.
  EXPECT_EQ(app_.GetValuesForDocument(values, key, {L"#(Note)", L"#(REVISION)"}), 0);

  CKestranaApplication::ValuesByKey byKey = {{L"1001", {}}, {L"3001", {}}, {L"9999", {}}};
  // 9999 has no record and so no group, yet it counts among the three keys asked and keeps its
  // empty list.
  EXPECT_EQ(app_.GetValuesForDocuments(byKey, L"ZELKEY", {L"#(FILE_TYPE)"}), 3);
  EXPECT_EQ(Texts(byKey[L"1001"]), (std::vector<std::wstring>{L"QPT"}));
  EXPECT_EQ(Texts(byKey[L"3001"]), (std::vector<std::wstring>{L"QDW"}));
  EXPECT_TRUE(byKey[L"9999"].empty());

  // Only the drawings (QDW, CRVDWG) that reference the model.
  EXPECT_EQ(Texts(app_.GetRelatedDrawingKeys(L"1001")), (std::vector<std::wstring>{L"3001", L"3002"}));
  // 3001 references both models and so turns up in both answers.
  EXPECT_EQ(Texts(app_.GetRelatedDrawingKeys(L"1002")), (std::vector<std::wstring>{L"3001", L"3004"}));
  EXPECT_TRUE(app_.GetRelatedDrawingKeys(L"3001").empty());
}

}  // namespace
