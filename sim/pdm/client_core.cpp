#include "sim/pdm/client_core.h"

#include <algorithm>
#include <utility>

#include "sim/pdm/model_answers.h"

namespace sim::pdm {
namespace {

// For a core used without the client's thread: the held request's thread
// simply waits for the release.
class PlainWaiter : public HoldWaiter {
 public:
  bool WaitUntil(const std::function<bool()>& released) override {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, released);
    return true;
  }

  void Wake() override {
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
};

}  // namespace

ClientCore::ClientCore() : waiter_(std::make_shared<PlainWaiter>()) {}

Reply ClientCore::Handle(const Request& request, DWORD callerThreadId) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::size_t sequence = firstSequence_ + transcript_.size();
  transcript_.push_back(TranscriptEntry{request, {}, AnsweredBy::kPending, GetCurrentThreadId(), callerThreadId});

  if (const auto failure = faults_.Take(request)) {
    return CompleteLocked(sequence, Reply::Failure(*failure), AnsweredBy::kFault, {});
  }
  const std::optional<HRESULT> lostReply = faults_.TakeLostReply(request);

  const bool hold = std::any_of(holds_.begin(), holds_.end(),
                                [&](const RequestMatcher& matcher) { return matcher.Matches(request); });
  if (hold) {
    HeldSlot slot{sequence};
    held_.push_back(&slot);
    EntryLocked(sequence)->held = true;
    const std::shared_ptr<HoldWaiter> waiter = waiter_;
    lock.unlock();
    heldChanged_.notify_all();
    const bool released = waiter->WaitUntil([&] {
      std::lock_guard<std::mutex> check(mutex_);
      return slot.released;
    });
    lock.lock();
    std::erase(held_, &slot);
    // The client ended while its dialog was open.
    if (!released) return CompleteLocked(sequence, Reply::Failure(RPC_E_DISCONNECTED), AnsweredBy::kRelease, {});
    if (slot.reply) return CompleteLocked(sequence, *slot.reply, AnsweredBy::kRelease, {});
  }

  if (auto scripted = scripts_.Take(request)) {
    if (lostReply) return CompleteLocked(sequence, Reply::Failure(*lostReply), AnsweredBy::kFault, {});
    return CompleteLocked(sequence, std::move(*scripted), AnsweredBy::kScript, {});
  }
  ModelAnswer answer = AnswerFromModel(model_, request);
  // Carried out: the model keeps what the request did.
  if (lostReply) answer.reply = Reply::Failure(*lostReply);
  return CompleteLocked(sequence, std::move(answer.reply), lostReply ? AnsweredBy::kFault : AnsweredBy::kModel,
                        std::move(answer.unknownForms));
}

TranscriptEntry* ClientCore::EntryLocked(std::size_t sequence) {
  if (sequence < firstSequence_) return nullptr;  // cleared meanwhile
  return &transcript_[sequence - firstSequence_];
}

Reply ClientCore::CompleteLocked(std::size_t sequence, Reply reply, AnsweredBy by,
                                 std::vector<std::wstring> unknownForms) {
  if (TranscriptEntry* entry = EntryLocked(sequence)) {
    entry->reply = reply;
    entry->answeredBy = by;
    entry->unknownForms = std::move(unknownForms);
  }
  return reply;
}

void ClientCore::EditModel(const std::function<void(PdmModel&)>& edit) {
  std::lock_guard<std::mutex> lock(mutex_);
  edit(model_);
}

PdmModel ClientCore::ModelForTesting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_;
}

void ClientCore::ScriptReply(RequestMatcher matcher, Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.Add(std::move(matcher), std::move(reply));
}

void ClientCore::ClearScripts() {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.Clear();
}

void ClientCore::FailMatchingRequest(RequestMatcher matcher, HRESULT hr, int nth) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.FailMatching(std::move(matcher), hr, nth);
}

void ClientCore::FailEveryRequest(HRESULT hr) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.FailEvery(hr);
}

void ClientCore::FailEveryRequestFrom(HRESULT hr, int nth) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.FailEveryFrom(hr, nth);
}

void ClientCore::LoseReplyOfMatchingRequest(RequestMatcher matcher, HRESULT hr, int nth) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.LoseReplyMatching(std::move(matcher), hr, nth);
}

void ClientCore::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.Clear();
}

void ClientCore::HoldRequestsMatching(RequestMatcher matcher) {
  std::lock_guard<std::mutex> lock(mutex_);
  holds_.push_back(std::move(matcher));
}

void ClientCore::StopHolding() {
  std::lock_guard<std::mutex> lock(mutex_);
  holds_.clear();
}

ClientCore::HeldSlot* ClientCore::NewestUnreleasedLocked() const {
  const auto it = std::find_if(held_.rbegin(), held_.rend(), [](const HeldSlot* slot) { return !slot->released; });
  return it == held_.rend() ? nullptr : *it;
}

std::size_t ClientCore::UnreleasedLocked() const {
  return static_cast<std::size_t>(
      std::count_if(held_.begin(), held_.end(), [](const HeldSlot* slot) { return !slot->released; }));
}

std::optional<TranscriptEntry> ClientCore::WaitForHeldRequest(std::chrono::milliseconds timeout, std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!heldChanged_.wait_for(lock, timeout, [&] { return count > 0 && UnreleasedLocked() >= count; })) {
    return std::nullopt;
  }
  const TranscriptEntry* entry = EntryLocked(NewestUnreleasedLocked()->sequence);
  if (entry == nullptr) return std::nullopt;
  return *entry;
}

bool ClientCore::ReleaseHeldRequest(std::optional<Reply> reply) {
  std::shared_ptr<HoldWaiter> waiter;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    HeldSlot* slot = NewestUnreleasedLocked();
    if (slot == nullptr) return false;
    slot->released = true;
    slot->reply = std::move(reply);
    waiter = waiter_;
  }
  waiter->Wake();
  return true;
}

std::size_t ClientCore::HeldRequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return UnreleasedLocked();
}

void ClientCore::ReleaseAllHeldRequests(const Reply& reply) {
  std::shared_ptr<HoldWaiter> waiter;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (HeldSlot* slot : held_) {
      if (slot->released) continue;
      slot->released = true;
      slot->reply = reply;
    }
    waiter = waiter_;
  }
  waiter->Wake();
}

void ClientCore::SetHoldWaiter(std::shared_ptr<HoldWaiter> waiter) {
  std::lock_guard<std::mutex> lock(mutex_);
  waiter_ = std::move(waiter);
}

std::vector<TranscriptEntry> ClientCore::Transcript() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transcript_;
}

std::size_t ClientCore::TranscriptSize() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return transcript_.size();
}

std::vector<TranscriptEntry> ClientCore::TranscriptFrom(std::size_t first) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (first >= transcript_.size()) return {};
  return std::vector<TranscriptEntry>(transcript_.begin() + static_cast<std::ptrdiff_t>(first), transcript_.end());
}

void ClientCore::ClearTranscript() {
  std::lock_guard<std::mutex> lock(mutex_);
  firstSequence_ += transcript_.size();
  transcript_.clear();
}

}  // namespace sim::pdm
