// The designer's documents in a scenario: opening and closing files in the
// simulated Corvael, and the Kestrana client asking the add-in for a
// document's ZELKEY, with the request that found it.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>

#include "runner/PdmSession.h"
#include "sim/host/addin_loader.h"
#include "sim/host/corvael.h"

namespace runner {

// The designer opens the file (the kind its extension names).
HRESULT OpenDocument(sim::host::Corvael& host, const std::wstring& path);
// The designer closes the open document of that file; Corvael then lets go
// of it (the release event, before and after).
HRESULT CloseDocument(sim::host::Corvael& host, const std::wstring& path, std::wostream& out);
// The Kestrana client asks the add-in (IZELDKestrana::GetZELKEY) for the key
// of the open document of that file; prints the key and which request
// answered it.
HRESULT PrintZelkey(sim::host::Corvael& host, sim::host::AddInLoader& loader, const PdmSession& pdm,
                    const std::wstring& path, std::wostream& out);

}  // namespace runner
