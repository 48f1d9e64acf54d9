// Linux build only: how the owner of an interface lets the COM runtime hand
// its objects to other apartments. Windows builds a proxy from the
// interface's registered type library (or proxy/stub DLL); here the owner
// registers a factory that builds one, usually from ApartmentProxy below.
// Add-in code never includes this header: it marshals through the SDK's
// CoMarshalInterThreadInterfaceInStream and CoGetInterfaceAndReleaseStream.
//
// How a call reaches an apartment: a single-threaded apartment (a thread
// that called CoInitializeEx with COINIT_APARTMENTTHREADED) receives each
// call as a thread message that DispatchMessageW runs, so the call runs on
// that thread while it pumps messages (GetMessageW or PeekMessageW, then
// DispatchMessageW; or inside its own outgoing call, below). The process's
// multithreaded apartment takes calls on the calling thread.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <new>

namespace zelwin {

// Builds the proxy of interface iid through which another apartment reaches
// `object`, which lives in the apartment of thread apartmentThreadId.
// `object` is the object's iid interface (passed as IUnknown*), kept alive
// by the runtime for as long as the proxy lives: the proxy neither adds nor
// gives back references to it. Answers *proxy, the proxy's iid interface,
// with one reference. The runtime itself has the proxies of IUnknown and
// IDispatch; marshalling another interface without a factory fails with
// E_NOINTERFACE, as Windows answers for an interface it cannot marshal.
using ProxyFactory = HRESULT (*)(IUnknown* object, DWORD apartmentThreadId, REFIID iid, void** proxy);
void RegisterProxyFactory(REFIID iid, ProxyFactory factory);
void UnregisterProxyFactory(REFIID iid);

// Runs `call` in the apartment of thread `apartmentThreadId` and returns its result. From another thread the
// calling thread waits and keeps dispatching its own messages meanwhile (as an outgoing COM call from an STA
// does), so the caller can be re-entered. RPC_E_DISCONNECTED when that apartment has ended.
// A caller outside any single-threaded apartment waits without dispatching, as COM's callers in the
// multithreaded apartment do. A call that throws answers RPC_E_SERVERFAULT. A WM_QUIT taken from the queue
// while waiting is posted again when the call returns.
HRESULT CallInApartment(DWORD apartmentThreadId, const std::function<HRESULT()>& call);

namespace detail {

// For ApartmentProxy only. Each answers RPC_E_WRONG_THREAD outside the
// apartment that received the proxy and CO_E_OBJNOTCONNECTED once that
// apartment has ended, as Windows' proxies do.
// Runs `call` in the apartment of the proxy's object (see CallInApartment;
// RPC_E_DISCONNECTED once that apartment has ended).
HRESULT CallThroughProxy(const IUnknown* proxy, const std::function<HRESULT()>& call);
// QueryInterface for an interface that the proxy does not have itself:
// asked of the object in its apartment, answered with a proxy for it.
HRESULT QueryThroughProxy(const IUnknown* proxy, REFIID iid, void** object);
// The proxy's last reference is gone: the runtime gives back its reference
// to the object, in the object's apartment.
void ForgetProxy(const IUnknown* proxy);

template <typename Interface>
bool IsInterface(REFIID iid) {
  return IsEqualIID(iid, __uuidof(Interface));
}

}  // namespace detail

// The part that every proxy shares: an atomic reference count; QueryInterface
// answering IUnknown, Interface and the Bases it derives from itself, and any
// other interface through the object's apartment; Forward, which runs a call
// in the object's apartment. Identity holds as on Windows within one
// apartment: unmarshalling the same object's same interface there again
// answers the same proxy. Interface must derive singly from IUnknown.
//
//   class CallbackProxy final : public zelwin::DispatchProxy<IQRTCallback> {
//    public:
//     using DispatchProxy::DispatchProxy;
//     HRESULT STDMETHODCALLTYPE Prep(BSTR expr, BSTR* result) override {
//       return Forward([&] { return Object()->Prep(expr, result); });
//     }
//     ...
//   };
//   HRESULT MakeCallbackProxy(IUnknown* object, DWORD, REFIID, void** proxy) {
//     return zelwin::CreateProxy<CallbackProxy>(object, proxy);
//   }
//
// NOTE: arguments pass between apartments as they are: the calling thread
// waits, so the object reads and writes the caller's memory, and BSTRs come
// from the one allocator of the process. Interface pointers inside the
// arguments are not marshalled.
template <typename Interface, typename... Bases>
class ApartmentProxy : public Interface {
 public:
  using Primary = Interface;

  explicit ApartmentProxy(IUnknown* object) : object_(static_cast<Interface*>(object)) {}
  ApartmentProxy(const ApartmentProxy&) = delete;
  ApartmentProxy& operator=(const ApartmentProxy&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || detail::IsInterface<Interface>(riid) ||
        (detail::IsInterface<Bases>(riid) || ...)) {
      *ppvObject = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    return detail::QueryThroughProxy(static_cast<Interface*>(this), riid, ppvObject);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      detail::ForgetProxy(static_cast<Interface*>(this));
      delete this;
    }
    return left;
  }

 protected:
  virtual ~ApartmentProxy() = default;

  // The object itself: call it only inside Forward.
  Interface* Object() const { return object_; }
  HRESULT Forward(const std::function<HRESULT()>& call) const {
    return detail::CallThroughProxy(static_cast<const Interface*>(this), call);
  }

 private:
  std::atomic<ULONG> references_{1};
  Interface* const object_;
};

// An ApartmentProxy for an interface derived from IDispatch, with IDispatch's
// four methods forwarded.
// NOTE: GetTypeInfo hands out the object's ITypeInfo unmarshalled (no
// ITypeInfo is implemented on Linux).
template <typename Interface, typename... Bases>
class DispatchProxy : public ApartmentProxy<Interface, IDispatch, Bases...> {
 public:
  using ApartmentProxy<Interface, IDispatch, Bases...>::ApartmentProxy;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    return this->Forward([&] { return this->Object()->GetTypeInfoCount(pctinfo); });
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override {
    return this->Forward([&] { return this->Object()->GetTypeInfo(iTInfo, lcid, ppTInfo); });
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                          DISPID* rgDispId) override {
    return this->Forward([&] { return this->Object()->GetIDsOfNames(riid, rgszNames, cNames, lcid, rgDispId); });
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override {
    return this->Forward([&] {
      return this->Object()->Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    });
  }
};

// The body of a factory: a new Proxy for `object`, answered as its primary
// interface.
template <typename Proxy>
HRESULT CreateProxy(IUnknown* object, void** proxy) {
  if (!proxy) return E_POINTER;
  Proxy* created = new (std::nothrow) Proxy(object);
  *proxy = created ? static_cast<void*>(static_cast<typename Proxy::Primary*>(created)) : nullptr;
  return created ? S_OK : E_OUTOFMEMORY;
}

}  // namespace zelwin
