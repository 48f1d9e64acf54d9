// The structure of one saved document as the PDM keeps it: the keys of the
// documents it is made of, each with its use count, sent as one bracketed
// sequence (a start record, one element record per child, an end record).
// One object serves one save.
#pragma once

#include <afxstr.h>
#include <oaidl.h>

class CDocumentStructure {
 public:
  explicit CDocumentStructure(const CString& key);
  CDocumentStructure(const CDocumentStructure&) = delete;
  CDocumentStructure& operator=(const CDocumentStructure&) = delete;

  // Collects the document's children with their keys and counts; a failure
  // HRESULT when the structure cannot be known (nothing is to be sent then).
  HRESULT Collect(IDispatch* document);
  // Sends the collected structure: 0 when the PDM took every record, else
  // the result of the first record it refused.
  int Send();

 private:
  CString m_strKey;
};
