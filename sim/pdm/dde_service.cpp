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

bool DdeService::WaitForCommands(size_t count) {
  // The waiting thread takes the messages sent to its windows meanwhile: a
  // client that opens a conversation sends its initiation to every top-level
  // window and waits until each has answered.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::unique_lock<std::mutex> lock(mutex_);
  while (received_.size() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return received_.size() >= count; });
    lock.unlock();
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    lock.lock();
  }
  return true;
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
  changed_.notify_all();
  changed_.wait(lock, [&] { return !held_; });
  if (throws_) ThrowFromTransaction();
  return answer_;
}

}  // namespace sim::pdm
