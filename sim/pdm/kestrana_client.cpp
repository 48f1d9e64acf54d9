#include "sim/pdm/kestrana_client.h"

#include <objbase.h>

#include <functional>
#include <utility>

#include "sim/pdm/callback_marshaling.h"
#include "sim/pdm/fixture.h"
#include "sim/pdm/local_files.h"
#include "zel/result.h"

namespace sim::pdm {
namespace {

// A held request waits in a message loop of its own, as a modal dialog
// does, so that calls arriving meanwhile are served on the client thread.
class PumpingWaiter : public HoldWaiter {
 public:
  explicit PumpingWaiter(std::shared_ptr<ClientThread> thread) : thread_(std::move(thread)) {}

  bool WaitUntil(const std::function<bool()>& released) override {
    MSG message;
    while (!released()) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got <= 0) {
        // The thread is told to end: the quit belongs to the loop outside.
        if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      thread_->Dispatch(message);
    }
    return true;
  }

  void Wake() override { thread_->Wake(); }

 private:
  const std::shared_ptr<ClientThread> thread_;
};

}  // namespace

KestranaClient::KestranaClient() : core_(std::make_shared<ClientCore>()), counts_(std::make_shared<ReferenceCounts>()) {
  startResult_ = RegisterCallbackMarshaling();
  if (FAILED(startResult_)) return;
  thread_ = ClientThread::Acquire();
  threadId_ = thread_->Id();
  core_->SetHoldWaiter(std::make_shared<PumpingWaiter>(thread_));
  startResult_ = thread_->Run([this] {
    object_ = new CallbackObject(core_, counts_);
    return S_OK;
  });
}

KestranaClient::~KestranaClient() { Quit(); }

HRESULT KestranaClient::LoadFixture(std::wstring_view text, std::wstring* error) {
  HRESULT hr = E_UNEXPECTED;
  core_->EditModel([&](PdmModel& model) {
    hr = sim::pdm::LoadFixture(text, model, error);
    if (SUCCEEDED(hr)) hr = PlaceLocalFiles(model, error);
  });
  return hr;
}

HRESULT KestranaClient::LoadFixtureFile(const std::filesystem::path& file, std::wstring* error) {
  HRESULT hr = E_UNEXPECTED;
  core_->EditModel([&](PdmModel& model) {
    hr = sim::pdm::LoadFixtureFile(file, model, error);
    if (SUCCEEDED(hr)) hr = PlaceLocalFiles(model, error);
  });
  return hr;
}

HRESULT KestranaClient::GetCallback(IQRTCallback** callback) {
  RETURN_HR_IF(E_POINTER, callback == nullptr);
  *callback = nullptr;
  RETURN_IF_FAILED(startResult_);
  RETURN_HR_IF(kServerUnavailable, object_ == nullptr);
  if (GetCurrentThreadId() == threadId_) {
    object_->AddRef();
    *callback = object_;
    return S_OK;
  }
  IStream* stream = nullptr;
  RETURN_IF_FAILED(
      thread_->Run([&] { return CoMarshalInterThreadInterfaceInStream(__uuidof(IQRTCallback), object_, &stream); }));
  return CoGetInterfaceAndReleaseStream(stream, __uuidof(IQRTCallback), reinterpret_cast<void**>(callback));
}

void KestranaClient::Quit() {
  if (object_ == nullptr) return;
  IGNORE_RESULT(thread_->Run([this] {
    object_->Disconnect();
    std::exchange(object_, nullptr)->Release();
    return S_OK;
  }));
  // The dialogs of the program close with it.
  core_->ReleaseAllHeldRequests(Reply::Failure(kServerUnavailable));
  thread_.reset();
}

}  // namespace sim::pdm
