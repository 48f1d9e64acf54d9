// What a document asks of the host around it: a file opened as a document
// (the file of a replaced occurrence or file reference). The designer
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

 protected:
  ~DocumentHost() = default;
};

}  // namespace sim::host
