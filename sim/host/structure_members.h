// What a document's structure is read from, beside its references: each
// occurrence's own file (with the flag that makes the file, not the placed
// document, name the child) and the structure kinds of occurrences and
// definitions; every document's attached files; a drawing's flag and its
// source of title blocks and external files (drawing_sources.h).
//
// Choices where Corvael leaves room: a new occurrence and definition are of
// the ordinary kind 51969; an occurrence's file is the placed document's
// full file name at the time it is read.
#pragma once

#include <string_view>

#include "sim/host/components.h"
#include "sim/host/document.h"
#include "sim/host/drawing_sources.h"

namespace sim::host {

inline constexpr LONG kOrdinaryStructureKind = 51969;

void DefineStructureMembers(Occurrence& occurrence);
void DefineStructureMembers(ComponentDefinition& definition);
// A drawing's flag (false) and its source; the files every document refers
// to are its own (Document::AddReferencedFile).
void AttachDocumentFiles(Document& document);
// The drawing's source; DOES NOT AddRef. Only for drawings.
DrawingSource& DrawingSourceOf(Document& drawing);

}  // namespace sim::host
