// The state that Corvael keeps for every document beside its names: the
// dirty flag, the change flags (bits the host sets per kind of change), the
// edit state (the PDM client's non-edit mode holds it at 57), the host's own
// pending update (run by the update method, counted) and save as, which
// writes the file under the new name and, unless it saves a copy, gives the
// document that name and leaves it clean.
#pragma once

namespace sim::host {

class Document;

// Defines the members on a document; Document's constructor calls it.
void DefineDocumentState(Document& document);

}  // namespace sim::host
