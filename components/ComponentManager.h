// The component manager: gives host documents without PDM key their PDM
// records (each by its kind's manager, plain parts and assemblies itself),
// hands an assembly's components over to the PDM, saves each under the file
// name the PDM gave it and swaps the new file into its parents. It also
// answers small questions about documents that registration and the other
// component operations ask, and places components through the host's
// Joinpins for the Kestrana client.
#pragma once

#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>
#include <windows.h>

#include <map>

class CComponentManager {
 public:
  // The file name the PDM gave a document of the current hand-over, and
  // whether the document has been saved under it already.
  struct RegisteredName {
    CString Name;
    int Replaced = 0;
  };
  // Documents held for as long as they are keys, ordered by pointer value.
  using RegisteredNames = std::map<CComPtr<IDispatch>, RegisteredName>;
  using DocumentNames = std::map<CComPtr<IDispatch>, CString>;

  // The file states of GetFileState.
  static constexpr int kFileWritten = 0;
  static constexpr int kFileNotWritten = 1;

  CComponentManager() = default;
  virtual ~CComponentManager();
  CComponentManager(const CComponentManager&) = delete;
  CComponentManager& operator=(const CComponentManager&) = delete;

  // Registration. RegisterDocument asks the kinds in their fixed order
  // (standard part, Varipiece, Varigroup, custom standard part, the special
  // environments, then a plain part or assembly) and lets the first that
  // claims the document create its record; callers rename or save the
  // document themselves only when the answer is not 0.
  int RegisterDocument(IDispatch* document, IDispatch* parent, int copy, CString& fileName);
  // The PDM's new-document dialog for a plain part or assembly; the new
  // file's name ("" when none) and its key kept in the document's record.
  CString CreatePDMDocument(CString& fileName, IDispatch* document, int copy);
  // Registers every component without key below the document, depth first,
  // and swaps each new file into its parent. Below the top, fileName
  // receives the name the PDM gave the document.
  HRESULT RegisterDocumentTree(IDispatch* document, IDispatch* parent, CString* fileName, int recursive);
  // Before an assembly's save: whether its new components (those without
  // key) go to the PDM, by the configuration or the designer: 1 transfer, 0
  // no transfer, -1 nothing to transfer.
  int AskTransferNewComponents();
  // Registers every component without key of the active edit document and
  // gives each the file name the PDM assigned.
  void TransferNewComponentsOnSave();
  // The whole hand-over of a document's components inside the PDM's
  // transfer bracket, which is closed on every way out; count receives the
  // documents registered, withoutKey those found without key.
  HRESULT TransferComponents(IDispatch** document, int& count, ULONGLONG& withoutKey);
  // Fills the hand-over's map with the document and every document below
  // it that has no key; their number.
  ULONGLONG CollectComponentsWithoutKey(IDispatch* document);

  // Replacement of a registered component by its new file.
  HRESULT ReplaceWithRegisteredFile(IDispatch* parent, IDispatch* child, const CString& newFileName,
                                    CComPtr<IDispatch>& newDocument);
  // The name the PDM gave the document in the current hand-over; "".
  CString GetRegisteredName(CString& name, IDispatch* document);
  HRESULT InvokeFileManagerOnFile(IDispatch* document);

  // Small questions. GetFileState: kFileNotWritten for a document never
  // saved, or saved once whose file is not on disk.
  HRESULT GetFileState(IDispatch* document, int& state);
  int HasNoKey(IDispatch* document);
  // Whether the PDM's setting for the document's type names a property
  // that the document has (whatever its value).
  int IsExcludedFromTransfer(IDispatch* document);
  int PartReferencesDocuments(IDispatch* document);
  // The PDM's copy (or, newVersion 1, new-version) dialog; the new file's
  // name, "" when the PDM made none.
  CString RunPDMCopyDialog(CString& fileName, const CString& key, int newVersion);

  // The highlight of the document whose components are handed over.
  HRESULT BeginHighlight(IDispatch* document);
  void EndHighlight();
  HRESULT HighlightComponent(IDispatch* parent, IDispatch* document, int on);

  // Places the file into the active assembly so that the host connects it
  // through its Joinpins; the placement is undone when no connection was made.
  HRESULT PlaceComponentUsingJoinpins(const CString& fullFileName);

  // The document of the first selected occurrence; `document` stays empty
  // when nothing is selected.
  HRESULT GetSelectedComponentDocument(CComPtr<IDispatch>& document);

  // Lets go of every host document the manager holds: the add-in is
  // deactivated, and no reference may outlive it.
  void ReleaseDocuments();

  CComPtr<IDispatch> m_pTransferDocument;
  CComPtr<IDispatch> m_pHighlightSet;
  RegisteredNames m_RegisteredNames;
  DocumentNames m_NewDocuments;
  DocumentNames m_SavedComponents;
  // Documents registered in the current hand-over without a file name.
  int m_nCreatedCount = 0;
  // While 1, the tree walk leaves out what existed before the last host
  // command and descends to every depth.
  int m_bOnlyNew = 0;

 private:
  // The child's save under its new name: a Varigroup member is generated
  // anew, any other document written as a copy.
  HRESULT SaveUnderNewName(IDispatch* child, const CString& newFileName);
  HRESULT ReplaceFileReference(IDispatch* parent, IDispatch* child, const CString& newFileName,
                               CComPtr<IDispatch>& newDocument);
};

extern CComponentManager theComponentManager;
