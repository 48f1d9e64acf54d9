// The designer's documents in a scenario: opening and closing files in the
// simulated Corvael, and the Kestrana client asking the add-in for a
// document's ZELKEY, with the request that found it.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "runner/PdmSession.h"
#include "sim/host/addin_loader.h"
#include "sim/host/corvael.h"

namespace runner {

// The designer opens the file (the kind its extension names).
HRESULT OpenDocument(sim::host::Corvael& host, const std::wstring& path);
// The designer closes the open document of that file; Corvael then lets go
// of it (the release event, before and after).
HRESULT CloseDocument(sim::host::Corvael& host, const std::wstring& path, std::wostream& out);
// The designer makes a new document of the kind (part, assembly, drawing,
// presentation) and names the file it goes to at its first save.
HRESULT NewDocument(sim::host::Corvael& host, const std::wstring& kind, const std::wstring& path, std::wostream& out);
// The designer places the file as a component of the open assembly of the
// first file (the file is opened unless it is open).
HRESULT PlaceComponent(sim::host::Corvael& host, const std::wstring& assembly, const std::wstring& path,
                       std::wostream& out);
// The designer changes the open document of that file: it is modified.
HRESULT EditDocument(sim::host::Corvael& host, const std::wstring& path, std::wostream& out);
// The designer saves the open document of that file with Corvael's own save
// (an assembly writes its modified documents with it).
HRESULT SaveDocument(sim::host::Corvael& host, const std::wstring& path, std::wostream& out);
// Save as, or save copy, through Corvael's file dialog: the add-in may name
// the file; the runner prints the host's answer and the name saved under.
HRESULT SaveDocumentThroughDialog(sim::host::Corvael& host, const std::wstring& path, bool copy, std::wostream& out);
// File Open through Corvael's open command: its open dialog is announced to
// the add-ins, and Corvael opens the file the add-in returned; the runner
// prints the host's answer and the file.
HRESULT OpenDocumentThroughDialog(sim::host::Corvael& host, std::wostream& out);
// Place Component in the open assembly of that file through Corvael's place
// command: its insert dialog is announced to the add-ins, and Corvael places
// the file the add-in returned unless the add-in placed it itself.
HRESULT PlaceComponentThroughDialog(sim::host::Corvael& host, const std::wstring& assembly, std::wostream& out);
// The open document of the file (the first name) offers Joinpins of the
// other names, by which a placement with named constraints connects it.
HRESULT OfferJoinpins(sim::host::Corvael& host, const std::vector<std::wstring>& names, std::wostream& out);
// The Kestrana client asks the add-in (IZELDKestrana::GetZELKEY) for the key
// of the open document of that file; prints the key and which request
// answered it.
HRESULT PrintZelkey(sim::host::Corvael& host, sim::host::AddInLoader& loader, const PdmSession& pdm,
                    const std::wstring& path, std::wostream& out);

}  // namespace runner
