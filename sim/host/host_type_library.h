// Corvael's type library as the simulator keeps it, expanded from
// corvael.typelib.h: the event interfaces with each event's dispatch id and
// argument types. The host registers the library with the process, as
// Corvael's setup does, so that add-in sinks can read the events' argument
// types from it (LoadRegTypeLib); the host checks the events it fires
// against the same description.
#pragma once

#include <oaidl.h>

#include <span>

#include "zel/guid.h"

namespace sim::host {

inline constexpr GUID kHostTypeLibrary = zel::GuidFromString("D98A091D-3A0F-4C3E-B36E-61F62068D488");
inline constexpr WORD kHostTypeLibraryMajor = 1;
inline constexpr WORD kHostTypeLibraryMinor = 0;

struct EventArgument {
  VARTYPE type;  // VT_BYREF | type for an argument passed by reference
  const wchar_t* name;
};

struct EventDescription {
  DISPID id;
  const wchar_t* name;
  std::span<const EventArgument> arguments;
};

struct EventInterfaceDescription {
  const IID* iid;
  const wchar_t* name;
  std::span<const EventDescription> events;
};

// Every event interface of the library, in the library's order.
std::span<const EventInterfaceDescription> HostEventInterfaces();
// Null when the library does not describe that event.
const EventDescription* FindHostEvent(const IID& eventInterface, DISPID id);

// Registers the library for the process (again, after a withdrawal):
// Windows registers the compiled library with RegisterTypeLib, Linux hands
// the description to libzelwin.
HRESULT RegisterHostTypeLibrary();
HRESULT UnregisterHostTypeLibrary();

// A host whose library is not registered, for the time of the scope: no
// event has a description then.
class HostTypeLibraryWithdrawal {
 public:
  HostTypeLibraryWithdrawal();
  ~HostTypeLibraryWithdrawal();
  HostTypeLibraryWithdrawal(const HostTypeLibraryWithdrawal&) = delete;
  HostTypeLibraryWithdrawal& operator=(const HostTypeLibraryWithdrawal&) = delete;
};

}  // namespace sim::host
