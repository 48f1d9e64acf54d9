#include "sim/pdm/dde_service.h"

#include <ddeml.h>

#include <chrono>

namespace sim::pdm {

void DdeService::SetBusyTimes(int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  busyTimes_ = times;
}

void DdeService::SetAnswer(UINT error) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = error;
}

void DdeService::SetThrows(bool throws) {
  std::lock_guard<std::mutex> lock(mutex_);
  throws_ = throws;
}

void DdeService::Hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
}

void DdeService::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = false;
  changed_.notify_all();
}

DdeService::DdeService() : commandArrived_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

DdeService::~DdeService() {
  Stop();
  if (commandArrived_ != nullptr) CloseHandle(commandArrived_);
}

bool DdeService::WaitForCommands(size_t count) {
  // The waiting thread takes the messages sent to its windows meanwhile: a
  // client that opens a conversation sends its initiation to every top-level
  // window and waits until each has answered. It wakes when the service
  // signals a command, or when a message arrives; the ten seconds only end a
  // wait for a command that never comes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (received_.size() >= count) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || commandArrived_ == nullptr) return false;
    const DWORD woken =
        MsgWaitForMultipleObjects(1, &commandArrived_, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0 + 1) {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    } else if (woken != WAIT_OBJECT_0 && woken != WAIT_TIMEOUT) {
      return false;
    }
  }
}

std::vector<std::vector<BYTE>> DdeService::Received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

int DdeService::Attempts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return attempts_;
}

UINT DdeService::Receive(const std::vector<BYTE>& data) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++attempts_;
  if (busyTimes_ > 0) {
    --busyTimes_;
    return DMLERR_BUSY;
  }
  received_.push_back(data);
  SetEvent(commandArrived_);
  changed_.notify_all();
  changed_.wait(lock, [&] { return !held_; });
  if (throws_) ThrowFromTransaction();
  return answer_;
}

}  // namespace sim::pdm
