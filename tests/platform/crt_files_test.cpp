// The C runtime's wide fopen and the local calendar time, as the add-in's
// log uses them: written against the runtime's API only.

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <io.h>

namespace {

// A file in the working directory, removed again whatever the test did.
class ScratchFile : public ::testing::Test {
 protected:
  static constexpr const wchar_t* kName = L"crt_files_test.bin";
  void TearDown() override { std::filesystem::remove("crt_files_test.bin"); }

  std::string ReadAll(const wchar_t* name) {
    FILE* file = _wfopen(name, L"rb");
    if (!file) return "(cannot open)";
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
  }
};

TEST_F(ScratchFile, AppendingKeepsWhatIsThereAndWritesBytesUntranslated) {
  FILE* file = _wfopen(kName, L"ab");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 0, SEEK_END);
  EXPECT_EQ(std::ftell(file), 0);
  std::fwrite("A\r\n\0", 1, 4, file);
  std::fclose(file);

  file = _wfopen(kName, L"ab");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 0, SEEK_END);
  EXPECT_EQ(std::ftell(file), 4);
  std::fwrite("\n", 1, 1, file);
  std::fclose(file);

  EXPECT_EQ(ReadAll(kName), std::string("A\r\n\0\n", 5));
}

TEST_F(ScratchFile, FindsTheFileWithoutRegardToCase) {
  FILE* file = _wfopen(kName, L"wb");
  ASSERT_NE(file, nullptr);
  std::fputs("x", file);
  std::fclose(file);
  EXPECT_EQ(ReadAll(L"CRT_Files_Test.BIN"), "x");
}

TEST_F(ScratchFile, MissingFileOrFolderCannotBeReadOrCreated) {
  EXPECT_EQ(_wfopen(kName, L"rb"), nullptr);
  EXPECT_EQ(_wfopen(L"crt_files_missing_folder\\x.bin", L"ab"), nullptr);
}

TEST_F(ScratchFile, RemovingFindsTheFileWithoutRegardToCaseAndFailsWithoutOne) {
  FILE* file = _wfopen(kName, L"wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(_wremove(L"CRT_Files_Test.BIN"), 0);
  EXPECT_EQ(_waccess(kName, 0), -1) << "the file is gone";
  errno = 0;
  EXPECT_EQ(_wremove(kName), -1);
  EXPECT_EQ(errno, ENOENT);
}

// Day of the week of a Gregorian date, 0 = Sunday (Sakamoto's method).
int DayOfWeek(int year, int month, int day) {
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

TEST(LocalTime, IsACalendarDateWithItsOwnDayOfTheWeek) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2020);
  ASSERT_GE(now.wMonth, 1);
  ASSERT_LE(now.wMonth, 12);
  EXPECT_GE(now.wDay, 1);
  EXPECT_LE(now.wDay, 31);
  EXPECT_LT(now.wHour, 24);
  EXPECT_LT(now.wMinute, 60);
  EXPECT_LT(now.wSecond, 61);
  EXPECT_LT(now.wMilliseconds, 1000);
  EXPECT_EQ(now.wDayOfWeek, DayOfWeek(now.wYear, now.wMonth, now.wDay));
}

}  // namespace
