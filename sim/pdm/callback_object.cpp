#include "sim/pdm/callback_object.h"

#include <oleauto.h>

#include <algorithm>
#include <string>
#include <utility>

#include "sim/pdm/incoming_call.h"
#include "zel/result.h"

namespace sim::pdm {
namespace {

std::wstring Text(BSTR text) { return text == nullptr ? std::wstring() : std::wstring(text, SysStringLen(text)); }

HRESULT CopyOut(const std::wstring& text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

CallbackObject::CallbackObject(std::shared_ptr<ClientCore> core, std::shared_ptr<ReferenceCounts> counts)
    : core_(std::move(core)), counts_(std::move(counts)) {}

CallbackObject::~CallbackObject() = default;

STDMETHODIMP CallbackObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid != __uuidof(IUnknown) && iid != __uuidof(IDispatch) && iid != __uuidof(IQRTCallback)) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IQRTCallback*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) CallbackObject::AddRef() {
  ++counts_->addRefs;
  return ++counts_->current;
}

STDMETHODIMP_(ULONG) CallbackObject::Release() {
  ++counts_->releases;
  const ULONG remaining = --counts_->current;
  if (remaining == 0) delete this;
  return remaining;
}

STDMETHODIMP CallbackObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP CallbackObject::GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP CallbackObject::GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT count, LCID /*lcid*/,
                                           DISPID* ids) {
  if (ids == nullptr) return E_POINTER;
  std::fill(ids, ids + count, DISPID_UNKNOWN);
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP CallbackObject::Invoke(DISPID /*id*/, REFIID /*iid*/, LCID /*lcid*/, WORD /*kind*/, DISPPARAMS* /*params*/,
                                    VARIANT* /*result*/, EXCEPINFO* /*exception*/, UINT* /*argumentError*/) {
  return DISP_E_MEMBERNOTFOUND;
}

STDMETHODIMP CallbackObject::Call(BSTR cmd, BSTR arg1, BSTR arg2, LONG* ret) {
  return zel::GuardComEntry("sim::pdm::CallbackObject::Call", [&]() -> HRESULT {
    if (ret == nullptr) return E_POINTER;
    if (disconnected_) return kServerUnavailable;
    const Reply reply =
        core_->Handle(Request{RequestKind::kCall, Text(cmd), Text(arg1), Text(arg2)}, IncomingCall::CallerThreadId());
    if (SUCCEEDED(reply.hr)) *ret = reply.value;
    return reply.hr;
  });
}

STDMETHODIMP CallbackObject::Reserved8(BSTR /*in*/, BSTR* /*out*/) { return E_NOTIMPL; }

STDMETHODIMP CallbackObject::Reserved9(BSTR /*in*/, BSTR* /*out*/) { return E_NOTIMPL; }

STDMETHODIMP CallbackObject::Reserved10(BSTR /*in*/, BSTR* /*out*/) { return E_NOTIMPL; }

STDMETHODIMP CallbackObject::Utex(BSTR textId, BSTR* text) {
  return zel::GuardComEntry("sim::pdm::CallbackObject::Utex",
                            [&] { return AnswerText(RequestKind::kUtex, textId, text); });
}

STDMETHODIMP CallbackObject::Prep(BSTR expr, BSTR* result) {
  return zel::GuardComEntry("sim::pdm::CallbackObject::Prep",
                            [&] { return AnswerText(RequestKind::kPrep, expr, result); });
}

HRESULT CallbackObject::AnswerText(RequestKind kind, BSTR text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (disconnected_) return kServerUnavailable;
  const Reply reply = core_->Handle(Request{kind, Text(text)}, IncomingCall::CallerThreadId());
  if (FAILED(reply.hr)) return reply.hr;
  RETURN_IF_FAILED(CopyOut(reply.text, out));
  return reply.hr;
}

}  // namespace sim::pdm
