// The DDE client against a Kestrana DDE service registered in the process:
// what reaches the service, the result codes and the lines of log_dde.err.
#include <atlbase.h>
#include <ddeml.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pdm/wkstdde.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/dde_service.h"
#include "tests/temp_path.h"

namespace {

using sim::pdm::DdeService;
constexpr const wchar_t* kService = DdeService::kService;
constexpr const wchar_t* kTopic = DdeService::kTopic;

// Writes each character low byte first, so that L"f" becomes 66 00. No terminator is added; a
// caller that expects one appends L'\0' to the text.
std::vector<BYTE> Utf16Bytes(const std::wstring& text) {
  std::vector<BYTE> bytes;
  for (wchar_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
  }
  return bytes;
}

// The threads of asynchronous executions, made through the client's seam
// so that a test can wait for each to end: the thread runs the client's
// routine, then signals its end.
class ExecutionThreads {
 public:
  // The pointer is set before the creator is installed, because Create is a static function and
  // reaches the list of events only through it. For the same reason just one object of this class
  // may exist at a time.
  ExecutionThreads() {
    s_current = this;
    SetDdeThreadCreatorForTesting(&Create);
  }
  ~ExecutionThreads() {
    // The creator is removed first, so that no new thread can add to the list while it is being
    // closed. A running thread still signals its event at the end, so a test must wait for its
    // threads before this object goes.
    SetDdeThreadCreatorForTesting(nullptr);
    for (HANDLE ended : ended_) CloseHandle(ended);
    s_current = nullptr;
  }

  // Waits until the `number`th thread (from 1) has ended; false when it never
  // started or did not end in ten seconds.
  bool WaitForEnd(std::size_t number) {
    // Zero is refused before the subtraction below, which would wrap round in an unsigned type.
    if (number == 0 || number > ended_.size()) return false;
    return WaitForSingleObject(ended_[number - 1], 10000) == WAIT_OBJECT_0;
  }

 private:
  // What one thread needs to begin. It lives on the heap because Create may return before the new
  // thread has read it; Run copies it and deletes it.
  struct Start {
    LPTHREAD_START_ROUTINE routine;
    LPVOID parameter;
    HANDLE ended;
  };

  static DWORD WINAPI Run(LPVOID parameter) {
    const Start start = *static_cast<Start*>(parameter);
    delete static_cast<Start*>(parameter);
    const DWORD code = start.routine(start.parameter);
    // Signalled after the client's routine has returned, so whatever the routine does last, such
    // as unlocking the module, is already visible to a test that waited.
    SetEvent(start.ended);
    return code;
  }

  static HANDLE WINAPI Create(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE routine,
                              LPVOID parameter, DWORD flags, LPDWORD id) {
    // A manual-reset event stays signalled, so a wait that starts after the thread has ended still
    // succeeds.
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s_current->ended_.push_back(ended);
    // The client gets the real thread handle, and the test waits on its own event instead, so it
    // does not matter what the client does with that handle. If no thread can be created, the
    // event stays unsignalled and WaitForEnd returns false.
    return CreateThread(security, stack, &Run, new Start{routine, parameter, ended}, flags, id);
  }

  static ExecutionThreads* s_current;
  std::vector<HANDLE> ended_;
};

ExecutionThreads* ExecutionThreads::s_current = nullptr;

// Runs each test in an empty temporary directory made current, because the log is looked for there
// and lines from an earlier run would upset the expected lists.
class DdeClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDirectory_ = std::filesystem::current_path();
    directory_ = zeltest::ProcessTempPath("wkstdde_test");
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    // The old directory is restored first, since Windows does not delete a directory that is
    // current for a process.
    std::filesystem::current_path(previousDirectory_);
    std::filesystem::remove_all(directory_);
  }

  // The log's lines without their time stamps (24 characters), and whether
  // the file began with the byte-order mark.
  std::vector<std::wstring> LogLines(bool* hasByteOrderMark = nullptr) {
    // A log that does not exist reads as empty and gives no lines, which is what the tests of
    // silent outcomes rely on.
    std::ifstream file(directory_ / "log_dde.err", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::wstring text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      text +=
          static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (hasByteOrderMark) *hasByteOrderMark = !text.empty() && text[0] == 0xFEFF;
    // The mark is removed before the lines are cut, or the first line's text would start one
    // character too early.
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    std::vector<std::wstring> lines;
    // Each round takes one line and erases it with its CR LF, so anything left over is an
    // unfinished line. A line shorter than the 24-character stamp makes substr throw.
    for (size_t end; (end = text.find(L"\r\n")) != std::wstring::npos; text.erase(0, end + 2))
      lines.push_back(text.substr(0, end).substr(24));
    EXPECT_TRUE(text.empty()) << "every line ends in CR LF";
    return lines;
  }

  std::filesystem::path previousDirectory_;
  std::filesystem::path directory_;
  // Starts the service, or skips where this build cannot offer one.
  void StartService() {
    // A skip inside a helper returns from the helper alone, so tests check IsSkipped() after
    // calling it. Answers, busy counts and holds are set before this call.
    if (!service_.Start()) GTEST_SKIP() << "no simulated DDE service in this build";
  }

  DdeService service_;
};

TEST_F(DdeClientTest, WithoutTheServiceNoConversationOpens) {
  EXPECT_EQ(-3, ddeexec(kService, kTopic, L"front", 0));
  bool byteOrderMark = false;
  EXPECT_EQ(std::vector<std::wstring>{L" :wkstdde (00300)ddeexec(ZEL.KESTRANA5.DDE System)front -> DDE Connect Error"},
            LogLines(&byteOrderMark));
  EXPECT_TRUE(byteOrderMark);

  // The result is -2 and not -3 although no service is running, so the null command is caught
  // before a connection is tried.
  EXPECT_EQ(-2, ddeexec(kService, kTopic, nullptr, 0));
  const std::vector<std::wstring> lines = LogLines(&byteOrderMark);
  ASSERT_EQ(2u, lines.size());
  // A second mark written in front of this line would shift its text by one character, and the
  // comparison would fail.
  EXPECT_EQ(L" :wkstdde (00286)ddeexec(ZEL.KESTRANA5.DDE System)(null) -> Argument NULL!", lines[1]);
  EXPECT_TRUE(byteOrderMark) << "one mark, at the start of the file";
}

TEST_F(DdeClientTest, TheCommandCarriesItsWholeUtf16Terminator) {
  StartService();
  if (IsSkipped()) return;
  EXPECT_EQ(0, ddeexec(kService, kTopic, L"front", 0));
  const std::vector<std::vector<BYTE>> received = service_.Received();
  ASSERT_EQ(1u, received.size());
  // Five letters and the terminator, two bytes each, make 12 bytes.
  EXPECT_EQ(2u * (5 + 1), received[0].size());
  EXPECT_EQ(Utf16Bytes(std::wstring(L"front") + L'\0'), received[0]);
  EXPECT_TRUE(LogLines().empty()) << "a successful execution writes no line";
}

// How often the service refuses as busy, and what the client then returns after how many attempts.
// Three refusals take 4 attempts; 4999 still succeed on the 5000th; with 5000 the client gives up
// with -4 and makes no further attempt.
struct BusyCase {
  int busyTimes;
  int expectedResult;
  int expectedAttempts;
};

class DdeBusyTest : public DdeClientTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(DdeBusyTest, ABusyServerIsAskedAgainUpTo5000TimesWithoutALine) {
  if (!DdeService::CanAnswer(DMLERR_BUSY)) {
    GTEST_SKIP() << "Wine's DDEML reports a busy server's refusal as DMLERR_NOTPROCESSED, not DMLERR_BUSY";
  }
  service_.SetBusyTimes(GetParam().busyTimes);
  StartService();
  if (IsSkipped()) return;
  EXPECT_EQ(GetParam().expectedResult, ddeexec(kService, kTopic, L"front", 0));
  EXPECT_EQ(GetParam().expectedAttempts, service_.Attempts());
  // This holds for the exhausted case too: giving up on a busy server returns -4 but leaves
  // nothing in the log.
  EXPECT_TRUE(LogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(BusyThenReady, DdeBusyTest,
                         ::testing::Values(BusyCase{3, 0, 4}, BusyCase{4999, 0, 5000}, BusyCase{5000, -4, 5000}));

TEST_F(DdeClientTest, AFailingServiceIsLoggedWithTheErrorName) {
  service_.SetAnswer(DMLERR_NOTPROCESSED);
  StartService();
  if (IsSkipped()) return;
  // A refused command gives -4, while a conversation that does not open gives -3. The log names
  // the error without its DMLERR_ prefix.
  EXPECT_EQ(-4, ddeexec(kService, kTopic, L"front", 0));
  EXPECT_EQ(std::vector<std::wstring>{L" :wkstdde (00368)ddeexec(ZEL.KESTRANA5.DDE System)front -> NOTPROCESSED"},
            LogLines());
}

TEST_F(DdeClientTest, AnErrorCodeWithoutANameIsLoggedAsUnknown) {
  if (!DdeService::CanAnswer(0x1234)) {
    GTEST_SKIP() << "a DDEML server only refuses a command; the client then reads DMLERR_NOTPROCESSED";
  }
  service_.SetAnswer(0x1234);
  StartService();
  if (IsSkipped()) return;
  EXPECT_EQ(-4, ddeexec(kService, kTopic, L"open", 5000));
  EXPECT_EQ(std::vector<std::wstring>{L" :wkstdde (00368)ddeexec(ZEL.KESTRANA5.DDE System)open -> unknown"},
            LogLines());
}

TEST_F(DdeClientTest, ASecondExecutionWhileOneRunsIsTurnedAway) {
  ExecutionThreads threads;
  // Keeps the first command from finishing, so that the asynchronous execution is certainly still
  // running when the second one is tried.
  service_.Hold();
  StartService();
  if (IsSkipped()) return;
  const LONG locksBefore = _Module.GetLockCount();
  // No conversation opens on this topic, which leaves a known result, -3, for the next call to
  // report.
  EXPECT_EQ(-3, ddeexec(kService, L"Other", L"front", 0)) << "sets the last result";

  std::wstring command = L"front";
  EXPECT_EQ(-3, ddeexecasync(kService, kTopic, command.c_str(), 0)) << "the previous result";
  // The new text has the same length, so it overwrites the very buffer the client was given. The
  // service must still receive "front".
  command.assign(L"XXXXX");
  // Once the command has arrived the thread is surely inside its transaction, so the lock count
  // and the refusal below do not depend on timing.
  ASSERT_TRUE(service_.WaitForCommands(1));
  EXPECT_EQ(locksBefore + 1, _Module.GetLockCount()) << "the module stays locked while the thread runs";
  EXPECT_EQ(-1, ddeexec(kService, kTopic, L"front", 0));
  service_.Release();
  ASSERT_TRUE(threads.WaitForEnd(1));
  ASSERT_EQ(locksBefore, _Module.GetLockCount());

  EXPECT_EQ(Utf16Bytes(std::wstring(L"front") + L'\0'), service_.Received()[0]) << "the thread owns its copy";
  // An asynchronous call returns the result stored before it, so the first thread must have ended
  // for this to be 0 and not the earlier -3.
  EXPECT_EQ(0, ddeexecasync(kService, kTopic, L"front", 0)) << "the first asynchronous execution's result";
  ASSERT_TRUE(service_.WaitForCommands(2));
  // The second thread has to end before the locals go, because it still signals an event that the
  // destructor closes.
  ASSERT_TRUE(threads.WaitForEnd(2));
  EXPECT_EQ(locksBefore, _Module.GetLockCount());
}

TEST_F(DdeClientTest, ATransactionThatRaisesShowsABoxAndCountsAsFailed) {
  if (!DdeService::CanThrow()) GTEST_SKIP() << "a DDEML server cannot make the client's call raise an exception";
  // In place before the command runs, so that the box is recorded and can be examined afterwards.
  sim::host::MessageBoxScript boxes;
  service_.SetThrows(true);
  // The service reports no error code of its own, so the log line has no name to give and ends in
  // "unknown".
  service_.SetAnswer(DMLERR_NO_ERROR);
  StartService();
  EXPECT_EQ(-4, ddeexec(kService, kTopic, L"front", 0));
  const std::vector<sim::host::ShownMessageBox> shown = boxes.Shown();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(L"Exception in DdeClientTransaction", shown[0].text);
  // The low four bits hold the button set; the mask drops the icon and other style bits.
  EXPECT_EQ(static_cast<UINT>(MB_OK), shown[0].style & 0xF);
  EXPECT_EQ(std::vector<std::wstring>{L" :wkstdde (00368)ddeexec(ZEL.KESTRANA5.DDE System)front -> unknown"},
            LogLines());
}

}  // namespace
