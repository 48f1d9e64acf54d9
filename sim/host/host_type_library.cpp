#include "sim/host/host_type_library.h"

#include <iterator>

#include "sim/host/hresult_text.h"
#include "zel/diag.h"

namespace sim::host {
namespace {

#define CRV_VT_I4 VT_I4
#define CRV_VT_BSTR VT_BSTR
#define CRV_VT_BOOL VT_BOOL
#define CRV_VT_OBJECT VT_DISPATCH
#define CRV_VT_VARIANT VT_VARIANT
#define CRV_VT_I4_REF (VT_BYREF | VT_I4)
#define CRV_VT_BSTR_REF (VT_BYREF | VT_BSTR)
#define CRV_VT_BOOL_REF (VT_BYREF | VT_BOOL)
#define CRV_ARG(type, name) \
  EventArgument { static_cast<VARTYPE>(CRV_VT_##type), L"" #name }
// Each list ends with an entry that is not counted: an event may have no
// arguments.
#define CRV_ARGUMENTS(...) \
  __VA_ARGS__ __VA_OPT__(, ) EventArgument { VT_EMPTY, nullptr }

// First pass: the arguments of each event.
#define CRV_LIBRARY(name, libid, major, minor, help)
#define CRV_LIBRARY_END()
#define CRV_EVENTS(name, diid)
#define CRV_EVENTS_END(name)
#define CRV_EVENT(events, name, dispid, args) const EventArgument k##events##name[] = {CRV_ARGUMENTS args};
#include "sim/host/corvael.typelib.h"
#undef CRV_EVENTS
#undef CRV_EVENTS_END
#undef CRV_EVENT

// Second pass: the events of each interface.
#define CRV_EVENTS(name, diid) const EventDescription k##name##Events[] = {
#define CRV_EVENTS_END(name) \
  }                          \
  ;
#define CRV_EVENT(events, name, dispid, args) \
  {dispid, L"" #name, std::span<const EventArgument>(k##events##name, std::size(k##events##name) - 1)},
#include "sim/host/corvael.typelib.h"
#undef CRV_EVENTS
#undef CRV_EVENTS_END
#undef CRV_EVENT

// Third pass: the interfaces.
#define CRV_EVENTS(name, diid) constexpr IID kIid##name = zel::GuidFromString(diid);
#define CRV_EVENTS_END(name)
#define CRV_EVENT(events, name, dispid, args)
#include "sim/host/corvael.typelib.h"
#undef CRV_EVENTS
#define CRV_EVENTS(name, diid) {&kIid##name, L"" #name, k##name##Events},
const EventInterfaceDescription kInterfaces[] = {
#include "sim/host/corvael.typelib.h"
};

}  // namespace

std::span<const EventInterfaceDescription> HostEventInterfaces() { return kInterfaces; }

const EventDescription* FindHostEvent(const IID& eventInterface, DISPID id) {
  for (const EventInterfaceDescription& described : kInterfaces) {
    if (*described.iid != eventInterface) continue;
    for (const EventDescription& event : described.events) {
      if (event.id == id) return &event;
    }
  }
  return nullptr;
}

HostTypeLibraryWithdrawal::HostTypeLibraryWithdrawal() {
  const HRESULT hr = UnregisterHostTypeLibrary();
  if (FAILED(hr))
    zel::ReportDiagnostic((L"sim::host: the host's type library stays: " + HResultText(hr) + L"\n").c_str());
}

HostTypeLibraryWithdrawal::~HostTypeLibraryWithdrawal() {
  const HRESULT hr = RegisterHostTypeLibrary();
  if (FAILED(hr))
    zel::ReportDiagnostic((L"sim::host: the host's type library is not back: " + HResultText(hr) + L"\n").c_str());
}

}  // namespace sim::host
