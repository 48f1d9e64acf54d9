// What the component managers ask of the tiers above them: the core
// object's host access and document keys, the host helper's window and
// file-type answers, the property manager's reads and field lists, and the
// tracker of documents that host commands create. A global object of a higher tier hands the one site in while it
// lives; without one, every question gets its answer for "nothing there".
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>
#include <windows.h>

#include <vector>

class IComponentSite {
 public:
  // Not AddRef'd; null without host.
  virtual IDispatch* GetApplication() = 0;
  virtual HRESULT GetActiveEditDocument(CComPtr<IDispatch>& document) = 0;
  // The Application's active document; E_POINTER when none is active.
  virtual HRESULT GetActiveDocument(CComPtr<IDispatch>& document) = 0;
  virtual CString GetKeyForDocument(IDispatch* document) = 0;
  virtual void SetKeyForDocument(IDispatch* document, const CString& key) = 0;
  // The document and every document below it, each once in pointer order,
  // with their keys resolved by one PDM query.
  virtual void CollectDocumentsWithKeys(IDispatch* document, std::vector<CComPtr<IDispatch>>& documents) = 0;

  virtual BOOL BringCorvaelToTop() = 0;
  virtual HWND GetMainWindow() = 0;
  // The designer picks in the graphics window: the collection of what was
  // picked, empty after a cancel.
  virtual HRESULT PickObject(int selectionFilter, CComPtr<IDispatch>& selected, const CString& prompt) = 0;
  // "QAM", "QDW", "QPN" or "QPT"; "" for a null document.
  virtual CString GetDocumentFileType(IDispatch* document) = 0;

  // The property manager's services (the property manager sits above the
  // core object, whose keys its transfers need).
  virtual HRESULT GetProperty(IDispatch* document, const CString& setName, const CString& propertyName,
                              VARIANT* value) = 0;
  // TRUE when the property can be read and its value is no text, the text
  // is empty, or both are equal (letter case counting).
  virtual BOOL IsPropertyEqual(IDispatch* document, const CString& setName, const CString& propertyName,
                               const CString& text) = 0;
  virtual HRESULT BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields,
                                 int shortDescFallback) = 0;
  virtual HRESULT UpdateProperties(IDispatch* document, int recursive) = 0;
  virtual HRESULT UpdateDisplayNames(IDispatch* document, int recursive) = 0;

  // The key of a file path, as the core object resolves it.
  virtual CString GetKeyForPath(const CString& path) = 0;
  // Whether the designer may write the keyed document; the caller is named
  // in the log.
  virtual BOOL CheckWritePermission(IDispatch* document, const CString& key, const CString& caller) = 0;
  // The display name the host shows for the file ("" for the document's
  // own).
  virtual HRESULT SetDisplayNameFromFile(IDispatch* document, const CString& fileName) = 0;

  virtual BOOL IsIComponent(IDispatch* document) = 0;
  virtual HRESULT UnmarkIComponent(IDispatch* document) = 0;
  virtual BOOL WasPresentBefore(IDispatch* document) = 0;

  // What host commands' new components and replacement ask: the document
  // with every document below it (each once, in pointer order, keys not
  // resolved), whether a document's file is on disk and the number of
  // keyless documents the last host command added.
  virtual void CollectReferencedDocuments(IDispatch* document, std::vector<CComPtr<IDispatch>>& documents) = 0;
  virtual BOOL DocumentFileExists(IDispatch* document) = 0;
  virtual LONGLONG GetNewDocumentCount() = 0;

 protected:
  ~IComponentSite() = default;
};

// The site handed in, or one that answers "nothing there".
IComponentSite& ComponentSite();
// Null takes the site back.
void SetComponentSite(IComponentSite* site);
