// A host object with one connection point, for the event-sink tests.
#pragma once

#include <atlbase.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

// A host object with one connection point: it keeps the one advised sink,
// hands out cookies from 1 and fires events through the sink's Invoke.
class FakeEventSource : public IConnectionPointContainer, public IConnectionPoint {
 public:
  explicit FakeEventSource(const IID& events) : events_(events) {}

  HRESULT adviseAnswer = S_OK;
  HRESULT unadviseAnswer = S_OK;
  int advises = 0;
  int unadvises = 0;
  DWORD unadvisedCookie = 0;
  LONG references = 0;

  bool connected() const { return sink_ != nullptr; }
  IDispatch* sink() const { return sink_; }
  IUnknown* unknown() { return static_cast<IConnectionPointContainer*>(this); }

  // Fires event id with args in their natural order (COM passes them
  // reversed).
  HRESULT Fire(DISPID id, const std::vector<VARIANT>& args, UINT* argErr = nullptr, DISPID* named = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), named, static_cast<UINT>(reversed.size()),
                      named != nullptr ? 1u : 0u};
    return sink_->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, argErr);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IConnectionPointContainer))) {
      *ppv = static_cast<IConnectionPointContainer*>(this);
    } else if (IsEqualIID(riid, __uuidof(IConnectionPoint))) {
      *ppv = static_cast<IConnectionPoint*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
    *ppCP = nullptr;
    if (!IsEqualIID(riid, events_)) return CONNECT_E_NOCONNECTION;
    *ppCP = this;
    AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override {
    *pIID = events_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
    *ppCPC = this;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
    ++advises;
    if (FAILED(adviseAnswer)) return adviseAnswer;
    IDispatch* sink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(events_, reinterpret_cast<void**>(&sink)))) return CONNECT_E_CANNOTCONNECT;
    sink_.Attach(sink);
    *pdwCookie = ++lastCookie_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override {
    ++unadvises;
    unadvisedCookie = dwCookie;
    if (FAILED(unadviseAnswer)) return unadviseAnswer;
    if (dwCookie != lastCookie_ || !sink_) return CONNECT_E_NOCONNECTION;
    sink_.Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  IID events_;
  CComPtr<IDispatch> sink_;
  DWORD lastCookie_ = 0;
};
