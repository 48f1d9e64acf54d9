// What the simulated Kestrana client keeps of the add-in's record traffic,
// per document key: the structure that the last complete start/element/end
// sequence sent, the bill of materials that the last complete BOM sequence
// handed over, the registered attachment files and exported BOM files, and
// the keys sent for the missing-item check. A sequence still open is kept
// apart until its end record, so that a test sees what the PDM would hold
// after a sequence broke off: the previous structure or BOM, untouched.
// Plain data, part of the model; not thread safe.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/pdm/text_compare.h"

namespace sim::pdm {

struct StructureElement {
  std::wstring child;
  int count = 0;
  bool operator==(const StructureElement&) const = default;
};

struct DocumentStructure {
  std::vector<StructureElement> elements;
  // What the end record carried after the key.
  int endNumber = 0;
  std::wstring endText;
};

struct BomElement {
  // Field name and value, in the order they were sent.
  std::vector<std::pair<std::wstring, std::wstring>> fields;
  std::wstring status;  // as its end record said: "0" or "1"
};

struct Bom {
  std::vector<BomElement> elements;
  std::wstring status;  // as the BomEnd record said
};

struct Attachment {
  std::wstring path;
  std::wstring startKey;
  int first = 0;
  int second = 0;
  bool operator==(const Attachment&) const = default;
};

struct DocumentRecords {
  std::optional<DocumentStructure> structure;  // the last one completed
  std::optional<Bom> bom;                      // the last one completed
  std::vector<Attachment> attachments;
  std::vector<std::wstring> externBoms;    // paths of the exported BOM files
  std::vector<std::wstring> markupChecks;  // the files the markup pre-check was asked for
  // The model keys of the automatic assignments asked, "" for one without.
  std::vector<std::wstring> autoAssignments;
};

class RecordBook {
 public:
  // What the PDM holds for the document; nullptr when nothing was recorded.
  const DocumentRecords* Find(std::wstring_view key) const;
  DocumentRecords& Put(std::wstring_view key);

  // The sequences in progress: the start record opens one (dropping one
  // left open before), the end record moves it into the document's records.
  std::map<std::wstring, DocumentStructure, IgnoringCaseLess> openStructures;
  struct OpenBom {
    Bom bom;
    std::optional<BomElement> element;  // between its start and end record
  };
  std::map<std::wstring, OpenBom, IgnoringCaseLess> openBoms;

  // The keys of the missing-item check, in the order they came.
  std::vector<std::wstring> missingItems;

 private:
  std::map<std::wstring, DocumentRecords, IgnoringCaseLess> documents_;
};

}  // namespace sim::pdm
