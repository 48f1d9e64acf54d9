#include "sim/host/dispatch_object.h"

#include <algorithm>
#include <utility>

#include "zel/result.h"

namespace sim::host {
namespace {

bool IsPut(WORD kind) { return (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }

bool IsMissingArgument(const VARIANT& value) { return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND; }

// The slot of the caller's argument `index` (caller's order) in rgvarg, as
// COM counts it for puArgErr: last argument first.
UINT ComArgumentIndex(UINT count, std::size_t index) { return count - 1 - static_cast<UINT>(index); }

// Brings one argument to its declared type, as a dispatch server's argument
// unpacking does.
HRESULT Coerce(const VARIANT& argument, const Param& param, Variant* value) {
  if ((param.type & VT_BYREF) != 0) {
    if (argument.vt != param.type) return DISP_E_TYPEMISMATCH;
    // The caller's VARIANT itself: it refers to storage the handler may write.
    *static_cast<VARIANT*>(value->Receive()) = argument;
    return S_OK;
  }
  // mingw-w64's oleauto.h declares the sources of these calls without const.
  VARIANT* source = const_cast<VARIANT*>(&argument);
  if (param.type == VT_VARIANT) return VariantCopyInd(value->Receive(), source);
  if (argument.vt == param.type) return VariantCopy(value->Receive(), source);
  const HRESULT hr = VariantChangeType(value->Receive(), source, 0, param.type);
  // Only an overflow keeps its own code; every other refusal is a mismatch.
  if (FAILED(hr) && hr != DISP_E_OVERFLOW) return DISP_E_TYPEMISMATCH;
  return hr;
}

// A member's failure as a type library's dispatcher reports it to a
// late-bound caller: the HRESULT travels in the exception, the call answers
// DISP_E_EXCEPTION.
HRESULT MemberFailed(HRESULT hr, EXCEPINFO* exception) {
  if (exception != nullptr) {
    exception->bstrSource = SysAllocString(L"Corvael");
    exception->scode = hr;
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

bool Arguments::SetStringRef(std::size_t index, std::wstring_view text) const {
  BSTR* target = StringRef(index);
  if (target == nullptr) return false;
  BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (copy == nullptr) throw std::bad_alloc();
  SysFreeString(*target);
  *target = copy;
  return true;
}

DispatchObject::DispatchObject() = default;
DispatchObject::~DispatchObject() = default;

STDMETHODIMP DispatchObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  const bool answered = iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
                        std::find(interfaces_.begin(), interfaces_.end(), iid) != interfaces_.end();
  if (!answered) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) DispatchObject::AddRef() { return ++references_; }

STDMETHODIMP_(ULONG) DispatchObject::Release() {
  const ULONG remaining = --references_;
  if (remaining == 0) delete this;
  return remaining;
}

STDMETHODIMP DispatchObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP DispatchObject::GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP DispatchObject::GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT count, LCID /*lcid*/,
                                           DISPID* ids) {
  if (ids == nullptr) return E_POINTER;
  std::fill(ids, ids + count, DISPID_UNKNOWN);
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP DispatchObject::Invoke(DISPID id, REFIID iid, LCID /*lcid*/, WORD kind, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (exception != nullptr) *exception = EXCEPINFO{};
  return zel::GuardComEntry("sim::host::DispatchObject::Invoke",
                            [&] { return InvokeChecked(id, iid, kind, params, result, exception, argumentError); });
}

HRESULT DispatchObject::InvokeChecked(DISPID id, REFIID iid, WORD kind, const DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO* exception, UINT* argumentError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  const Accessor* accessor = FindAccessor(id, kind);
  if (accessor == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr)) return E_INVALIDARG;

  if (IsPut(kind)) {
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs == nullptr ||
        params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return DISP_E_PARAMNOTFOUND;
    }
  } else if (params->cNamedArgs != 0) {
    return DISP_E_NONAMEDARGS;
  }

  const std::vector<Param>& declared = accessor->params;
  const auto lastRequired =
      std::find_if(declared.rbegin(), declared.rend(), [](const Param& p) { return !p.optional; });
  const std::size_t required = static_cast<std::size_t>(declared.rend() - lastRequired);
  const UINT count = params->cArgs;
  if (count < required || count > declared.size()) return DISP_E_BADPARAMCOUNT;

  std::vector<Variant> values(declared.size());
  std::vector<bool> missing(declared.size(), false);
  for (std::size_t i = 0; i < declared.size(); ++i) {
    if (i >= count) {
      missing[i] = true;
      continue;
    }
    const VARIANT& argument = params->rgvarg[ComArgumentIndex(count, i)];
    HRESULT hr = S_OK;
    if (IsMissingArgument(argument)) {
      missing[i] = true;
      if (!declared[i].optional) hr = DISP_E_PARAMNOTOPTIONAL;
      // A VT_VARIANT parameter still receives the marker, as COM hands it over.
      if (declared[i].type == VT_VARIANT) values[i] = Variant(argument);
    } else {
      hr = Coerce(argument, declared[i], &values[i]);
    }
    if (FAILED(hr)) {
      if (argumentError != nullptr) *argumentError = ComArgumentIndex(count, i);
      return hr;
    }
  }

  // A copy: the handler may re-enter the host, and the host may define
  // members while it runs.
  const Handler handler = accessor->handler;
  const auto before = beforeCalls_.find(id);
  if (before != beforeCalls_.end()) {
    const std::function<void()> action = std::move(before->second);
    beforeCalls_.erase(before);
    action();
    // The action may have left the object without its host side.
    if (FAILED(everyCallFault_)) return everyCallFault_;
  }

  ++calls_[id];
  HRESULT fault = S_OK;
  const bool faulted = TakeFault(id, &fault);
  if (faulted && FAILED(fault)) return MemberFailed(fault, exception);

  Arguments arguments(std::move(values), std::move(missing));
  Variant value;
  HRESULT hr = handler(arguments, value);
  if (faulted && SUCCEEDED(hr)) hr = fault;
  if (FAILED(hr)) return MemberFailed(hr, exception);
  if (result != nullptr && !IsPut(kind)) value.MoveTo(result);
  return hr;
}

const DispatchObject::Accessor* DispatchObject::FindAccessor(DISPID id, WORD kind) const {
  const auto member = members_.find(id);
  if (member == members_.end()) return nullptr;
  for (const Accessor& accessor : member->second) {
    // A put asks for a put; a get and a method may be asked together, as
    // late-binding clients do when they cannot tell them apart.
    const WORD wanted = IsPut(kind) ? (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) : kind;
    if ((accessor.kinds & wanted) != 0) return &accessor;
  }
  return nullptr;
}

bool DispatchObject::TakeFault(DISPID id, HRESULT* hr) {
  if (everyCallFault_ != S_OK) {
    *hr = everyCallFault_;
    return true;
  }
  const auto fault = faults_.find(id);
  if (fault == faults_.end()) return false;
  *hr = fault->second.hr;
  if (fault->second.remaining > 0 && --fault->second.remaining == 0) faults_.erase(fault);
  return true;
}

void DispatchObject::Define(DISPID id, WORD kinds, std::vector<Param> params, Handler handler) {
  members_[id].push_back(Accessor{kinds, std::move(params), std::move(handler)});
}

void DispatchObject::Redefine(DISPID id, WORD kinds, std::vector<Param> params, Handler handler) {
  members_.erase(id);
  Define(id, kinds, std::move(params), std::move(handler));
}

void DispatchObject::DefineProperty(DISPID id, VARTYPE type, Access access, Variant initial) {
  properties_[id] = std::move(initial);
  Define(id, DISPATCH_PROPERTYGET, {}, [this, id](const Arguments&, Variant& result) {
    result = properties_[id];
    return S_OK;
  });
  if (access == Access::kRead) return;
  const WORD putKinds = type == VT_DISPATCH ? (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF) : DISPATCH_PROPERTYPUT;
  Define(id, putKinds, {Param{type}}, [this, id](const Arguments& arguments, Variant&) {
    properties_[id] = arguments.At(0);
    return S_OK;
  });
}

void DispatchObject::SetProperty(DISPID id, Variant value) { properties_[id] = std::move(value); }

const Variant& DispatchObject::Property(DISPID id) const {
  static const Variant kNone;
  const auto property = properties_.find(id);
  return property != properties_.end() ? property->second : kNone;
}

void DispatchObject::AnswerInterface(const IID& iid) { interfaces_.push_back(iid); }

void DispatchObject::FailNextCalls(DISPID id, int count, HRESULT hr) {
  if (count > 0) faults_[id] = Fault{hr, count};
}

void DispatchObject::FailAlways(DISPID id, HRESULT hr) { faults_[id] = Fault{hr, -1}; }

void DispatchObject::FailEveryCall(HRESULT hr) { everyCallFault_ = hr; }

void DispatchObject::RunBeforeNextCall(DISPID id, std::function<void()> action) {
  beforeCalls_[id] = std::move(action);
}

void DispatchObject::ClearFaults() {
  faults_.clear();
  everyCallFault_ = S_OK;
}

int DispatchObject::CallCountForTesting(DISPID id) const {
  const auto calls = calls_.find(id);
  return calls != calls_.end() ? calls->second : 0;
}

}  // namespace sim::host
