// _wfopen takes Windows paths below the process's file root, as the other
// file functions of the stand-in do, and Linux paths as they are.

#include <stdlib.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <io.h>

#include "zelwin/files.h"

namespace {

namespace fs = std::filesystem;

class WideOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zelwin-wfopen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "c" / "Work");
    previousRoot_ = zelwin::GetFileRoot();
    zelwin::SetFileRoot(root_.wstring());
  }
  void TearDown() override {
    zelwin::SetFileRoot(previousRoot_);
    fs::remove_all(root_);
  }

  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_;
  std::wstring previousRoot_;
};

TEST_F(WideOpenTest, MapsADrivePathBelowTheRootResolvingCase) {
  FILE* file = _wfopen(L"C:\\WORK\\crvlog.err", L"ab");
  ASSERT_NE(file, nullptr);
  std::fputs("line", file);
  std::fclose(file);
  EXPECT_EQ(Contents(root_ / "c" / "Work" / "crvlog.err"), "line");
}

TEST_F(WideOpenTest, TakesALinuxPathAsItIs) {
  const fs::path linuxPath = root_ / "plain.txt";
  FILE* file = _wfopen(linuxPath.wstring().c_str(), L"wt");
  ASSERT_NE(file, nullptr);
  std::fputs("a\n", file);
  std::fclose(file);
  EXPECT_EQ(Contents(linuxPath), "a\n");  // text mode translates nothing here
}

TEST_F(WideOpenTest, RefusesModesThatFopenDoesNotKnow) {
  errno = 0;
  EXPECT_EQ(_wfopen(L"C:\\Work\\x.txt", L"w, ccs=UTF-16LE"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_wfopen(L"C:\\Work\\x.txt", L""), nullptr);
  EXPECT_FALSE(fs::exists(root_ / "c" / "Work" / "x.txt"));
}

}  // namespace
