// The conversions between narrow and wide text that local files need: the
// ANSI code page (1252) and UTF-8, with the size query and the failures;
// the text statistics that tell a UTF-16 file without byte-order mark; and
// the directory test of a path.

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "running_on_wine.h"

namespace {

// The wide text of the bytes, or "(failed <error>)".
std::wstring ToWide(UINT codePage, DWORD flags, const std::string& bytes) {
  SetLastError(0);
  const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (needed == 0) return L"(failed " + std::to_wstring(GetLastError()) + L")";
  std::wstring text(static_cast<std::size_t>(needed), L'\0');
  const int written =
      MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(), needed);
  EXPECT_EQ(written, needed);
  return text;
}

std::string ToNarrow(UINT codePage, DWORD flags, const std::wstring& text, BOOL* usedDefault = nullptr) {
  SetLastError(0);
  const int length = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, usedDefault);
  if (needed == 0) return "(failed " + std::to_string(GetLastError()) + ")";
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  EXPECT_EQ(WideCharToMultiByte(codePage, flags, text.data(), length, bytes.data(), needed, nullptr, usedDefault),
            needed);
  return bytes;
}

TEST(CodePageTest, AnsiIsWesternEuropeanWithItsOwnTableFrom0x80To0x9F) {
  struct Case {
    std::string bytes;
    std::wstring text;
  } const cases[] = {
      {"plain text", L"plain text"},
      {"\x80", L"\u20AC"},
      {"\x8A\x8C\x8E\x9A\x9C\x9E\x9F", L"\u0160\u0152\u017D\u0161\u0153\u017E\u0178"},
      {"\x82\x84\x85\x91\x92\x93\x94\x96\x97\x99", L"\u201A\u201E\u2026\u2018\u2019\u201C\u201D\u2013\u2014\u2122"},
      {"\xA0\xC4\xE9\xFC\xFF", L"\u00A0\u00C4\u00E9\u00FC\u00FF"},
      // The five bytes without a character keep their value as C1 controls.
      {"\x81\x8D\x8F\x90\x9D", L"\u0081\u008D\u008F\u0090\u009D"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(CP_ACP, 0, c.bytes), c.text) << c.bytes;
    EXPECT_EQ(ToNarrow(CP_ACP, 0, c.text), c.bytes) << c.bytes;
  }
}

TEST(CodePageTest, AnsiWritesTheDefaultCharacterForWhatItCannotHold) {
  BOOL usedDefault = FALSE;
  EXPECT_EQ(ToNarrow(CP_ACP, 0, L"x\u4E00y", &usedDefault), "x?y");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(ToNarrow(CP_ACP, 0, L"\u00E9", &usedDefault), "\xE9");
  EXPECT_FALSE(usedDefault);
  char out[4] = {};
  const char star = '*';
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u4E00", 1, out, 4, &star, nullptr), 1);
  EXPECT_EQ(out[0], '*');
}

TEST(CodePageTest, Utf8DecodesAndReplacesOrRefusesInvalidBytes) {
  EXPECT_EQ(ToWide(CP_UTF8, 0, "K\xC3\xA4se \xE2\x82\xAC"), L"K\u00E4se \u20AC");
  EXPECT_EQ(ToWide(CP_UTF8, 0, "a\x80z"), L"a\uFFFDz");
  EXPECT_EQ(ToWide(CP_UTF8, 0, "a\xFFz"), L"a\uFFFDz");
  EXPECT_EQ(ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, "K\xC3\xA4se"), L"K\u00E4se");
  EXPECT_EQ(ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80z"), L"(failed 1113)");
  EXPECT_EQ(ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3"), L"(failed 1113)");
}

TEST(CodePageTest, Utf8Encodes) { EXPECT_EQ(ToNarrow(CP_UTF8, 0, L"K\u00E4se \u20AC"), "K\xC3\xA4se \xE2\x82\xAC"); }

TEST(CodePageTest, Utf8RefusesToReportADefaultCharacter) {
  if (RunningOnWine()) GTEST_SKIP() << "Wine accepts a used-default flag with UTF-8, where Windows refuses it";
  BOOL usedDefault = FALSE;
  char out[8] = {};
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"x", 1, out, 8, nullptr, &usedDefault), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePageTest, SizeQueryTerminatorAndShortBuffer) {
  // -1: the terminated string with its terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00E4", -1, nullptr, 0, nullptr, nullptr), 3);
  wchar_t wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 8), 4);
  EXPECT_EQ(std::wstring(wide), L"abc");

  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 6, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[2];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u20AC", 1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// What the text statistics say of a few lines of an INI file in each
// encoding, with every Unicode and reverse test asked for.
int StatisticsOf(const std::string& bytes) {
  int result = 0xFF;
  IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), &result);
  return result;
}

std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string bytes;
  for (const char c : ascii) {
    bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return bytes;
}

TEST(TextStatisticsTest, TellsLittleEndianBigEndianAndNarrowText) {
  const std::string text = "[Screws]\r\nNumber = 1\r\nMode=2\r\n";
  const int little = StatisticsOf(Utf16(text, false));
  EXPECT_NE(little & IS_TEXT_UNICODE_UNICODE_MASK, 0);
  const int big = StatisticsOf(Utf16(text, true));
  EXPECT_EQ(big & IS_TEXT_UNICODE_UNICODE_MASK, 0);
  EXPECT_NE(big & IS_TEXT_UNICODE_REVERSE_MASK, 0);
  EXPECT_EQ(StatisticsOf(text), 0);
  EXPECT_EQ(StatisticsOf("K\xC3\xA4se = Gouda\r\n"), 0);

  const std::string wide = Utf16(text, false);
  EXPECT_TRUE(IsTextUnicode(wide.data(), static_cast<int>(wide.size()), nullptr));
  EXPECT_FALSE(IsTextUnicode(text.data(), static_cast<int>(text.size()), nullptr));
}

class PathIsDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    std::FILE* file = std::fopen((folder_ + "/file.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  const std::string folder_ = "path_is_directory_test_" + std::to_string(GetCurrentProcessId());
  const std::wstring wideFolder_ = std::wstring(folder_.begin(), folder_.end());
};

TEST_F(PathIsDirectoryTest, AnswersForFoldersOnly) {
  EXPECT_NE(PathIsDirectoryW(wideFolder_.c_str()), FALSE);
  EXPECT_NE(PathIsDirectoryW((wideFolder_ + L"\\").c_str()), FALSE);
  EXPECT_EQ(PathIsDirectoryW((wideFolder_ + L"\\file.txt").c_str()), FALSE);
  EXPECT_EQ(PathIsDirectoryW((wideFolder_ + L"\\missing").c_str()), FALSE);
  EXPECT_EQ(PathIsDirectoryW(L""), FALSE);
}

}  // namespace
