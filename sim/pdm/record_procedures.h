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
//   ___ForRela "DB=Folder_EngineeringDocument  ZELKEY=k AutoAssignment m"
//                                       (two blanks before ZELKEY; m the
//                                       model's key, may be empty) notes the
//                                       automatic assignment of k to m
// Each answers 0; -1 for a document the model does not hold, a record out of
// its sequence's order or a malformed argument.
#pragma once

#include <windows.h>

#include <optional>

#include "sim/pdm/pdm_model.h"

namespace sim::pdm {

// Rows of the client's procedure table (procedure_table.h): each reads its
// argument and answers 0 or -1.
std::optional<LONG> StartStructure(PdmModel& model, const std::wstring& key);
std::optional<LONG> AddStructureElement(PdmModel& model, const std::wstring& argument);
std::optional<LONG> EndStructure(PdmModel& model, const std::wstring& argument);
std::optional<LONG> NoteMissingItem(PdmModel& model, const std::wstring& key);
std::optional<LONG> AssignAutomatically(PdmModel& model, const std::wstring& argument);
// Rows of the document procedures of "___ForRela": BomStart, BomElementStart,
// BomElementInfo, BomElementEnd, BomEnd; NewExternBom; NewAttachmentFile;
// PreCheckMarkupFile.
std::optional<LONG> RunBomRecord(PdmModel& model, const std::wstring& key, const std::wstring& procedure);
std::optional<LONG> RegisterExternBom(PdmModel& model, const std::wstring& key, const std::wstring& procedure);
std::optional<LONG> RegisterAttachment(PdmModel& model, const std::wstring& key, const std::wstring& procedure);
std::optional<LONG> CheckMarkupFile(PdmModel& model, const std::wstring& key, const std::wstring& procedure);

}  // namespace sim::pdm
