// The client's callback object: IQRTCallback answered by the client's core.
// It belongs to the client's apartment; other threads reach it through
// proxies. It counts the AddRef and Release calls it gets, so that a test
// can see the add-in give back every reference it took.
#pragma once

#include <atomic>
#include <memory>

#include "pdm/QRTCallback.h"
#include "sim/pdm/client_core.h"

namespace sim::pdm {

// The object's references as it counts them; they stay readable after the
// object is gone.
struct ReferenceCounts {
  std::atomic<ULONG> current{1};
  std::atomic<ULONG> addRefs{0};
  std::atomic<ULONG> releases{0};
};

class CallbackObject final : public IQRTCallback {
 public:
  // The object's first reference belongs to the caller.
  explicit CallbackObject(std::shared_ptr<ClientCore> core,
                          std::shared_ptr<ReferenceCounts> counts = std::make_shared<ReferenceCounts>());
  CallbackObject(const CallbackObject&) = delete;
  CallbackObject& operator=(const CallbackObject&) = delete;

  // IUnknown: IUnknown, IDispatch and IQRTCallback, all the same pointer.
  STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  // IDispatch: the add-in calls the callback through its table of methods;
  // the client publishes no names and no type information.
  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override;
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  STDMETHOD(Invoke)
  (DISPID id, REFIID iid, LCID lcid, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
   UINT* argumentError) override;

  // IQRTCallback. A failing request leaves its out parameter untouched but
  // for the null (or 0) it starts with.
  STDMETHOD(Call)(BSTR cmd, BSTR arg1, BSTR arg2, LONG* ret) override;
  STDMETHOD(Reserved8)(BSTR in, BSTR* out) override;
  STDMETHOD(Reserved9)(BSTR in, BSTR* out) override;
  STDMETHOD(Reserved10)(BSTR in, BSTR* out) override;
  STDMETHOD(Utex)(BSTR textId, BSTR* text) override;
  STDMETHOD(Prep)(BSTR expr, BSTR* result) override;

  const ReferenceCounts& ReferencesForTesting() const { return *counts_; }

  // The client program has ended: every request fails from now on with
  // kServerUnavailable, as the proxy of a client that is gone answers, and
  // none reaches the client's core.
  void Disconnect() { disconnected_ = true; }

 private:
  ~CallbackObject();

  HRESULT AnswerText(RequestKind kind, BSTR text, BSTR* out);

  std::shared_ptr<ClientCore> core_;
  std::shared_ptr<ReferenceCounts> counts_;
  std::atomic<bool> disconnected_{false};
};

}  // namespace sim::pdm
