// What the add-in remembers about each host document it has met: the PDM
// field values fetched for it (above all its ZELKEY), a few cached answers
// about its kind, and the state that lives between host events. The map is
// the add-in's own cache, not a mirror of the host's document list: a record
// lives from the first lookup until the host releases the document, the
// add-in is deactivated, or the module unloads.
#pragma once

#include <afxstr.h>
#include <windows.h>

#include <map>

// Field names and PDM keys are compared exactly as the PDM spells them.
struct CaseSensitiveLess {
  bool operator()(const CString& left, const CString& right) const { return left.Compare(right) < 0; }
};

struct DocumentInfo {
  using FieldMap = std::map<CString, CString, CaseSensitiveLess>;
  using SecondaryKeyMap = std::map<CString, int, CaseSensitiveLess>;

  // An absent field and an empty one both mean "not fetched yet", so reading
  // inserts the field empty rather than failing.
  CString& GetKey() { return GetProperty(L"ZELKEY"); }
  void SetKey(const CString& key) { SetProperty(L"ZELKEY", key); }
  CString& GetProperty(const CString& fieldName) { return m_Fields[fieldName]; }
  void SetProperty(const CString& fieldName, const CString& value) { m_Fields[fieldName] = value; }

  int GetStdPartLibrary() const { return m_nStdPartLibrary; }
  void SetStdPartLibrary(int library) { m_nStdPartLibrary = library; }
  int GetVaripieceKind() const { return m_nVaripieceKind; }
  void SetVaripieceKind(int kind) { m_nVaripieceKind = kind; }
  int GetVarigroupKind() const { return m_nVarigroupKind; }
  void SetVarigroupKind(int kind) { m_nVarigroupKind = kind; }
  CString GetFileName() const { return m_strFileName; }
  void SetFileName(const CString& fileName) { m_strFileName = fileName; }

  BOOL GetNonEditMode() const { return m_bNonEditMode; }
  // The flag and the edit state it replaced belong together: ending the mode
  // restores exactly what beginning it saved.
  void SetNonEditMode(BOOL nonEditMode, int savedEditProperty) {
    m_bNonEditMode = nonEditMode;
    m_nSavedEditProperty = savedEditProperty;
  }
  int GetSavedEditProperty() const { return m_nSavedEditProperty; }

  // A copy, in key order, so that the caller may report the keys while the
  // record changes.
  SecondaryKeyMap GetSecondaryDocumentKeys() const;

  FieldMap m_Fields;
  // 0 not determined yet, -1 in no library, n > 0 the library's number.
  int m_nStdPartLibrary = 0;
  // 0 not cached; only family members are cached, never factories.
  int m_nVaripieceKind = 0;
  int m_nVarigroupKind = 0;
  // Set only while the open-document handler runs.
  CString m_strFileName;
  BOOL m_bNonEditMode = FALSE;
  int m_nSavedEditProperty = 0;
  // The key of each secondary document made from this one, with the number
  // of times it was made. Its one writer updates the member directly.
  SecondaryKeyMap m_SecondaryKeys;
};

// One reference on a host document for as long as its record exists; a null
// document is a valid key and holds nothing.
class HeldDocument {
 public:
  explicit HeldDocument(IDispatch* document);
  ~HeldDocument();
  HeldDocument(const HeldDocument&) = delete;
  HeldDocument& operator=(const HeldDocument&) = delete;

  IDispatch* Get() const { return m_pDocument; }

 private:
  IDispatch* const m_pDocument;
};

// One element of the map. The members are declared so that the record goes
// before the document reference it describes.
struct DocumentMapEntry {
  explicit DocumentMapEntry(IDispatch* document) : m_Document(document) {}
  ~DocumentMapEntry();
  DocumentMapEntry(const DocumentMapEntry&) = delete;
  DocumentMapEntry& operator=(const DocumentMapEntry&) = delete;

  HeldDocument m_Document;
  DocumentInfo m_Info;
};

// Keyed by the very pointer the caller passes: no interface query is made,
// so a lookup stays cheap enough for every key request. Only the host's
// user-interface thread reaches it.
class DocumentInfoMap {
 public:
  using Elements = std::map<IDispatch*, DocumentMapEntry>;
  using iterator = Elements::iterator;

  DocumentInfoMap() = default;
  DocumentInfoMap(const DocumentInfoMap&) = delete;
  DocumentInfoMap& operator=(const DocumentInfoMap&) = delete;

  // The document's record, made empty when it has none yet.
  DocumentInfo& operator[](IDispatch* document);
  // The document's element, made with an empty record when it has none yet.
  iterator InsertDefault(IDispatch* document);
  // Looks up without making a record; end() when the document has none.
  iterator find(IDispatch* document) { return m_elements.find(document); }
  iterator begin() { return m_elements.begin(); }
  iterator end() { return m_elements.end(); }
  std::size_t size() const { return m_elements.size(); }
  bool empty() const { return m_elements.empty(); }
  // Forgets the record and lets go of the document.
  void erase(iterator position) { m_elements.erase(position); }
  // Forgets every record and lets go of every document.
  void RemoveAll() { m_elements.clear(); }

 private:
  Elements m_elements;
};

extern DocumentInfoMap theDocumentInfoMap;
