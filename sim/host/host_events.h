// Firing the events of Corvael's type library as Corvael does: with the
// library's argument types, which the host checks before it fires, so that
// an add-in's sinks receive what the real host would send them.
#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "sim/host/application.h"
#include "sim/host/event_source.h"
#include "sim/host/variant.h"

namespace sim::host {

// The event interface of each of the Application's event sources.
const IID& EventInterfaceOf(HostEvents which);

// Fires event `id` of `eventInterface` on the source's connection point for
// that interface, the arguments in the order the library lists them, and
// returns each called sink's HRESULT. An event the library does not
// describe, or arguments whose number or types differ from the library's
// (VT_VARIANT takes any value), fire nothing: the answer is one
// E_INVALIDARG and a diagnostic line names the fault.
std::vector<HRESULT> FireHostEvent(EventSource& source, const IID& eventInterface, DISPID id,
                                   std::span<const Variant> arguments);
inline std::vector<HRESULT> FireHostEvent(EventSource& source, const IID& eventInterface, DISPID id,
                                          std::initializer_list<Variant> arguments) {
  return FireHostEvent(source, eventInterface, id, std::span<const Variant>(arguments.begin(), arguments.size()));
}
std::vector<HRESULT> FireHostEvent(Application& application, HostEvents which, DISPID id,
                                   std::initializer_list<Variant> arguments);

}  // namespace sim::host
