#include "sim/host/event_source.h"

#include <olectl.h>

#include <algorithm>
#include <cwchar>

#include "sim/host/addin_boundary.h"

namespace sim::host {

ConnectionPoint::ConnectionPoint(EventSource& owner, const IID& eventInterface)
    : owner_(owner), eventInterface_(eventInterface) {}

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid != __uuidof(IUnknown) && iid != __uuidof(IConnectionPoint)) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ConnectionPoint::AddRef() { return owner_.AddRef(); }
STDMETHODIMP_(ULONG) ConnectionPoint::Release() { return owner_.Release(); }

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = eventInterface_;
  return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = &owner_;
  owner_.AddRef();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (sink == nullptr) return E_POINTER;
  if (FAILED(adviseFault_)) return std::exchange(adviseFault_, S_OK);
  Ref<IDispatch> dispatch;
  if (FAILED(sink->QueryInterface(__uuidof(IDispatch), dispatch.put_void()))) return CONNECT_E_CANNOTCONNECT;
  *cookie = nextCookie_++;
  sinks_.emplace_back(*cookie, std::move(dispatch));
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  if (FAILED(unadviseFault_)) return std::exchange(unadviseFault_, S_OK);
  const auto found =
      std::find_if(sinks_.begin(), sinks_.end(), [cookie](const auto& sink) { return sink.first == cookie; });
  if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
  // Out of the list before the release, which may re-enter the source.
  Ref<IDispatch> released = std::move(found->second);
  sinks_.erase(found);
  return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections == nullptr) return E_POINTER;
  *connections = nullptr;
  return E_NOTIMPL;
}

bool ConnectionPoint::IsConnected(DWORD cookie) const {
  return std::any_of(sinks_.begin(), sinks_.end(), [cookie](const auto& sink) { return sink.first == cookie; });
}

std::vector<HRESULT> ConnectionPoint::Fire(DISPID id, std::span<const Variant> arguments) {
  // The event's arguments, last first, shared by every sink: by-reference
  // ones carry what one sink wrote on to the next and back to the host.
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS params{};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());

  wchar_t call[48];
  std::swprintf(call, sizeof call / sizeof call[0], L"event 0x%08X", static_cast<unsigned>(id));

  const std::vector<std::pair<DWORD, Ref<IDispatch>>> snapshot = sinks_;
  std::vector<HRESULT> results;
  for (const auto& [cookie, sink] : snapshot) {
    if (!IsConnected(cookie)) continue;
    Variant result;
    UINT argumentError = 0;
    results.push_back(CallIntoAddIn(call, [&] {
      return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.Receive(), nullptr,
                          &argumentError);
    }));
  }
  return results;
}

EventSource::EventSource(std::initializer_list<IID> eventInterfaces) {
  for (const IID& eventInterface : eventInterfaces) {
    points_.push_back(std::make_unique<ConnectionPoint>(*this, eventInterface));
  }
}

STDMETHODIMP EventSource::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid != __uuidof(IConnectionPointContainer)) return DispatchObject::QueryInterface(iid, object);
  *object = static_cast<IConnectionPointContainer*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP EventSource::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points == nullptr) return E_POINTER;
  *points = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP EventSource::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = Point(iid);
  if (*point == nullptr) return CONNECT_E_NOCONNECTION;
  (*point)->AddRef();
  return S_OK;
}

ConnectionPoint* EventSource::Point(const IID& eventInterface) {
  for (const std::unique_ptr<ConnectionPoint>& point : points_) {
    if (point->EventInterface() == eventInterface) return point.get();
  }
  return nullptr;
}

std::vector<HRESULT> EventSource::Fire(DISPID id, std::span<const Variant> arguments) {
  if (points_.empty()) return {};
  return points_.front()->Fire(id, arguments);
}

}  // namespace sim::host
