// The state that Corvael keeps for every document beside its names and its
// dirty flag: the change flags (bits the host sets per kind of change), the
// edit state (the PDM client's non-edit mode holds it at 57) and the host's
// own pending update (run by the update method).
#pragma once

namespace sim::host {

class Document;

// Defines the members on a document; Document's constructor calls it.
void DefineDocumentState(Document& document);

}  // namespace sim::host
