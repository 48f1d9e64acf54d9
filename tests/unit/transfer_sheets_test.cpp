// The transfer data files: how the reader splits small texts into sections
// and typed entries, which file a document's kind chooses, and how the
// property manager reads each file once, keeps it, and asks the PDM again
// after a failed load, seen in the requests that reach the simulated client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registration_support.h"
#include "transfer/PropSet.h"
#include "transfer/PropertyManager.h"

namespace {

using namespace registrationtest;

// A set as one line per section and entry: "[name]", "key|type|value".
std::vector<std::wstring> Describe(const CPropSet& set) {
  // The types appear as VARTYPE numbers: 3 is VT_I4, 5 VT_R8, 7 VT_DATE, 8 VT_BSTR and 11 VT_BOOL.
  // The brackets are added here, whether or not the file had a closing one.
  std::vector<std::wstring> lines;
  for (const auto& sheet : set.m_Sheets) {
    lines.push_back(L"[" + std::wstring(static_cast<const wchar_t*>(sheet->GetName())) + L"]");
    for (const auto& entry : sheet->m_Properties)
      lines.push_back(std::wstring(static_cast<const wchar_t*>(entry->m_strKey)) + L"|" + std::to_wstring(entry->m_vt) +
                      L"|" + static_cast<const wchar_t*>(entry->m_strValue));
  }
  return lines;
}

class PropSetFile : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a test that never wrote the file can
    // still end normally.
    std::filesystem::remove(path_, ignored);
  }
  bool Load(const std::string& bytes, CPropSet& set) {
    // Truncation lets each row of a table replace the text of the row before it. The temporary
    // stream closes the file before Load reads it.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    return set.Load(CString(path_.wstring().c_str()));
  }

  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("zeld_prop_set_" + std::to_string(GetCurrentProcessId()) + ".txt");
};

TEST_F(PropSetFile, SmallTextsGiveTheirSectionsAndEntries) {
  struct Row {
    const char* text;
    std::vector<std::wstring> set;
  };
  // A key ends at the first "=". Blanks are cut at the ends of the line but kept around the "=",
  // so "  a = b  " gives "a " and " b". One known letter after a comma sets the type; an unknown
  // one, or two suffixes as in "k,R,I", give text. In the summary section a Thumbnail is left out
  // when it is text but kept as a number, and entries before the first section are dropped.
  const Row rows[] = {
      {"[Summary Information]\r\nTitle=TITLE\r\n", {L"[Summary Information]", L"Title|8|TITLE"}},
      {"[A]]\nx=1\n[B\ny=2", {L"[A]]", L"x|8|1", L"[B]", L"y|8|2"}},
      {"[S]\nMass,R=WEIGHT\nDate,d=WHEN\nCount,I=N\nFlag,b=F\nFlag,X=1\nk,R,I=v\n",
       {L"[S]", L"Mass|5|WEIGHT", L"Date|7|WHEN", L"Count|3|N", L"Flag|11|F", L"Flag|8|1", L"k|8|v"}},
      {"[S]\n  a = b  \n", {L"[S]", L"a |8| b"}},
      {"[S]\na=b=c\n", {L"[S]", L"a|8|b=c"}},
      {"before=1\n[S]\nno equals here\n   ; comment\n;x=1\n\nk=v", {L"[S]", L"k|8|v"}},
      {"[summary information]\nThumbnail=PIC\nthumbnail=PIC\nThumbnail,I=3\nTitle=T\n",
       {L"[summary information]", L"Thumbnail|3|3", L"Title|8|T"}},
      {"[Other]\nThumbnail=PIC\n", {L"[Other]", L"Thumbnail|8|PIC"}},
      {"[ Spaced ]\n[S]\n[S]\nk=v\n", {L"[ Spaced ]", L"[S]", L"[S]", L"k|8|v"}},
      {"[S]\nk=v\nk=w\n", {L"[S]", L"k|8|v", L"k|8|w"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    CPropSet set;
    EXPECT_TRUE(Load(row.text, set));
    EXPECT_EQ(Describe(set), row.set);
  }
}

// The bracket is not the section name of "[B": everything after "[" is.
TEST_F(PropSetFile, ASectionLineWithoutClosingBracketIsNamedByAllAfterTheOpeningOne) {
  CPropSet set;
  ASSERT_TRUE(Load("[B\ny=2", set));
  // Describe would print "[B]" for a name with or without its own bracket error, so the name
  // itself is compared here.
  EXPECT_EQ(set.m_Sheets.front()->GetName(), L"B");
}

TEST_F(PropSetFile, AFileWithoutSectionOrThatCannotBeOpenedLoadsAsFalse) {
  CPropSet comments;
  // The entry stands before any section and is dropped, which leaves the set empty although the
  // file could be read.
  EXPECT_FALSE(Load("; only comments\nk=v\n", comments));
  CPropSet missing;
  EXPECT_FALSE(missing.Load(L"C:\\ZeldNoSuchFolder\\missing.txt"));
  EXPECT_TRUE(missing.m_Sheets.empty());
}

TEST_F(PropSetFile, AUtf16FileAndALongLineInPieces) {
  const std::wstring text = L"[User Defined Properties]\r\nPart Number=#(PARTNO)\r\n";
  std::string bytes = "\xFF\xFE";
  // The braces append two bytes for each character, low byte first, and so keep the zero bytes.
  for (const wchar_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  CPropSet utf16;
  ASSERT_TRUE(Load(bytes, utf16));
  EXPECT_EQ(Describe(utf16), (std::vector<std::wstring>{L"[User Defined Properties]", L"Part Number|8|#(PARTNO)"}));
  // The reader hands a line of more than its buffer in pieces; each piece
  // is parsed as a line of its own.
  CPropSet longLine;
  // The first piece is 997 characters, "K=" and 995 of the 1500 letters. The other 505 begin the
  // second piece, and the "=" before "tail" makes them the key of a second entry.
  ASSERT_TRUE(Load("[S]\nK=" + std::string(1500, 'v') + "=tail\n", longLine));
  ASSERT_EQ(longLine.m_Sheets.front()->m_Properties.size(), 2u);
  EXPECT_EQ(longLine.m_Sheets.front()->m_Properties[0]->m_strKey, L"K");
  EXPECT_EQ(longLine.m_Sheets.front()->m_Properties[1]->m_strKey, CString(std::wstring(505, L'v').c_str()));
  EXPECT_EQ(longLine.m_Sheets.front()->m_Properties[1]->m_strValue, L"tail");
}

TEST_F(PropSetFile, FindSheetTakesTheFirstOfANameLetterCaseAside) {
  CPropSet set;
  ASSERT_TRUE(Load("[Props]\na=1\n[PROPS]\nb=2\n", set));
  // The pointers are compared, which shows that the earlier section is found even when the later
  // one matches the letter case exactly.
  EXPECT_EQ(set.FindSheet(L"props"), set.m_Sheets[0].get());
  EXPECT_EQ(set.FindSheet(L"PROPS"), set.m_Sheets[0].get());
  EXPECT_EQ(set.FindSheet(L"Other"), nullptr);
}

TEST(SheetChoice, TheDocumentsKindChoosesItsSheet) {
  using M = CPropertyManager;
  struct Row {
    const char* what;
    // In the rows the facts stand in this order: document type, DWG flag, library flag, Varipiece
    // flag and kind, Varigroup flag and kind.
    M::SheetFacts facts;
    const wchar_t* key;
  };
  // The library flag counts only when it is 1, and then goes before Varipiece: a library part that
  // is also a member still gets STDQPT. With flag 2 the part is treated as an ordinary one, and
  // the unknown type 0 falls back to QPT.
  const Row rows[] = {
      {"part", {12290, false, 0, 0, 0, 0, 0}, L"QPT"},
      {"assembly", {12291, false, 0, 0, 0, 0, 0}, L"QAM"},
      {"Varigroup factory", {12291, false, 0, 0, 0, 1, 1}, L"VARIGROUP"},
      {"Varigroup member", {12291, false, 0, 0, 0, 1, 2}, L"VARIGROUPMEMBER"},
      {"drawing", {12292, false, 0, 0, 0, 0, 0}, L"QDW"},
      {"DWG drawing", {12292, true, 0, 0, 0, 0, 0}, L"CRVDWG"},
      {"presentation", {12293, false, 0, 0, 0, 0, 0}, L"QPN"},
      {"library part", {12290, false, 1, 0, 0, 0, 0}, L"STDQPT"},
      {"library part that is a Varipiece member", {12290, false, 1, 1, 2, 0, 0}, L"STDQPT"},
      {"library flag 2", {12290, false, 2, 0, 0, 0, 0}, L"QPT"},
      {"Varipiece factory", {12290, false, 0, 1, 1, 0, 0}, L"VARIPIECE"},
      {"Varipiece standard member", {12290, false, 0, 1, 2, 0, 0}, L"VARIPIECESTD"},
      {"Varipiece user member", {12290, false, 0, 1, 3, 0, 0}, L"VARIPIECEUSER"},
      {"a type the host does not name", {0, false, 0, 0, 0, 0, 0}, L"QPT"},
  };
  for (const Row& row : rows) {
    // ChooseSheet decides and SheetKey turns the decision into its name. EXPECT_STREQ compares the
    // characters, where EXPECT_EQ would compare two pointers.
    EXPECT_STREQ(M::SheetKey(M::ChooseSheet(row.facts)), row.key) << row.what;
  }
}

// The sheet cache by the requests it sends: a file named and readable is
// read once and shared; a kind whose file the PDM does not name is asked
// again every time.
class SheetCacheTest : public RegistrationTest {
 protected:
  void SetUp() override {
    // The fixture names files below the test folder, so it is put together at run time. The base
    // version is called by its qualified name, because the override would return the still empty
    // fixture_. No content is given for missing.txt, which makes the DWG load fail.
    fixture_ = std::wstring(RegistrationTest::Fixture()) +
               LR"(
[configuration QDW]
TransferDataFile = )" +
               File(L"drawing.txt") +
               LR"(

[configuration CRVDWG]
TransferDataFile = )" +
               File(L"missing.txt") +
               LR"(

[configuration CRV_COMMON]
TransferDataFileForVirtualComponent = )" +
               File(L"virtual.txt") +
               LR"(

[part 7001]
IDENT = V-1

[part 7002]
IDENT = V-2

[file )" + File(L"drawing.txt") +
               LR"(]
| [Summary Information]
| Title=#TITLE

[file )" + File(L"virtual.txt") +
               LR"(]
| [PropertiesToKESTRANA]
| Mass,R=MASS
)";
    // This comes after the text is complete, since the base class sets up its client from the
    // fixture.
    RegistrationTest::SetUp();
  }
  // The pointer stays valid only while fixture_ is unchanged, so the text must not be edited after
  // SetUp.
  const wchar_t* Fixture() const override { return fixture_.c_str(); }
  static std::wstring File(const wchar_t* name) { return Folder() + L"\\Transfer\\" + name; }
  Document* Drawing(const std::wstring& name) {
    Document* drawing = nullptr;
    // A function that returns a value cannot use ASSERT_EQ, so a failed opening is reported here
    // and the test goes on with whatever pointer it has.
    EXPECT_EQ(host_.User().OpenDocument(Folder() + L"\\" + name, &drawing), S_OK);
    return drawing;
  }

  std::wstring fixture_;
  // GoogleTest makes a new fixture object for each test, so every test starts with an empty sheet
  // cache.
  CPropertyManager manager_;
};

TEST_F(SheetCacheTest, ALoadedSheetIsKeptAndSharedAFailedOneIsAskedAgain) {
  Document* first = Drawing(L"First.qdw");
  Document* second = Drawing(L"Second.qdw");
  Document* dwg = Drawing(L"Sheet.DWG");
  // Takes away the requests that opening the three documents sent, so that the counts below start
  // from nothing.
  Requests();
  CPropSet* sheet = manager_.GetPropSheetForDocument(first, 0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(Describe(*sheet), (std::vector<std::wstring>{L"[Summary Information]", L"Title|8|#TITLE"}));
  EXPECT_EQ(RequestsHolding(L"TransferDataFile").size(), 1u);
  // The second drawing is of the same kind, so it gets the very same set, not an equal copy, and
  // the next line shows that the PDM was not asked for it.
  EXPECT_EQ(manager_.GetPropSheetForDocument(second, 0), sheet);
  EXPECT_TRUE(RequestsHolding(L"TransferDataFile").empty());
  // RequestsHolding yields only what arrived since the last look, so one request in each round
  // means that the failed load was not remembered.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(manager_.GetPropSheetForDocument(dwg, 0), nullptr);
    const Lines asked = RequestsHolding(L"TransferDataFile");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked.front().find(L"#(INI:CRVDWG:TransferDataFile)"), std::wstring::npos) << asked.front();
  }
}

TEST_F(SheetCacheTest, TheVirtualComponentSheetOfTheFirstKeyServesEveryLaterKey) {
  CPropSet* sheet = manager_.GetVirtualComponentSheet(L"7001");
  ASSERT_NE(sheet, nullptr);
  EXPECT_NE(sheet->FindSheet(L"PropertiesToKESTRANA"), nullptr);
  EXPECT_EQ(RequestsHolding(L"TransferDataFileForVirtualComponent").size(), 1u);
  EXPECT_EQ(manager_.GetVirtualComponentSheet(L"7002"), sheet);
  // Even an empty key gets the loaded sheet: once a sheet is held, the key no longer plays a part.
  EXPECT_EQ(manager_.GetVirtualComponentSheet(L""), sheet);
  EXPECT_TRUE(RequestsHolding(L"TransferDataFileForVirtualComponent").empty());
}

}  // namespace
