// The DDE client against a Kestrana DDE service registered in the process:
// what reaches the service, the result codes and the lines of log_dde.err.
#include <atlbase.h>
#include <ddeml.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "pdm/wkstdde.h"
#include "zelwin/dde.h"

namespace {

constexpr wchar_t kService[] = L"ZEL.KESTRANA5.DDE";
constexpr wchar_t kTopic[] = L"System";

// The client's DDE service: answers BUSY a number of times, then the chosen
// answer; records every command's bytes; can hold a command until released.
class FakeDdeService {
 public:
  void Register() {
    zelwin::RegisterDdeService(kService, kTopic, [this](const std::vector<BYTE>& data) { return Receive(data); });
  }
  ~FakeDdeService() { zelwin::UnregisterDdeService(kService, kTopic); }

  void SetBusyTimes(int times) { busyTimes_ = times; }
  void SetAnswer(UINT error) { answer_ = error; }
  void Hold() { held_ = true; }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  bool WaitForCommands(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return received_.size() >= count; });
  }
  std::vector<std::vector<BYTE>> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  int Attempts() const { return attempts_; }

 private:
  UINT Receive(const std::vector<BYTE>& data) {
    ++attempts_;
    if (busyTimes_ > 0) {
      --busyTimes_;
      return DMLERR_BUSY;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    received_.push_back(data);
    changed_.notify_all();
    changed_.wait(lock, [&] { return !held_; });
    return answer_;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<BYTE>> received_;
  int busyTimes_ = 0;
  int attempts_ = 0;
  bool held_ = false;
  UINT answer_ = DMLERR_NO_ERROR;
};

std::vector<BYTE> Utf16Bytes(const std::wstring& text) {
  std::vector<BYTE> bytes;
  for (wchar_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
  }
  return bytes;
}

class DdeClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDirectory_ = std::filesystem::current_path();
    directory_ = std::filesystem::temp_directory_path() / ("wkstdde_test_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previousDirectory_);
    std::filesystem::remove_all(directory_);
  }

  // The log's lines without their time stamps (24 characters), and whether
  // the file began with the byte-order mark.
  std::vector<std::wstring> LogLines(bool* hasByteOrderMark = nullptr) {
    std::ifstream file(directory_ / "log_dde.err", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::wstring text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      text +=
          static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (hasByteOrderMark) *hasByteOrderMark = !text.empty() && text[0] == 0xFEFF;
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    std::vector<std::wstring> lines;
    for (size_t end; (end = text.find(L"\r\n")) != std::wstring::npos; text.erase(0, end + 2))
      lines.push_back(text.substr(0, end).substr(24));
    EXPECT_TRUE(text.empty()) << "every line ends in CR LF";
    return lines;
  }

  std::filesystem::path previousDirectory_;
  std::filesystem::path directory_;
  FakeDdeService service_;
};

TEST_F(DdeClientTest, WithoutTheServiceNoConversationOpens) {
  EXPECT_EQ(-3, ddeexec(kService, kTopic, L"front", 0));
  bool byteOrderMark = false;
  EXPECT_EQ(std::vector<std::wstring>{L" :wkstdde (00300)ddeexec(ZEL.KESTRANA5.DDE System)front -> DDE Connect Error"},
            LogLines(&byteOrderMark));
  EXPECT_TRUE(byteOrderMark);

  EXPECT_EQ(-2, ddeexec(kService, kTopic, nullptr, 0));
  const std::vector<std::wstring> lines = LogLines(&byteOrderMark);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(L" :wkstdde (00286)ddeexec(ZEL.KESTRANA5.DDE System)(null) -> Argument NULL!", lines[1]);
  EXPECT_TRUE(byteOrderMark) << "one mark, at the start of the file";
}

TEST_F(DdeClientTest, TheCommandCarriesItsWholeUtf16Terminator) {
  service_.Register();
  EXPECT_EQ(0, ddeexec(kService, kTopic, L"front", 0));
  const std::vector<std::vector<BYTE>> received = service_.Received();
  ASSERT_EQ(1u, received.size());
  EXPECT_EQ(2u * (5 + 1), received[0].size());
  EXPECT_EQ(Utf16Bytes(std::wstring(L"front") + L'\0'), received[0]);
  EXPECT_TRUE(LogLines().empty()) << "a successful execution writes no line";
}

struct BusyCase {
  int busyTimes;
  int expectedResult;
  int expectedAttempts;
};

class DdeBusyTest : public DdeClientTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(DdeBusyTest, ABusyServerIsAskedAgainUpTo5000TimesWithoutALine) {
  service_.SetBusyTimes(GetParam().busyTimes);
  service_.Register();
  EXPECT_EQ(GetParam().expectedResult, ddeexec(kService, kTopic, L"front", 0));
  EXPECT_EQ(GetParam().expectedAttempts, service_.Attempts());
  EXPECT_TRUE(LogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(BusyThenReady, DdeBusyTest,
                         ::testing::Values(BusyCase{3, 0, 4}, BusyCase{4999, 0, 5000}, BusyCase{5000, -4, 5000}));

TEST_F(DdeClientTest, AFailingServiceIsLoggedWithTheErrorName) {
  service_.SetAnswer(DMLERR_NOTPROCESSED);
  service_.Register();
  EXPECT_EQ(-4, ddeexec(kService, kTopic, L"front", 0));
  service_.SetAnswer(0x1234);
  EXPECT_EQ(-4, ddeexec(kService, kTopic, L"open", 5000));
  EXPECT_EQ((std::vector<std::wstring>{L" :wkstdde (00368)ddeexec(ZEL.KESTRANA5.DDE System)front -> NOTPROCESSED",
                                       L" :wkstdde (00368)ddeexec(ZEL.KESTRANA5.DDE System)open -> unknown"}),
            LogLines());
}

TEST_F(DdeClientTest, ASecondExecutionWhileOneRunsIsTurnedAway) {
  service_.Hold();
  service_.Register();
  const LONG locksBefore = _Module.GetLockCount();
  EXPECT_EQ(-3, ddeexec(kService, L"Other", L"front", 0)) << "sets the last result";

  std::wstring command = L"front";
  EXPECT_EQ(-3, ddeexecasync(kService, kTopic, command.c_str(), 0)) << "the previous result";
  command.assign(L"XXXXX");
  ASSERT_TRUE(service_.WaitForCommands(1));
  EXPECT_EQ(locksBefore + 1, _Module.GetLockCount()) << "the module stays locked while the thread runs";
  EXPECT_EQ(-1, ddeexec(kService, kTopic, L"front", 0));
  service_.Release();
  for (int i = 0; i < 1000 && _Module.GetLockCount() != locksBefore; ++i) Sleep(10);
  ASSERT_EQ(locksBefore, _Module.GetLockCount());

  EXPECT_EQ(Utf16Bytes(std::wstring(L"front") + L'\0'), service_.Received()[0]) << "the thread owns its copy";
  EXPECT_EQ(0, ddeexecasync(kService, kTopic, L"front", 0)) << "the first asynchronous execution's result";
  ASSERT_TRUE(service_.WaitForCommands(2));
  for (int i = 0; i < 1000 && _Module.GetLockCount() != locksBefore; ++i) Sleep(10);
  EXPECT_EQ(locksBefore, _Module.GetLockCount());
}

}  // namespace
