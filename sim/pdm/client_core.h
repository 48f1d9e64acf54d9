// Everything the simulated Kestrana client knows and does, whatever thread
// it runs on: the model, scripted replies, faults, held requests and the
// transcript. Requests are answered in this order: a fault, then a hold
// (the test's release may give the reply), then a script, then the model.
// Thread safe: requests come from the client's thread while the test
// scripts, inspects and releases from its own.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/pdm/fault_plan.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/request.h"
#include "sim/pdm/scripted_replies.h"
#include "sim/pdm/transcript.h"

namespace sim::pdm {

// How a held request waits on the thread it runs on, and how the test's
// release wakes it: a plain wait, or the client thread's message pump, which
// keeps serving the requests that arrive while a dialog is open.
class HoldWaiter {
 public:
  virtual ~HoldWaiter() = default;
  // Returns true once released() is, or false when the thread must end first.
  virtual bool WaitUntil(const std::function<bool()>& released) = 0;
  virtual void Wake() = 0;
};

class ClientCore {
 public:
  ClientCore();
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  // Answers one request on the calling thread. `callerThreadId` is the
  // thread that called through a proxy, 0 when not known.
  Reply Handle(const Request& request, DWORD callerThreadId);

  // --- The model -------------------------------------------------------------
  void EditModel(const std::function<void(PdmModel&)>& edit);
  PdmModel ModelForTesting() const;

  // --- Scripted replies and faults --------------------------------------------
  void ScriptReply(RequestMatcher matcher, Reply reply);
  void ClearScripts();
  // The `nth` matching request from now on (1: the next) fails with `hr`.
  void FailMatchingRequest(RequestMatcher matcher, HRESULT hr, int nth = 1);
  // Every request fails with `hr`, as when the client program has ended.
  void FailEveryRequest(HRESULT hr);
  // The same from the `nth` request from now on (1: the next).
  void FailEveryRequestFrom(HRESULT hr, int nth);
  // The `nth` matching request from now on is carried out, and its reply is
  // lost on the way back: the caller gets `hr`.
  void LoseReplyOfMatchingRequest(RequestMatcher matcher, HRESULT hr, int nth = 1);
  void ClearFaults();

  // --- Held requests: a dialog open until the test closes it ------------------
  // Requests matching `matcher` from now on wait until released.
  void HoldRequestsMatching(RequestMatcher matcher);
  // New requests are no longer held; those held stay until released.
  void StopHolding();
  // Waits at most `timeout` until `count` requests are held at once (not yet
  // released); answers the newest of them.
  std::optional<TranscriptEntry> WaitForHeldRequest(std::chrono::milliseconds timeout, std::size_t count = 1);
  // Releases the newest held request: with `reply`, or answered as if it had
  // not been held. False when none is held.
  bool ReleaseHeldRequest(std::optional<Reply> reply = std::nullopt);
  std::size_t HeldRequestCount() const;
  // Releases every held request with `reply` (the client is ending).
  void ReleaseAllHeldRequests(const Reply& reply);
  // Replaces the plain wait (the client's thread pumps messages instead).
  void SetHoldWaiter(std::shared_ptr<HoldWaiter> waiter);

  // --- The transcript ----------------------------------------------------------
  std::vector<TranscriptEntry> Transcript() const;
  // The entries from position `first` on: a reader that saw the ones before
  // copies only what is new.
  std::vector<TranscriptEntry> TranscriptFrom(std::size_t first) const;
  std::size_t TranscriptSize() const;
  void ClearTranscript();

 private:
  struct HeldSlot {
    std::size_t sequence;
    bool released = false;
    std::optional<Reply> reply;
  };

  TranscriptEntry* EntryLocked(std::size_t sequence);
  Reply CompleteLocked(std::size_t sequence, Reply reply, AnsweredBy by, std::vector<std::wstring> unknownForms);
  HeldSlot* NewestUnreleasedLocked() const;
  std::size_t UnreleasedLocked() const;

  mutable std::mutex mutex_;
  std::condition_variable heldChanged_;
  PdmModel model_;
  ScriptedReplies scripts_;
  FaultPlan faults_;
  std::vector<RequestMatcher> holds_;
  std::vector<HeldSlot*> held_;  // on the stacks of the waiting requests, oldest first
  std::shared_ptr<HoldWaiter> waiter_;
  std::vector<TranscriptEntry> transcript_;
  std::size_t firstSequence_ = 0;  // the sequence number of transcript_[0]
};

}  // namespace sim::pdm
