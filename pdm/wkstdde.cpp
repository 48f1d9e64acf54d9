#include "pdm/wkstdde.h"

#include <atlbase.h>
#include <ddeml.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/ComEntry.h"
#include "core/base/LogFile.h"
#include "zel/format.h"
#include "zel/result.h"
#include "zel/utf16.h"

namespace {

// Both the user-interface thread and an asynchronous execution's thread may
// start an execution; only one runs at a time.
std::atomic<bool> g_ddeBusy{false};
std::atomic<int> g_ddeLastResult{0};
DdeThreadCreator g_ddeThreadCreatorForTesting = nullptr;

constexpr int kBusyAttempts = 5000;
constexpr DWORD kDefaultTimeout = 10000;

constexpr int kPlaceArgumentNull = 286;
constexpr int kPlaceInitialize = 294;
constexpr int kPlaceConnect = 300;
constexpr int kPlaceErrorAfterSuccess = 351;
constexpr int kPlaceTransaction = 368;

const wchar_t* DdeErrorName(UINT code) {
  static const wchar_t* const kNames[] = {L"ADVACKTIMEOUT",       L"BUSY",
                                          L"DATAACKTIMEOUT",      L"DLL_NOT_INITIALIZED",
                                          L"DLL_USAGE",           L"EXECACKTIMEOUT",
                                          L"INVALIDPARAMETER",    L"LOW_MEMORY",
                                          L"MEMORY_ERROR",        L"NOTPROCESSED",
                                          L"NO_CONV_ESTABLISHED", L"POKEACKTIMEOUT",
                                          L"POSTMSG_FAILED",      L"REENTRANCY",
                                          L"SERVER_DIED",         L"SYS_ERROR",
                                          L"UNADVACKTIMEOUT",     L"UNFOUND_QUEUE_ID"};
  if (code < DMLERR_FIRST || code > DMLERR_LAST) return L"unknown";
  return kNames[code - DMLERR_FIRST];
}

const wchar_t* OrNull(const wchar_t* text) { return text ? text : L"(null)"; }

// One line of the DDE log; a file that cannot be opened loses the line.
void DdeLog(int place, const wchar_t* service, const wchar_t* topic, const wchar_t* command, const wchar_t* what) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::wstring line = zel::Format(L"%24.24s :%s (%5.5d)", logfile::AsctimeText(now).c_str(), L"wkstdde", place);
  line += zel::Format(L"ddeexec(%s %s)%s -> %s", OrNull(service), OrNull(topic), OrNull(command), what);
  line += L"\r\n";
  IGNORE_RESULT(logfile::AppendText(L"log_dde.err", line));
}

HDDEDATA CALLBACK DdeCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return type == XTYP_ADVDATA ? reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK)) : nullptr;
}

// One DDE instance with its string handles and conversation, released
// together when the execution ends.
class DdeConversation {
 public:
  DdeConversation() = default;
  DdeConversation(const DdeConversation&) = delete;
  DdeConversation& operator=(const DdeConversation&) = delete;
  ~DdeConversation() {
    if (conversation_) DdeDisconnect(conversation_);
    if (service_) DdeFreeStringHandle(instance_, service_);
    if (topic_) DdeFreeStringHandle(instance_, topic_);
    if (instance_) DdeUninitialize(instance_);
  }

  bool Initialize() { return DdeInitializeW(&instance_, DdeCallback, APPCMD_CLIENTONLY, 0) == DMLERR_NO_ERROR; }

  bool Connect(const wchar_t* service, const wchar_t* topic) {
    service_ = DdeCreateStringHandleW(instance_, service, CP_WINUNICODE);
    topic_ = DdeCreateStringHandleW(instance_, topic, CP_WINUNICODE);
    conversation_ = DdeConnect(instance_, service_, topic_, nullptr);
    return conversation_ != nullptr;
  }

  // False when the transaction failed or the call raised an exception.
  bool Execute(std::vector<BYTE>& data, DWORD timeout) {
    try {
      return DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()), conversation_, nullptr, 0, XTYP_EXECUTE,
                                  timeout, nullptr) != nullptr;
    } catch (...) {
      MessageBoxW(nullptr, L"Exception in DdeClientTransaction", nullptr, MB_OK);
      return false;
    }
  }

  UINT LastError() const { return DdeGetLastError(instance_); }

 private:
  DWORD instance_ = 0;
  HSZ service_ = nullptr;
  HSZ topic_ = nullptr;
  HCONV conversation_ = nullptr;
};

DWORD TransactionTimeout(int timeout) {
  if (timeout == 0) return kDefaultTimeout;
  if (timeout == 1) return TIMEOUT_ASYNC;
  return static_cast<DWORD>(timeout);
}

int Execute(const wchar_t* service, const wchar_t* topic, const wchar_t* command, int timeout) {
  if (!service || !topic || !command) {
    DdeLog(kPlaceArgumentNull, service, topic, command, L"Argument NULL!");
    return -2;
  }
  DdeConversation dde;
  if (!dde.Initialize()) {
    DdeLog(kPlaceInitialize, service, topic, command, L"DDE Initialize Error");
    return -2;
  }
  if (!dde.Connect(service, topic)) {
    DdeLog(kPlaceConnect, service, topic, command, L"DDE Connect Error");
    return -3;
  }
  // The data ends in the whole UTF-16 terminator: a server that reads the
  // command as a string must find its end inside the data.
  std::vector<BYTE> data;
  zel::AppendUtf16Le(data, std::wstring(command) + L'\0');
  for (int attempt = 0; attempt < kBusyAttempts; ++attempt) {
    if (dde.Execute(data, TransactionTimeout(timeout))) {
      const UINT error = dde.LastError();
      if (error != DMLERR_NO_ERROR) DdeLog(kPlaceErrorAfterSuccess, service, topic, command, DdeErrorName(error));
      return 0;
    }
    const UINT error = dde.LastError();
    if (error != DMLERR_BUSY) {
      DdeLog(kPlaceTransaction, service, topic, command, DdeErrorName(error));
      return -4;
    }
  }
  return -4;
}

// What an asynchronous execution's thread owns: its own copies of the texts,
// so that neither the caller nor a later call can change them under it. A
// missing text stays missing, for ddeexec to log.
struct AsyncExecution {
  std::optional<std::wstring> service;
  std::optional<std::wstring> topic;
  std::optional<std::wstring> command;
  int timeout;
};

std::optional<std::wstring> CopyOf(const wchar_t* text) {
  return text ? std::optional<std::wstring>(text) : std::nullopt;
}

const wchar_t* TextOf(const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; }

// Gives back the module lock that ddeexecasync took, so that the library
// stays loaded while the thread runs its code, on every way out.
struct ModuleLockOfThread {
  ModuleLockOfThread() = default;
  ModuleLockOfThread(const ModuleLockOfThread&) = delete;
  ModuleLockOfThread& operator=(const ModuleLockOfThread&) = delete;
  ~ModuleLockOfThread() { _Module.Unlock(); }
};

// Clears the busy flag on every way out of an execution, an escaping
// exception's too, so that no failed execution turns DDE away for good.
struct BusyWhileExecuting {
  BusyWhileExecuting() = default;
  BusyWhileExecuting(const BusyWhileExecuting&) = delete;
  BusyWhileExecuting& operator=(const BusyWhileExecuting&) = delete;
  ~BusyWhileExecuting() { g_ddeBusy = false; }
};

DWORD WINAPI DdeThreadProc(LPVOID parameter) {
  const ModuleLockOfThread moduleLock;
  const std::unique_ptr<AsyncExecution> execution(static_cast<AsyncExecution*>(parameter));
  return comentry::RunWith<DWORD>("DdeThreadProc", 0, [&]() -> DWORD {
    ddeexec(TextOf(execution->service), TextOf(execution->topic), TextOf(execution->command), execution->timeout);
    return 0;
  });
}

}  // namespace

int ddeexec(const wchar_t* service, const wchar_t* topic, const wchar_t* command, int timeout) {
  if (g_ddeBusy.exchange(true)) return -1;
  const BusyWhileExecuting busy;
  const int result = Execute(service, topic, command, timeout);
  g_ddeLastResult = result;
  return result;
}

int ddeexecasync(const wchar_t* service, const wchar_t* topic, const wchar_t* command, int timeout) {
  auto execution =
      std::unique_ptr<AsyncExecution>(new AsyncExecution{CopyOf(service), CopyOf(topic), CopyOf(command), timeout});
  _Module.Lock();
  const DdeThreadCreator createThread = g_ddeThreadCreatorForTesting ? g_ddeThreadCreatorForTesting : &CreateThread;
  HANDLE thread = createThread(nullptr, 0, DdeThreadProc, execution.get(), CREATE_SUSPENDED, nullptr);
  if (!thread) {
    _Module.Unlock();
    return -1;
  }
  const int previous = g_ddeLastResult.load();
  execution.release();  // the thread owns it now
  ResumeThread(thread);
  CloseHandle(thread);
  return previous;
}

void SetDdeThreadCreatorForTesting(DdeThreadCreator creator) { g_ddeThreadCreatorForTesting = creator; }
