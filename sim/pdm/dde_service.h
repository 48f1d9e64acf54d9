// The Kestrana client's DDE service ("ZEL.KESTRANA5.DDE", topic "System"):
// absent until started; answers BUSY a number of times, then takes every
// command or fails it with a chosen DMLERR_ code; records the exact bytes of
// every command it received; can hold a command until released, so that a
// test sees an execution while it runs. Thread safe.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim::pdm {

class DdeService {
 public:
  static constexpr wchar_t kService[] = L"ZEL.KESTRANA5.DDE";
  static constexpr wchar_t kTopic[] = L"System";

  DdeService();
  DdeService(const DdeService&) = delete;
  DdeService& operator=(const DdeService&) = delete;
  ~DdeService();

  // False when this build has no way to offer the service.
  bool Start();
  void Stop();

  void SetBusyTimes(int times);
  // DMLERR_NO_ERROR takes the commands.
  void SetAnswer(UINT error);
  // The transaction call raises an exception in the client (only where the
  // build has a seam for it: CanThrow).
  void SetThrows(bool throws);
  static bool CanThrow();
  // Whether the client reads exactly this DMLERR_ code from DdeGetLastError
  // when the service answers it: a DDEML server only acknowledges, refuses
  // or reports itself busy, so elsewhere the client reads what the system
  // makes of the refusal.
  static bool CanAnswer(UINT error);
  void Hold();
  void Release();

  // Waits until `count` commands were received, on the event the service
  // signals for each command, taking the messages sent to the calling thread
  // meanwhile; false after ten seconds without them.
  bool WaitForCommands(size_t count);
  std::vector<std::vector<BYTE>> Received();
  // Every transaction that reached the service, busy answers included.
  int Attempts();

  // The answer to one execute transaction's data.
  UINT Receive(const std::vector<BYTE>& data);

 private:
  static void ThrowFromTransaction();

  // The server that this build runs for the service, while started.
  struct Server;
  std::shared_ptr<Server> server_;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Signalled for each command received.
  HANDLE commandArrived_ = nullptr;
  std::vector<std::vector<BYTE>> received_;
  int busyTimes_ = 0;
  int attempts_ = 0;
  bool held_ = false;
  bool started_ = false;
  bool throws_ = false;
  UINT answer_ = 0;
};

}  // namespace sim::pdm
