// Hostile texts through the one quoting helper: each lands where its
// template puts it without changing the template's own quoting, or the
// request is refused (with a log line where a quote would break it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pdm/PdmQuote.h"
#include "pdm_test_support.h"

namespace {

using pdmquote::Arg;
using Lines = std::vector<std::wstring>;

// The quotes around a place in the template decide how its text is treated. Here it is double
// quotes alone: an apostrophe goes in unchanged, a double quote is refused because no form of it
// would fit.
constexpr wchar_t kByPath[] = L"@(ZELKEYfromPath \"%s\")";
// The place lies in apostrophes within double quotes, so both rules apply: apostrophes are doubled
// and a double quote is refused. %c takes the literal's prefix, N or a blank.
constexpr wchar_t kByLinkName[] =
    L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(%c'%s')\" #ZELKEY)";
// "%s%%%s" is a text, a literal percent sign and a second text. That percent sign is the
// template's own wildcard.
constexpr wchar_t kLikeLinkName[] =
    L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE UPPER(%c'%s%%%s')\" #ZELKEY)";
// The first place stands in double quotes and takes a key, the second stands bare and takes an
// expression such as #REVISION.
constexpr wchar_t kDocumentValue[] = L"@(Where \"db=Folder_All_Document\" \"ZELKEY=%s\" %s)";
constexpr wchar_t kFieldType[] = L"#(where db=%s \"ZELKEY=#ZELKEY\" #(=fieldtype(\"%s\")))";
// Apostrophes alone surround the last two places, so a double quote may pass here while an
// apostrophe is doubled.
constexpr wchar_t kChangeField[] = L"db=Folder_All_Document ZELKEY=%s ___ChangeField '%s=%s'";
constexpr wchar_t kSymbol[] = L"$(%s:-)";
// With "Pick 'one'" this gives 'Pick ''one''' within the double quotes: of the three closing
// apostrophes, two are the doubled one from the text and the last is the template's.
constexpr wchar_t kSelectItem[] = L"#(call SelectItem \"'%s'\")";

// The wording depends on the kind of argument, Path or Text, not on the template. The refused text
// is appended whole.
const wchar_t kPathRefused[] = L"ERROR: PDM request not sent, a file path holds a double quote: ";
const wchar_t kTextRefused[] = L"ERROR: PDM request not sent, a text holds a double quote: ";

// One call of Fill with its outcome. A refusal and a log line are separate expectations, because
// some refusals are silent.
struct Case {
  const char* what;
  const wchar_t* templ;
  std::vector<Arg> args;
  const wchar_t* request;  // nullptr: refused
  std::wstring logLine;    // "" for none
};

// Needs no callback and no gateway, since the quoting works on strings alone; the log is the one
// thing the tests watch besides the results.
class PdmQuoteTest : public ::testing::Test {
 protected:
  pdmtest::LogLines log_;
};

TEST_F(PdmQuoteTest, HostileTextsLandInsideTheirPlaceOrAreRefused) {
  // A refused key leaves no log line, and neither does a wrong number of arguments; in this table
  // a double quote in a place where it would end the quoting is what gets logged. Leading zeros in
  // a key are kept, so "0042" is sent as 0042, while "0" is no key.
  const Case cases[] = {
      // Keys: only what passes the key test goes in, trimmed.
      {"key with blanks",
       kDocumentValue,
       {pdmquote::Key(L" 4711 "), pdmquote::Text(L"#DOCNAME0")},
       L"@(Where \"db=Folder_All_Document\" \"ZELKEY=4711\" #DOCNAME0)",
       L""},
      {"key with leading zeros",
       kDocumentValue,
       {pdmquote::Key(L"0042"), pdmquote::Text(L"#REVISION")},
       L"@(Where \"db=Folder_All_Document\" \"ZELKEY=0042\" #REVISION)",
       L""},
      {"key with trailing text",
       kDocumentValue,
       {pdmquote::Key(L"4711 abc"), pdmquote::Text(L"#REVISION")},
       nullptr,
       L""},
      {"key that rewrites the condition",
       kDocumentValue,
       {pdmquote::Key(L"1 OR 1=1"), pdmquote::Text(L"#REVISION")},
       nullptr,
       L""},
      {"key with a quote", kDocumentValue, {pdmquote::Key(L"4711\""), pdmquote::Text(L"#REVISION")}, nullptr, L""},
      {"zero key", kDocumentValue, {pdmquote::Key(L"0"), pdmquote::Text(L"#REVISION")}, nullptr, L""},
      {"empty key", kDocumentValue, {pdmquote::Key(L""), pdmquote::Text(L"#REVISION")}, nullptr, L""},
      // File paths: a double quote can only break the request.
      {"path with an inch mark",
       kByPath,
       {pdmquote::Path(L"C:\\Parts\\Bolt 1/2\".ipt")},
       nullptr,
       std::wstring(kPathRefused) + L"C:\\Parts\\Bolt 1/2\".ipt"},
      {"path with an apostrophe inside double quotes",
       kByPath,
       {pdmquote::Path(L"C:\\O'Brien\\Part.ipt")},
       L"@(ZELKEYfromPath \"C:\\O'Brien\\Part.ipt\")",
       L""},
      {"path with blanks, percent and underscore",
       kByPath,
       {pdmquote::Path(L" C:\\100% new_a.ipt ")},
       L"@(ZELKEYfromPath \" C:\\100% new_a.ipt \")",
       L""},
      {"link name with an apostrophe",
       kByLinkName,
       {pdmquote::Char(L'N'), pdmquote::Path(L"C:\\O'BRIEN\\PART.IPT")},
       L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(N'C:\\O''BRIEN\\PART.IPT')\" #ZELKEY)",
       L""},
      {"link name with an inch mark",
       kByLinkName,
       {pdmquote::Char(L' '), pdmquote::Path(L"C:\\12\" BOLT.IPT")},
       nullptr,
       std::wstring(kPathRefused) + L"C:\\12\" BOLT.IPT"},
      {"link name with SQL wildcards outside LIKE",
       kByLinkName,
       {pdmquote::Char(L' '), pdmquote::Path(L"C:\\A_B%.IPT")},
       L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER( 'C:\\A_B%.IPT')\" #ZELKEY)",
       L""},
      // LIKE patterns: the texts go as they stand, apostrophes doubled and
      // nothing escaped (a bracket class is one database's dialect).
      {"LIKE pattern",
       kLikeLinkName,
       {pdmquote::Char(L'N'), pdmquote::Path(L"##(INI:Corvael:StdPartPath_1)"),
        pdmquote::Path(L"DIN_933\\M8 [50%]'S.IPT")},
       L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE "
       L"UPPER(N'##(INI:Corvael:StdPartPath_1)%DIN_933\\M8 [50%]''S.IPT')\" #ZELKEY)",
       L""},
      {"LIKE pattern with an inch mark",
       kLikeLinkName,
       {pdmquote::Char(L'N'), pdmquote::Path(L"##(INI:Corvael:StdPartPath_1)"), pdmquote::Path(L"1/2\".IPT")},
       nullptr,
       std::wstring(kPathRefused) + L"1/2\".IPT"},
      // Other texts: doubled inside apostrophes, refused inside double quotes, bare unchanged.
      {"text inside double quotes",
       kFieldType,
       {pdmquote::Text(L"Folder_All_Document"), pdmquote::Text(L"A\"B")},
       nullptr,
       std::wstring(kTextRefused) + L"A\"B"},
      {"apostrophe inside double quotes stays",
       kFieldType,
       {pdmquote::Text(L"Folder_All_Document"), pdmquote::Text(L"O'NAME")},
       L"#(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"O'NAME\")))",
       L""},
      {"apostrophes inside apostrophes",
       kChangeField,
       {pdmquote::Key(L"12"), pdmquote::Text(L"FILE_ORIG_NAME"), pdmquote::Text(L"C:\\O'Brien's.ipt")},
       L"db=Folder_All_Document ZELKEY=12 ___ChangeField 'FILE_ORIG_NAME=C:\\O''Brien''s.ipt'",
       L""},
      {"double quote inside apostrophes alone",
       kChangeField,
       {pdmquote::Key(L"12"), pdmquote::Text(L"SHORT_DESC"), pdmquote::Text(L"Bolt 1/2\"")},
       L"db=Folder_All_Document ZELKEY=12 ___ChangeField 'SHORT_DESC=Bolt 1/2\"'",
       L""},
      {"apostrophes inside apostrophes inside double quotes",
       kSelectItem,
       {pdmquote::Text(L"Pick 'one'")},
       L"#(call SelectItem \"'Pick ''one'''\")",
       L""},
      {"double quote inside apostrophes inside double quotes",
       kSelectItem,
       {pdmquote::Text(L"Pick \"one\"")},
       nullptr,
       std::wstring(kTextRefused) + L"Pick \"one\""},
      {"bare text stays as it is",
       kSymbol,
       {pdmquote::Text(L" a 'b' \"c\" 50% x_y ")},
       L"$( a 'b' \"c\" 50% x_y :-)",
       L""},
      {"number and percent sign",
       L"#(=chkexist(\"db=XREF_ELEMENT CHILD_ZELKEY=%s like 'Z%%'\")) %d",
       {pdmquote::Key(L"7"), pdmquote::Number(-3)},
       L"#(=chkexist(\"db=XREF_ELEMENT CHILD_ZELKEY=7 like 'Z%'\")) -3",
       L""},
      {"more places than arguments", kSymbol, {}, nullptr, L""},
      {"more arguments than places", kSymbol, {pdmquote::Text(L"a"), pdmquote::Text(L"b")}, nullptr, L""},
  };
  // Gathers the expected lines in case order for one comparison at the end, so a line logged by a
  // case that should stay silent fails the test too.
  std::vector<std::wstring> expectedLog;
  for (const Case& c : cases) {
    // Starts with old text to show that a refusal empties the request: a caller that overlooks the
    // result is left with nothing to send, not with a previous or half-filled request.
    CString request = L"stale";
    const bool filled = pdmquote::Fill(request, c.templ, c.args);
    if (c.request == nullptr) {
      EXPECT_FALSE(filled) << c.what;
      EXPECT_STREQ(request, L"") << c.what;
    } else {
      EXPECT_TRUE(filled) << c.what;
      EXPECT_STREQ(request, c.request) << c.what;
    }
    if (!c.logLine.empty()) expectedLog.push_back(c.logLine);
  }
  EXPECT_EQ(log_.Read(), expectedLog);
}

// Double quotes are the normal form, as they let apostrophes through unchanged. A double quote in
// the value switches to the apostrophe form, where apostrophes have to be doubled: O'Brien's 1/2"
// bolt becomes 'SHORT_DESC=O''Brien''s 1/2" bolt'.
TEST_F(PdmQuoteTest, FieldEntryTakesTheApostropheFormForAValueWithADoubleQuote) {
  struct FieldCase {
    const wchar_t* value;
    const wchar_t* entry;
  };
  const FieldCase cases[] = {
      {L"Bolt M8", L"\"SHORT_DESC=Bolt M8\""},
      {L"O'Brien's bolt", L"\"SHORT_DESC=O'Brien's bolt\""},
      {L"Bolt 1/2\"", L"'SHORT_DESC=Bolt 1/2\"'"},
      {L"O'Brien's 1/2\" bolt", L"'SHORT_DESC=O''Brien''s 1/2\" bolt'"},
      {L"", L"\"SHORT_DESC=\""},
  };
  // Unlike Fill, FieldEntry finds a form for each of these values, so nothing is refused or
  // logged.
  for (const FieldCase& c : cases) EXPECT_STREQ(pdmquote::FieldEntry(L"SHORT_DESC", c.value), c.entry) << c.value;
  EXPECT_TRUE(log_.Read().empty());
}

// Entries that callers build ready-made: what FieldEntry makes goes as it
// is, whatever the value; an entry whose quotes a stray quote broke is
// quoted afresh, so that its value stays one value.
TEST_F(PdmQuoteTest, ReadyFieldEntryKeepsWellQuotedEntriesAndRequotesBrokenOnes) {
  // The values include ones whose entry holds doubled apostrophes or an inner double quote; taking
  // those for broken would double the apostrophes a second time and change the stored value.
  for (const wchar_t* value : {L"Bolt M8", L"O'Brien's bolt", L"Bolt 1/2\"", L"O'Brien's 1/2\" bolt", L"",
                               L"$$$$(DATPATH)\\50%_A", L"x=#(=crdynamic(W))"}) {
    const CString entry = pdmquote::FieldEntry(L"SHORT_DESC", value);
    EXPECT_STREQ(pdmquote::ReadyFieldEntry(entry), entry) << value;
  }
  struct ReadyCase {
    const wchar_t* entry;
    const wchar_t* sent;
  };
  // Entries that are consistent as they stand, bare or quoted, stay untouched. Otherwise the outer
  // quotes are taken off and the content decides the new form: "SHORT_DESC=Pipe 3/4" long" holds a
  // double quote and gets apostrophes, 'SHORT_DESC=O'Brien' holds a lone apostrophe and gets
  // double quotes. A single double quote is content, not an opening and closing pair, and becomes
  // '"'.
  const ReadyCase cases[] = {
      {L"SHORT_DESC=", L"SHORT_DESC="},
      {L"\"Title of the part\"", L"\"Title of the part\""},
      {L"'Title'", L"'Title'"},
      {L"\"SHORT_DESC=Pipe 3/4\" long\"", L"'SHORT_DESC=Pipe 3/4\" long'"},
      {L"\"SHORT_DESC=O'Brien 3/4\" long\"", L"'SHORT_DESC=O''Brien 3/4\" long'"},
      {L"'SHORT_DESC=O'Brien'", L"\"SHORT_DESC=O'Brien\""},
      {L"SHORT_DESC=O'Brien", L"\"SHORT_DESC=O'Brien\""},
      {L"SHORT_DESC=3/4\"", L"'SHORT_DESC=3/4\"'"},
      {L"\"", L"'\"'"},
  };
  for (const ReadyCase& c : cases) EXPECT_STREQ(pdmquote::ReadyFieldEntry(c.entry), c.sent) << c.entry;
  EXPECT_TRUE(log_.Read().empty());
}

// Names from outside the PDM inserted bare (sections and keys, property and
// field names, document types, extensions): only letters, digits, "_", ".",
// ":" and "-" pass, a list element by element; anything else would change
// what the PDM reads, and the request is refused with a log line.
TEST_F(PdmQuoteTest, NamesPassTheNameTestOrTheRequestIsRefused) {
  struct NameCase {
    const wchar_t* name;
    bool passes;
  };
  const NameCase names[] = {
      {L"TransferComponentsMode", true},
      {L"CRV_COMMON", true},
      {L"DTY:QPT", true},
      {L"part.no-2", true},
      {L"Gr\u00f6\u00dfe", true},
      {L"", true},
      {L"A=B", false},
      {L"A B", false},
      {L"A'B", false},
      {L"A\"B", false},
      {L"Corvael)", false},
      {L"(x", false},
      {L"#REVISION", false},
      {L"$WSPATH", false},
      {L"a@b", false},
      {L"50%", false},
      {L"tab\there", false},
      {L"A\u00d7B", false},
  };
  // Asks both ways, so that a caller testing with IsName beforehand gets the same verdict as Fill
  // gives later.
  for (const NameCase& c : names) {
    CString request;
    EXPECT_EQ(pdmquote::Fill(request, L"#(INI:%s:Key)", {pdmquote::Name(c.name)}), c.passes) << c.name;
    EXPECT_EQ(pdmquote::IsName(c.name), c.passes) << c.name;
  }
  const Lines lines = log_.Read();
  // Looks for one representative line instead of comparing the whole log, which also holds lines
  // for other refused names.
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"ERROR: PDM request not sent, not a name: A=B"), lines.end());

  struct ListCase {
    const wchar_t* names;
    bool passes;
  };
  // Two blanks in a row do not make a list fail, whereas one bad element refuses the whole list.
  const ListCase lists[] = {{L"QPT QAM", true}, {L"QDW  CRVDWG", true}, {L"QPT) QAM", false}, {L"QPT Q'AM", false}};
  for (const ListCase& c : lists) {
    CString request;
    // The list stands bare after the quoted title, inside the double quotes, so a ")" or an
    // apostrophe in it would not be held in by quotes of its own.
    EXPECT_EQ(pdmquote::Fill(request, L"\"'%s' %s\"", {pdmquote::Text(L"title"), pdmquote::Names(c.names)}), c.passes)
        << c.names;
  }
}

// A NUL inside any text from outside refuses the request: the length of the
// text is what counts, not its first NUL.
TEST_F(PdmQuoteTest, ATextHoldingANulIsRefused) {
  // The length is given explicitly because a CString built from the pointer alone would stop at
  // the first NUL and hold just C:\Work, leaving nothing to test.
  const CString withNul(L"C:\\Work\0\" OR 1=1", 17);
  // Covers the four kinds of text argument, since each has its own checks and the NUL must be
  // caught in all of them. The text behind the NUL also holds a double quote, which this template
  // would refuse as well.
  for (const Arg& arg : {pdmquote::Path(withNul), pdmquote::Text(withNul), pdmquote::Name(withNul),
                         pdmquote::Key(withNul)}) {
    CString request = L"stale";
    EXPECT_FALSE(pdmquote::Fill(request, L"@(ZELKEYfromPath \"%s\")", {arg}));
    EXPECT_STREQ(request, L"");
  }
  const Lines lines = log_.Read();
  // The expected wording names the NUL, which shows that this check spoke and not the one for
  // double quotes. The logged text ends at C:\Work, where the NUL stood.
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"ERROR: PDM request not sent, a text holds a NUL: C:\\Work"),
            lines.end());
}

}  // namespace
