// A file's attributes, size and last write time, and folders made with their
// missing parents: written against the SDK's API only.

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("file_status_test_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::wstring PathOf(const char* name) const { return (folder_ / name).wstring(); }

  fs::path folder_;
};

ULONGLONG Units(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

TEST_F(FileStatusTest, AFileHasItsSizeAndAWriteTimeThatFollowsItsChanges) {
  std::ofstream(folder_ / "a.dwf", std::ios::binary) << "12345";
  // Set explicitly, so that no clock granularity or deferred update of the
  // file system decides the order.
  const auto later = fs::last_write_time(folder_ / "a.dwf");
  fs::last_write_time(folder_ / "a.dwf", later);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(PathOf("a.dwf").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

  fs::last_write_time(folder_ / "a.dwf", later - std::chrono::hours(1));
  WIN32_FILE_ATTRIBUTE_DATA older{};
  ASSERT_TRUE(GetFileAttributesExW(PathOf("a.dwf").c_str(), GetFileExInfoStandard, &older));
  EXPECT_EQ(Units(data.ftLastWriteTime) - Units(older.ftLastWriteTime), 36000000000ULL);
}

TEST_F(FileStatusTest, AFolderAndAMissingFile) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(folder_.wstring().c_str(), GetFileExInfoStandard, &data));
  EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  SetLastError(0);
  EXPECT_FALSE(GetFileAttributesExW(PathOf("missing.dwf").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileStatusTest, FoldersAreMadeWithTheirMissingParents) {
  const std::wstring nested = PathOf("one") + L"\\two\\three";
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, nested.c_str(), nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(fs::is_directory(folder_ / "one" / "two" / "three") || fs::is_directory(fs::path(nested)));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, nested.c_str(), nullptr), ERROR_ALREADY_EXISTS);
  std::ofstream(folder_ / "file") << "x";
  EXPECT_NE(SHCreateDirectoryExW(nullptr, PathOf("file").c_str(), nullptr), ERROR_SUCCESS) << "a file has the name";
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, L"relative\\folder", nullptr), ERROR_BAD_PATHNAME);
}

TEST_F(FileStatusTest, FindingTheExactNameAnswersTheEntryAndNothingForAMissingOne) {
  std::ofstream(folder_ / "Markup.dwf", std::ios::binary) << "123";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(PathOf("Markup.dwf").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(found.cFileName, L"Markup.dwf");
  EXPECT_EQ(found.nFileSizeLow, 3u);
  EXPECT_EQ(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(FindClose(search));

  SetLastError(0);
  EXPECT_EQ(FindFirstFileW(PathOf("Other.dwf").c_str(), &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileStatusTest, DeletingRemovesAFileAndRefusesWhatItCannotDelete) {
  std::ofstream(folder_ / "AttTemp.xxx", std::ios::binary) << "x";
  EXPECT_TRUE(DeleteFileW(PathOf("AttTemp.xxx").c_str()));
  EXPECT_FALSE(fs::exists(folder_ / "AttTemp.xxx"));

  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(PathOf("AttTemp.xxx").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  fs::create_directories(folder_ / "sub");
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(PathOf("sub").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(fs::exists(folder_ / "sub"));
}

}  // namespace
