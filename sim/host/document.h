// A Corvael document of one of the four kinds. Its display name and full file
// name are properties that the add-in may read and write; a document that
// has never been saved has the full file name "". A closed document's object
// stays alive in the host and answers every call with E_FAIL, because the
// add-in may still hold it.
#pragma once

#include <string>

#include "sim/host/dispatch_object.h"

namespace sim::host {

enum class DocumentType : LONG {
  kPart = 12290,
  kAssembly = 12291,
  kDrawing = 12292,
  kPresentation = 12293,
};

class Document : public DispatchObject {
 public:
  Document(DocumentType type, std::wstring displayName, std::wstring fullFileName);

  DocumentType Type() const { return type_; }
  std::wstring DisplayName() const;
  std::wstring FullFileName() const;

  bool IsClosed() const { return closed_; }
  void MarkClosed();

 private:
  const DocumentType type_;
  bool closed_ = false;
};

}  // namespace sim::host
