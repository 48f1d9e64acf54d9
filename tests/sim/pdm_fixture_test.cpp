// The fixture format of the simulated Kestrana client: what each section
// puts into the model, and the refusals that name the line.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/pdm/fixture.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/local_files.h"
#include "tests/temp_path.h"

namespace sim::pdm {
namespace {

TEST(PdmFixtureTest, EachSectionFillsItsPartOfTheModel) {
  PdmModel model;
  std::wstring error;
  ASSERT_EQ(S_OK, LoadFixture(LR"(
# the client shows the bracket
[client]
current document = 1001

[Document 1001]
path = C:\Work\Bracket.crvprt
SHORT_DESC = "  Bracket, left  "
FILE_TYPE=QPT
  ; an indented comment
[part 2001]
IDENT = P-100
[configuration CRV_COMMON]
MsgForReservation = 3
[texts]
crvt230 = Corvael = CAD
[symbols]
WSPATH = C:\Kestrana\Workspace\
Empty =
[application]
LogLevel = 15
[field types]
FILE_LINKNAME = W
[dialogs]
ConfirmNewModal = C:\Work\Plate.crvprt
ConfirmNewModal = !
[new document fields]
DynamicRights = R;W
)",
                              model, &error))
      << error;

  const Record* bracket = model.CurrentDocument();
  ASSERT_NE(nullptr, bracket);
  EXPECT_EQ(L"1001", bracket->key);
  EXPECT_EQ(L"C:\\Work\\Bracket.crvprt", bracket->path);
  EXPECT_EQ(L"  Bracket, left  ", bracket->Field(L"short_desc"));
  EXPECT_EQ(L"QPT", bracket->Field(L"FILE_TYPE"));
  EXPECT_EQ(L"1001", bracket->Field(L"ZELKEY"));
  EXPECT_FALSE(bracket->Field(L"path"));

  const Record* part = model.FindRecord(Folder::kParts, L"2001");
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(L"P-100", part->Field(L"IDENT"));
  EXPECT_EQ(nullptr, model.FindRecord(Folder::kDocuments, L"2001"));

  EXPECT_EQ(L"3", model.Configuration(L"crv_common", L"MSGFORRESERVATION"));
  EXPECT_EQ(L"Corvael = CAD", model.Text(L"CRVT230"));
  EXPECT_EQ(L"C:\\Kestrana\\Workspace\\", model.Symbol(L"WSPATH"));
  EXPECT_FALSE(model.Symbol(L"Empty"));
  EXPECT_EQ(L"15", model.ApplicationValue(L"LogLevel"));
  EXPECT_EQ(L"W", model.FieldType(L"file_linkname"));
  // The designer's answers, in the order of their lines.
  EXPECT_EQ(L"C:\\Work\\Plate.crvprt", model.Dialogs().TakeAnswer(L"ConfirmNewModal"));
  EXPECT_EQ(L"!", model.Dialogs().TakeAnswer(L"ConfirmNewModal"));
  EXPECT_EQ(std::nullopt, model.Dialogs().TakeAnswer(L"ConfirmNewModal"));
  EXPECT_EQ((DialogSymbols{{L"DynamicRights", L"R;W"}}), model.Dialogs().NewDocumentFields());
}

struct RefusalCase {
  const wchar_t* fixture;
  const wchar_t* error;
};

class PdmFixtureRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(PdmFixtureRefusalTest, NamesTheLine) {
  PdmModel model;
  std::wstring error;
  EXPECT_EQ(E_INVALIDARG, LoadFixture(GetParam().fixture, model, &error));
  EXPECT_EQ(GetParam().error, error);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, PdmFixtureRefusalTest,
    testing::Values(RefusalCase{L"LogLevel = 15", L"line 1: a value outside any section"},
                    RefusalCase{L"[document]\npath = x", L"line 1: unknown section [document]"},
                    RefusalCase{L"[texts\ncrvt1 = x", L"line 1: unknown section [texts"},
                    RefusalCase{L"[warehouse]", L"line 1: unknown section [warehouse]"},
                    RefusalCase{L"[texts]\n\ncrvt1", L"line 3: expected name = value"},
                    RefusalCase{L"[texts]\n= x", L"line 2: expected name = value"},
                    RefusalCase{L"[document 1]\nZELKEY = 2", L"line 2: the ZELKEY is the section's name"},
                    RefusalCase{L"[client]\nuser = x", L"line 2: the client knows no \"user\""},
                    RefusalCase{L"[texts]\n| a line", L"line 2: a \"|\" line outside a [file ...] section"},
                    RefusalCase{L"[folder C:\\Lib]\n| a line", L"line 2: a \"|\" line outside a [file ...] section"},
                    RefusalCase{L"[file C:\\x.ini]\nencoding = latin",
                                L"line 2: no encoding \"latin\" (ansi, utf-8, utf-8 with mark, utf-16)"}));

TEST(PdmFixtureTest, ReadsAUtf8FileWithOrWithoutItsByteOrderMark) {
  const std::filesystem::path file = zeltest::ProcessTempPath("sim_pdm_fixture_test", ".pdm");
  for (const char* bom : {"", "\xEF\xBB\xBF"}) {
    {
      std::ofstream out(file, std::ios::binary);
      out << bom
          << "[texts]\r\ncrvt230 = Gr\xC3\xB6\xC3\x9F"
             "e \xE2\x82\xAC\r\n";
    }
    PdmModel model;
    std::wstring error;
    ASSERT_EQ(S_OK, LoadFixtureFile(file, model, &error)) << error;
    EXPECT_EQ(L"Gr\u00F6\u00DFe \u20AC", model.Text(L"crvt230"));
  }
  std::filesystem::remove(file);

  PdmModel model;
  std::wstring error;
  EXPECT_EQ(E_FAIL, LoadFixtureFile(file, model, &error));
  EXPECT_NE(std::wstring::npos, error.find(L"cannot read"));
}

// The local files a PDM configuration names: lines kept as written after
// the "|" and one blank, each ended with CR LF in the file's encoding.
TEST(PdmFixtureTest, LocalFilesAndFoldersArePlacedWhenTheClientLoadsItsFixture) {
  const std::wstring folder = L"sim_local_files_" + std::to_wstring(GetCurrentProcessId());
  KestranaClient client;
  ASSERT_EQ(S_OK, client.StartResult());
  std::wstring error;
  ASSERT_EQ(S_OK, client.LoadFixture(L"[file " + folder +
                                         L"\\Config\\ansi.ini]\n"
                                         L"| [Gr\u00FC\u00DFe]\n|\n|  k = \u20AC\n"
                                         L"[file " +
                                         folder +
                                         L"\\wide.ini]\nencoding = utf-16\n| \u00E4\n"
                                         L"[file " +
                                         folder +
                                         L"\\marked.ini]\nencoding = utf-8 with mark\n| \u00E4\n"
                                         L"[folder " +
                                         folder + L"\\Libraries\\Nuts]\n",
                                     &error))
      << error;
  auto bytesOf = [&](const wchar_t* name) {
    std::ifstream file(LocalPathOf(folder + name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(bytesOf(L"\\Config\\ansi.ini"),
            "[Gr\xFC\xDF"
            "e]\r\n\r\n k = \x80\r\n");
  EXPECT_EQ(bytesOf(L"\\wide.ini"), std::string("\xFF\xFE\xE4\0\r\0\n\0", 8));
  EXPECT_EQ(bytesOf(L"\\marked.ini"), "\xEF\xBB\xBF\xC3\xA4\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(LocalPathOf(folder + L"\\Libraries\\Nuts")));
  std::filesystem::remove_all(LocalPathOf(folder));
}

}  // namespace
}  // namespace sim::pdm
