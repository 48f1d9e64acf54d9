// What a document asks of the host around it: a file opened as a document
// (the file of a replaced occurrence or file reference), and whether its
// file may change. The designer
// answers, as the host's document list is his.
#pragma once

#include <windows.h>

#include <string_view>

namespace sim::host {

class Document;

class DocumentHost {
 public:
  // The open document of the file, opened without showing it when none is.
  // DOES NOT AddRef.
  virtual HRESULT OpenFile(std::wstring_view path, Document** opened) = 0;
  // The write-access event before the document's file is first changed:
  // the handling code the add-in left (514 unless it changed it).
  virtual LONG AskWriteAccess(Document* document) = 0;

 protected:
  ~DocumentHost() = default;
};

}  // namespace sim::host
