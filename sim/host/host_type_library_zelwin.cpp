// The Linux hookup: libzelwin answers LoadRegTypeLib from the description
// that the host registers with it.
#include <vector>

#include "sim/host/host_type_library.h"
#include "zelwin/type_library.h"

namespace sim::host {

HRESULT RegisterHostTypeLibrary() {
  std::vector<std::vector<zelwin::ParameterDescription>> parameters;
  std::vector<std::vector<zelwin::FunctionDescription>> functions;
  std::vector<zelwin::DispatchDescription> types;
  for (const EventInterfaceDescription& described : HostEventInterfaces()) {
    std::vector<zelwin::FunctionDescription>& events = functions.emplace_back();
    for (const EventDescription& event : described.events) {
      std::vector<zelwin::ParameterDescription>& arguments = parameters.emplace_back();
      for (const EventArgument& argument : event.arguments) {
        const USHORT flags = (argument.type & VT_BYREF) ? PARAMFLAG_FIN | PARAMFLAG_FOUT : PARAMFLAG_FIN;
        arguments.push_back({argument.type, flags, argument.name});
      }
      events.push_back({event.id, event.name, arguments.data(), arguments.size()});
    }
    types.push_back({described.iid, described.name, events.data(), events.size()});
  }
  const zelwin::LibraryDescription library = {&kHostTypeLibrary, kHostTypeLibraryMajor, kHostTypeLibraryMinor,
                                              L"Corvael",        types.data(),          types.size()};
  return zelwin::RegisterTypeLibrary(library);
}

HRESULT UnregisterHostTypeLibrary() {
  return zelwin::UnregisterTypeLibrary(kHostTypeLibrary, kHostTypeLibraryMajor, kHostTypeLibraryMinor);
}

}  // namespace sim::host
