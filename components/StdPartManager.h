// The standard-parts manager: the libraries of the standard-parts
// configuration and the identification, link name and key of a library
// part. So far it answers only the questions of key resolution, with "in no
// library" until the libraries are read.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CStdPartManager {
 public:
  CStdPartManager() = default;
  CStdPartManager(const CStdPartManager&) = delete;
  CStdPartManager& operator=(const CStdPartManager&) = delete;

  // The number of the document's library, 0 for none; with libraryPart, also
  // whether the document is a library part.
  int GetLibraryNumber(IDispatch* document, int* libraryPart = nullptr);
  // The key of a part of that library, from its library link name; "" when none.
  CString GetDocumentKey(CString& key, IDispatch* document, int library);
  // The PDM record of a part of that library: 2 when the PDM created it.
  int CreateStdPartInPDM(IDispatch* document, int library);
};

extern CStdPartManager theStdPartManager;
