// The structure of one PDM document as the PDM keeps it: the keys of the
// documents it is made of, each with its use count, collected from the host
// document by rules that depend on its type, then sent as a start record,
// one element record per child (in ascending key order) and an end record.
// One object serves one save: constructed with the document's key, filled
// once by Collect, sent once.
#pragma once

#include <afxstr.h>
#include <oaidl.h>

#include <map>

class CDocumentStructure {
 public:
  explicit CDocumentStructure(const CString& key) : m_strKey(key) {}
  CDocumentStructure(const CDocumentStructure&) = delete;
  CDocumentStructure& operator=(const CDocumentStructure&) = delete;

  // Fills the children; a failure (null document, unreadable type, an
  // assembly whose occurrences cannot be walked, the attached files'
  // failure) means the structure must not be sent.
  HRESULT Collect(IDispatch* document);
  // Sends every record, whatever the PDM answers to one of them, so that
  // the PDM never keeps a structure left open; 0 when each request went
  // through, else the first failing request's (negative) result.
  int Send();

 private:
  HRESULT CollectOccurrences(IDispatch* document);
  HRESULT CollectReferencedDocuments(IDispatch* document);
  HRESULT CollectDrawing(IDispatch* document);
  void CollectExternalFiles(IDispatch* drawing);
  void CollectTitleBlockKeys(IDispatch* drawing);
  HRESULT CollectAttachedFiles(IDispatch* document);

  CString KeyOfOccurrence(IDispatch* occurrence, IDispatch* definition);
  // The key of an occurrence's own file; cached by full file name.
  CString KeyOfOccurrenceFile(IDispatch* occurrence);

  // The three ways a child joins: its count goes up by one, it is added
  // with 1 unless present, its count becomes 0.
  void Count(const CString& child) { ++m_Children[child]; }
  void AddOnce(const CString& child) { m_Children.try_emplace(child, 1); }
  void Zero(const CString& child) { m_Children[child] = 0; }

  // Ordered by key (ordinal, case-sensitive): the order the elements are sent.
  std::map<CString, int> m_Children;
  std::map<CString, CString> m_FileKeys;
  CString m_strKey;
};

// The key of a file stored under its data-folder form: the PDM data folder
// in the upper-cased name replaced by "$$(DATPATH)"; "" when none.
CString InsertDataPathMacro(const CString& fullFileName);
