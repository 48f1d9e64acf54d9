// Host event sources: an object that is an IConnectionPointContainer with one
// connection point per event interface, as every Corvael event source is.
// The host fires an event by calling Invoke on each advised sink in turn,
// synchronously, over a copy of the sink list, so that a handler may unadvise
// (itself or another sink) while the event runs; a sink unadvised that way
// is not called any more. By-reference arguments (handling codes, file names)
// point at the firing code's storage, so what a sink writes is what the
// host reads after Fire.
#pragma once

#include <ocidl.h>

#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"
#include "sim/host/variant.h"

namespace sim::host {

class EventSource;

class ConnectionPoint final : public IConnectionPoint {
 public:
  // Lives inside `owner`, whose reference count it shares.
  ConnectionPoint(EventSource& owner, const IID& eventInterface);

  STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  STDMETHOD(GetConnectionInterface)(IID* iid) override;
  STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** container) override;
  // Queries the sink for IDispatch and holds that reference while connected.
  STDMETHOD(Advise)(IUnknown* sink, DWORD* cookie) override;
  // Releases the sink; CONNECT_E_NOCONNECTION for a cookie not connected.
  STDMETHOD(Unadvise)(DWORD cookie) override;
  STDMETHOD(EnumConnections)(IEnumConnections** connections) override;

  // Calls event `id` on every sink, with the arguments in the order the event
  // lists them. Returns each called sink's HRESULT, in advise order.
  std::vector<HRESULT> Fire(DISPID id, std::span<const Variant> arguments);

  const IID& EventInterface() const { return eventInterface_; }
  std::size_t SinkCountForTesting() const { return sinks_.size(); }
  // The next Advise / Unadvise answers `hr` and does nothing.
  void FailNextAdvise(HRESULT hr) { adviseFault_ = hr; }
  void FailNextUnadvise(HRESULT hr) { unadviseFault_ = hr; }

 private:
  bool IsConnected(DWORD cookie) const;

  EventSource& owner_;
  const IID eventInterface_;
  std::vector<std::pair<DWORD, Ref<IDispatch>>> sinks_;
  DWORD nextCookie_ = 1;
  HRESULT adviseFault_ = S_OK;
  HRESULT unadviseFault_ = S_OK;
};

class EventSource : public DispatchObject, public IConnectionPointContainer {
 public:
  explicit EventSource(std::initializer_list<IID> eventInterfaces);

  STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
  STDMETHOD_(ULONG, AddRef)() override { return DispatchObject::AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return DispatchObject::Release(); }

  STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** points) override;
  // CONNECT_E_NOCONNECTION for an interface that this source does not fire.
  STDMETHOD(FindConnectionPoint)(REFIID iid, IConnectionPoint** point) override;

  // The connection point of `eventInterface`; null when there is none.
  ConnectionPoint* Point(const IID& eventInterface);
  // Fires on the connection point of the first event interface, the one the
  // source was made for.
  std::vector<HRESULT> Fire(DISPID id, std::span<const Variant> arguments);
  std::vector<HRESULT> Fire(DISPID id, std::initializer_list<Variant> arguments) {
    return Fire(id, std::span<const Variant>(arguments.begin(), arguments.size()));
  }

 private:
  std::vector<std::unique_ptr<ConnectionPoint>> points_;
};

}  // namespace sim::host
