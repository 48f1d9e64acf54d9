// The client's procedures for the add-in's record traffic, answered from the
// model's record book (record_book.h):
//   DocumentStructureStart "k"          opens the structure of document k
//   DocumentStructureElement "k c n"    adds child c with count n to it
//   DocumentStructureEnd "k n text"     completes it: the document's structure
//   FillMissingItemLinkMap "k"          notes k for the missing-item check
//   ___ForRela "db=Folder_All_Document ZELKEY=k <procedure>" with
//     BomStart, BomElementStart, BomElementInfo F "v", BomElementEnd s,
//     BomEnd s                          the BOM sequence; BomEnd completes it
//                                       (s is "0" or "1")
//     NewExternBom "path" 1             registers an exported BOM file
//     NewAttachmentFile "path" "start" a b
//                                       registers an attachment file
//     PreCheckMarkupFile 'path'         (apostrophes doubled inside) leaves
//                                       the document's fields MarkupFileNum
//                                       ("0" without) and MarkupFileName in
//                                       the symbols markupFileNum, fileName
// Each answers 0; -1 for a document the model does not hold, a record out of
// its sequence's order or a malformed argument.
#pragma once

#include <windows.h>

#include <optional>

#include "sim/pdm/pdm_model.h"
#include "sim/pdm/request.h"

namespace sim::pdm {

// The answer when the request is one of these procedures, else nullopt.
std::optional<LONG> RunRecordProcedure(PdmModel& model, const Request& request);

}  // namespace sim::pdm
