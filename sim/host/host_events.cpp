#include "sim/host/host_events.h"

#include <cwchar>
#include <span>
#include <string>

#include "sim/host/host_ids.h"
#include "sim/host/host_type_library.h"
#include "zel/diag.h"

namespace sim::host {
namespace {

// Empty when the arguments fit the description, else what does not fit.
std::wstring Misfit(const EventDescription& event, std::span<const Variant> arguments) {
  if (arguments.size() != event.arguments.size()) {
    return L"takes " + std::to_wstring(event.arguments.size()) + L" arguments, not " +
           std::to_wstring(arguments.size());
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const VARTYPE described = event.arguments[i].type;
    if (described != VT_VARIANT && arguments[i].Type() != described) {
      return std::wstring(L"argument ") + event.arguments[i].name + L" has the wrong type";
    }
  }
  return {};
}

}  // namespace

const IID& EventInterfaceOf(HostEvents which) {
  switch (which) {
    case HostEvents::kApplication:
      return ids::kApplicationEventsInterface;
    case HostEvents::kFileAccess:
      return ids::kFileAccessEventsInterface;
    case HostEvents::kFileUI:
      return ids::kFileUIEventsInterface;
    case HostEvents::kUserInput:
      return ids::kUserInputEventsInterface;
    case HostEvents::kRepresentation:
      return ids::kRepresentationEventsInterface;
    case HostEvents::kUserInterface:
      return ids::kUserInterfaceEventsInterface;
    case HostEvents::kAssembly:
      return ids::kAssemblyEventsInterface;
  }
  return IID_NULL;
}

std::vector<HRESULT> FireHostEvent(EventSource& source, const IID& eventInterface, DISPID id,
                                   std::span<const Variant> fired) {
  const EventDescription* event = FindHostEvent(eventInterface, id);
  ConnectionPoint* point = source.Point(eventInterface);
  std::wstring fault;
  if (event == nullptr) {
    fault = L"the host's library has no such event";
  } else if (point == nullptr) {
    fault = L"the source does not fire this event interface";
  } else {
    fault = Misfit(*event, fired);
  }
  if (!fault.empty()) {
    wchar_t dispid[16];
    std::swprintf(dispid, sizeof dispid / sizeof dispid[0], L"0x%08X", static_cast<unsigned>(id));
    zel::ReportDiagnostic((L"sim::host: event " + std::wstring(dispid) + L" not fired: " + fault + L"\n").c_str());
    return {E_INVALIDARG};
  }
  return point->Fire(id, fired);
}

std::vector<HRESULT> FireHostEvent(Application& application, HostEvents which, DISPID id,
                                   std::initializer_list<Variant> arguments) {
  return FireHostEvent(application.Events(which), EventInterfaceOf(which), id, arguments);
}

}  // namespace sim::host
