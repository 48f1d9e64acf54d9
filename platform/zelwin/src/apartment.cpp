// The COM apartments of the process and the calls into them.
//
// A single-threaded apartment receives a call as a thread message
// (kIncomingCallMessage) that only rings: the call itself waits in the
// apartment's own queue, so that the apartment's end can answer every call
// still waiting with RPC_E_DISCONNECTED, whatever became of the message.
// DispatchMessageW runs the oldest waiting call for each such message. The
// caller waits for the answer on an event, dispatching its own messages
// meanwhile when it is itself a single-threaded apartment.
//
// Locks: the registry's, then an apartment's; neither is held while a call
// runs, a message is posted or an event is set.

#include <pthread.h>
#include <windows.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "apartment_internal.h"
#include "apartments.h"
#include "guard.h"
#include "zelwin/apartment.h"

namespace zelwin::detail {

struct IncomingCall {
  IncomingCall(const std::function<HRESULT()>& call, HANDLE answered) : call(call), answered(answered) {}

  const std::function<HRESULT()>& call;  // the caller's, alive while it waits
  const HANDLE answered;                 // set once result holds the answer
  HRESULT result = RPC_E_DISCONNECTED;
};

class Apartment {
 public:
  Apartment(DWORD threadId, bool multithreaded) : threadId_(threadId), multithreaded_(multithreaded) {}
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

  DWORD threadId() const { return threadId_; }
  bool multithreaded() const { return multithreaded_; }

  bool ended() const {
    std::lock_guard<std::mutex> lock(guard_);
    return ended_;
  }

  // False when the apartment has ended and takes no calls.
  bool Queue(std::shared_ptr<IncomingCall> call) {
    std::lock_guard<std::mutex> lock(guard_);
    if (ended_) return false;
    incoming_.push_back(std::move(call));
    return true;
  }

  std::shared_ptr<IncomingCall> TakeOldest() {
    std::lock_guard<std::mutex> lock(guard_);
    if (incoming_.empty()) return nullptr;
    std::shared_ptr<IncomingCall> oldest = std::move(incoming_.front());
    incoming_.pop_front();
    return oldest;
  }

  // Records a reference taken for another apartment; false when the
  // apartment has ended, and then the caller gives the reference back.
  bool AddExported(IUnknown* object) {
    std::lock_guard<std::mutex> lock(guard_);
    if (ended_) return false;
    ++exported_[object];
    return true;
  }

  // True when the apartment still held the reference, which the caller then
  // releases.
  bool RemoveExported(IUnknown* object) {
    std::lock_guard<std::mutex> lock(guard_);
    const auto it = exported_.find(object);
    if (it == exported_.end()) return false;
    if (--it->second == 0) exported_.erase(it);
    return true;
  }

  // The apartment takes no more calls; the calls still waiting are answered
  // RPC_E_DISCONNECTED. Answers the references that it held for others.
  std::unordered_map<IUnknown*, ULONG> End();

 private:
  const DWORD threadId_;
  const bool multithreaded_;
  mutable std::mutex guard_;
  bool ended_ = false;
  std::deque<std::shared_ptr<IncomingCall>> incoming_;
  std::unordered_map<IUnknown*, ULONG> exported_;  // by interface pointer: how many references
};

}  // namespace zelwin::detail

namespace {

using zelwin::detail::Apartment;
using zelwin::detail::ApartmentPtr;
using zelwin::detail::IncomingCall;

struct Apartments {
  std::mutex guard;
  std::unordered_map<DWORD, ApartmentPtr> byThread;  // the threads that entered one
  ApartmentPtr multithreaded;                        // the process's, while a thread is in it
  int multithreadedThreads = 0;
};

Apartments& TheApartments() {
  static Apartments& apartments = *new Apartments;  // outlives every module's static destructors
  return apartments;
}

void Answer(IncomingCall& call, HRESULT result) {
  call.result = result;
  SetEvent(call.answered);
}

HRESULT RunGuarded(const std::function<HRESULT()>& call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return RPC_E_SERVERFAULT;
  } catch (...) {
    zelwin::detail::ReportStoppedException();
    return RPC_E_SERVERFAULT;
  }
}

void ReleaseAll(const std::unordered_map<IUnknown*, ULONG>& references) {
  for (const auto& [object, count] : references) {
    for (ULONG i = 0; i < count; ++i) object->Release();
  }
}

// The thread's end (its thread id is the key's value) ends the apartment it
// is still in.
void EndApartmentOfEndingThread(void* threadId);

pthread_key_t ThreadEndKey() {
  static const pthread_key_t key = [] {
    pthread_key_t created;
    pthread_key_create(&created, EndApartmentOfEndingThread);
    return created;
  }();
  return key;
}

void* KeyValue(DWORD threadId) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(threadId)); }

void EndApartmentOfThread(DWORD threadId) {
  ApartmentPtr ending;
  {
    Apartments& apartments = TheApartments();
    std::lock_guard<std::mutex> lock(apartments.guard);
    const auto it = apartments.byThread.find(threadId);
    if (it == apartments.byThread.end()) return;
    // The multithreaded apartment outlives a thread that leaves it this way,
    // as the COM runtime keeps counting that thread.
    if (!it->second->multithreaded()) ending = it->second;
    apartments.byThread.erase(it);
  }
  // What it held for others is not released (see EndThreadApartment).
  if (ending) static_cast<void>(ending->End());
}

void EndApartmentOfEndingThread(void* threadId) {
  zelwin::detail::NoThrowVoid(
      [&] { EndApartmentOfThread(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(threadId))); });
}

// Waits for the answer, dispatching the thread's messages meanwhile, among
// them the calls into its own apartment. A WM_QUIT belongs to the thread's
// own message loop: it is kept and posted again.
void DispatchUntilAnswered(HANDLE answered) {
  std::optional<int> quit;
  for (bool done = false; !done;) {
    MSG message;
    while (!done && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = static_cast<int>(message.wParam);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
      done = WaitForSingleObject(answered, 0) == WAIT_OBJECT_0;
    }
    if (done) break;
    const DWORD woke = MsgWaitForMultipleObjects(1, &answered, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_FAILED) {
      // Cannot happen with a handle of our own; waiting without messages
      // still ends, as the answer comes.
      WaitForSingleObject(answered, INFINITE);
    }
    done = woke != WAIT_OBJECT_0 + 1;
  }
  if (quit) PostQuitMessage(*quit);
}

void AwaitAnswer(HANDLE answered) {
  const ApartmentPtr own = zelwin::detail::CurrentApartment();
  if (own && !own->multithreaded()) {
    DispatchUntilAnswered(answered);
  } else {
    WaitForSingleObject(answered, INFINITE);
  }
}

}  // namespace

namespace zelwin::detail {

std::unordered_map<IUnknown*, ULONG> Apartment::End() {
  std::deque<std::shared_ptr<IncomingCall>> orphaned;
  std::unordered_map<IUnknown*, ULONG> held;
  {
    std::lock_guard<std::mutex> lock(guard_);
    ended_ = true;
    orphaned.swap(incoming_);
    held.swap(exported_);
  }
  for (const auto& call : orphaned) Answer(*call, RPC_E_DISCONNECTED);
  return held;
}

DWORD ThreadOf(const Apartment& apartment) { return apartment.threadId(); }

bool HasEnded(const Apartment& apartment) { return apartment.ended(); }

bool IsMultithreaded(const Apartment& apartment) { return apartment.multithreaded(); }

void EnterApartment(bool multithreaded) {
  // Asking the thread's id also gives it the message queue where its calls
  // will arrive.
  const DWORD threadId = GetCurrentThreadId();
  Apartments& apartments = TheApartments();
  std::lock_guard<std::mutex> lock(apartments.guard);
  ApartmentPtr apartment;
  if (multithreaded) {
    if (!apartments.multithreaded) apartments.multithreaded = std::make_shared<Apartment>(threadId, true);
    ++apartments.multithreadedThreads;
    apartment = apartments.multithreaded;
  } else {
    apartment = std::make_shared<Apartment>(threadId, false);
  }
  apartments.byThread[threadId] = std::move(apartment);
  pthread_setspecific(ThreadEndKey(), KeyValue(threadId));
}

void LeaveApartment() {
  const DWORD threadId = GetCurrentThreadId();
  ApartmentPtr ending;
  {
    Apartments& apartments = TheApartments();
    std::lock_guard<std::mutex> lock(apartments.guard);
    const auto it = apartments.byThread.find(threadId);
    if (it == apartments.byThread.end()) return;
    const ApartmentPtr apartment = std::move(it->second);
    apartments.byThread.erase(it);
    pthread_setspecific(ThreadEndKey(), nullptr);
    if (!apartment->multithreaded()) {
      ending = apartment;
    } else if (--apartments.multithreadedThreads == 0) {
      ending = std::move(apartments.multithreaded);
    }
  }
  if (ending) ReleaseAll(ending->End());
}

void EndThreadApartment() {
  const DWORD threadId = GetCurrentThreadId();
  pthread_setspecific(ThreadEndKey(), nullptr);
  EndApartmentOfThread(threadId);
}

LRESULT DispatchIncomingCall() {
  return NoThrow<LRESULT>(0, [] {
    const ApartmentPtr apartment = CurrentApartment();
    if (!apartment || apartment->multithreaded()) return LRESULT{0};
    // Nothing waits when the call was answered at an earlier apartment's end.
    if (const std::shared_ptr<IncomingCall> call = apartment->TakeOldest()) Answer(*call, RunGuarded(call->call));
    return LRESULT{0};
  });
}

ApartmentPtr CurrentApartment() {
  const DWORD threadId = GetCurrentThreadId();
  Apartments& apartments = TheApartments();
  std::lock_guard<std::mutex> lock(apartments.guard);
  const auto it = apartments.byThread.find(threadId);
  return it != apartments.byThread.end() ? it->second : apartments.multithreaded;
}

ApartmentPtr ApartmentOfThread(DWORD threadId) {
  Apartments& apartments = TheApartments();
  std::lock_guard<std::mutex> lock(apartments.guard);
  const auto it = apartments.byThread.find(threadId);
  return it != apartments.byThread.end() ? it->second : nullptr;
}

HRESULT CallIn(const ApartmentPtr& apartment, const std::function<HRESULT()>& call) {
  if (!apartment) return RPC_E_DISCONNECTED;
  if (apartment->multithreaded() || apartment->threadId() == GetCurrentThreadId()) {
    return apartment->ended() ? RPC_E_DISCONNECTED : RunGuarded(call);
  }
  const HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!answered) return E_OUTOFMEMORY;
  HRESULT result = RPC_E_DISCONNECTED;
  try {
    const auto incoming = std::make_shared<IncomingCall>(call, answered);
    if (apartment->Queue(incoming)) {
      // The post fails only while the thread ends; the end of its apartment
      // answers the call then.
      static_cast<void>(PostThreadMessageW(apartment->threadId(), kIncomingCallMessage, 0, 0));
      AwaitAnswer(answered);
      result = incoming->result;
    }
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;  // thrown before the call was queued
  }
  CloseHandle(answered);
  return result;
}

HRESULT Export(const ApartmentPtr& apartment, IUnknown* source, REFIID iid, ExportedReference& reference) {
  IUnknown* object = nullptr;
  IUnknown* identity = nullptr;
  const HRESULT exported = CallIn(apartment, [&]() -> HRESULT {
    const HRESULT found = source->QueryInterface(iid, reinterpret_cast<void**>(&object));
    if (FAILED(found)) return found;
    if (SUCCEEDED(source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) {
      identity->Release();  // only told apart by its address: the reference keeps the object
    } else {
      identity = object;
    }
    if (apartment->AddExported(object)) return S_OK;
    object->Release();
    return RPC_E_DISCONNECTED;
  });
  if (FAILED(exported)) return exported;
  reference = ExportedReference{apartment, object, identity, iid};
  return S_OK;
}

void GiveBack(ExportedReference& reference) {
  if (!reference.object) return;
  const ExportedReference taken = std::exchange(reference, ExportedReference{});
  // RPC_E_DISCONNECTED: the apartment's end released the reference already.
  static_cast<void>(CallIn(taken.apartment, [&] {
    if (taken.apartment->RemoveExported(taken.object)) taken.object->Release();
    return S_OK;
  }));
}

}  // namespace zelwin::detail

namespace zelwin {

HRESULT CallInApartment(DWORD apartmentThreadId, const std::function<HRESULT()>& call) {
  return detail::NoThrow<HRESULT>(E_OUTOFMEMORY,
                                  [&] { return detail::CallIn(detail::ApartmentOfThread(apartmentThreadId), call); });
}

}  // namespace zelwin
