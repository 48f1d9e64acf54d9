// The Linux hookup: libzelwin builds the proxy of an interface from the
// factory that the interface's owner registers. The proxy runs each call in
// the client's apartment and tells the client which thread it came from.
#include <zelwin/apartment.h>

#include <functional>

#include "pdm/QRTCallback.h"
#include "sim/pdm/callback_marshaling.h"
#include "sim/pdm/incoming_call.h"

namespace sim::pdm {
namespace {

class CallbackProxy final : public zelwin::DispatchProxy<IQRTCallback> {
 public:
  using DispatchProxy::DispatchProxy;

  HRESULT STDMETHODCALLTYPE Call(BSTR cmd, BSTR arg1, BSTR arg2, LONG* ret) override {
    return Across([&] { return Object()->Call(cmd, arg1, arg2, ret); });
  }
  HRESULT STDMETHODCALLTYPE Reserved8(BSTR in, BSTR* out) override {
    return Across([&] { return Object()->Reserved8(in, out); });
  }
  HRESULT STDMETHODCALLTYPE Reserved9(BSTR in, BSTR* out) override {
    return Across([&] { return Object()->Reserved9(in, out); });
  }
  HRESULT STDMETHODCALLTYPE Reserved10(BSTR in, BSTR* out) override {
    return Across([&] { return Object()->Reserved10(in, out); });
  }
  HRESULT STDMETHODCALLTYPE Utex(BSTR textId, BSTR* text) override {
    return Across([&] { return Object()->Utex(textId, text); });
  }
  HRESULT STDMETHODCALLTYPE Prep(BSTR expr, BSTR* result) override {
    return Across([&] { return Object()->Prep(expr, result); });
  }

 private:
  HRESULT Across(const std::function<HRESULT()>& call) const {
    const DWORD caller = GetCurrentThreadId();
    return Forward([&] {
      const IncomingCall incoming(caller);
      return call();
    });
  }
};

HRESULT MakeCallbackProxy(IUnknown* object, DWORD /*apartmentThreadId*/, REFIID /*iid*/, void** proxy) {
  return zelwin::CreateProxy<CallbackProxy>(object, proxy);
}

}  // namespace

HRESULT RegisterCallbackMarshaling() {
  zelwin::RegisterProxyFactory(__uuidof(IQRTCallback), MakeCallbackProxy);
  return S_OK;
}

bool ProxiesTellTheCallerThread() { return true; }

}  // namespace sim::pdm
