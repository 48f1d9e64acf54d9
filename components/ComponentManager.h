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

#include <vector>

#include "core/base/FirstSeenMap.h"

class CComponentManager {
 public:
  // The file name the PDM gave a document of the current hand-over, and
  // whether the document has been saved under it already.
  struct RegisteredName {
    CString Name;
    int Replaced = 0;
  };
  // Documents held for as long as they are keys, in the order they were
  // found in the host.
  using RegisteredNames = FirstSeenMap<CComPtr<IDispatch>, RegisteredName>;
  using DocumentNames = FirstSeenMap<CComPtr<IDispatch>, CString>;
  using DocumentList = std::vector<CComPtr<IDispatch>>;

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
  // The whole hand-over of a document's components inside the PDM's
  // transfer bracket, which is closed on every way out; count receives the
  // documents registered, withoutKey those found without key.
  HRESULT TransferComponents(IDispatch** document, int& count, ULONGLONG& withoutKey);
  // Fills the hand-over's map with the document and every document below
  // it that has no key; their number.
  ULONGLONG CollectComponentsWithoutKey(IDispatch* document);

  // Components that host commands make (copy, mirror, part-making,
  // substitutes, place, assembly copy): what exists is recorded before the
  // command, what it made is handed over after it or on save, each under the
  // file name the PDM chose. The collections start empty and give their size.
  ULONGLONG CollectNewDocuments(IDispatch* document, DocumentList& documents);
  ULONGLONG CollectNewDocumentsWithoutKey(DocumentNames& documents);
  ULONGLONG CollectSavedComponents(DocumentNames& documents);
  ULONGLONG RecordNewDocumentsWithoutKey();
  ULONGLONG RecordSavedComponents();
  // The questions whether to hand over: -1 nothing to hand over, 0 no, 1 yes.
  int AskTransferNewComponents();
  int AskTransferCopiedComponents();
  int TransferNewComponentsOnSave();
  HRESULT TransferUnknownSavedComponents();
  // "Copy" after copying or mirroring components; any other mode after
  // making parts or components from a layout.
  HRESULT TransferCopiedComponents(const CString& mode);
  HRESULT TransferComponentsAfterCommand();
  // Puts a document saved under a new name back into the assembly: each of
  // its occurrences is added again at its place, with its flags, and only
  // then deleted.
  HRESULT ReplaceOccurrences(IDispatch** assembly, IDispatch** document);
  // The document of every selected occurrence, occurrence proxy and
  // component definition, in selection order.
  HRESULT GetSelectedComponentDocuments(DocumentList& documents);

  // Replacement of a picked component by a PDM copy, a new version or the
  // newest version (the modes; any other acts as a copy). Every refusal is
  // E_FAIL with its reason; the reason is kReplaceNoReason otherwise.
  static constexpr int kReplaceCopy = 0;
  static constexpr int kReplaceNewVersion = 1;
  static constexpr int kReplaceNewestVersion = 2;
  enum ReplaceReason {
    kReplaceNoReason = 1,
    kReplaceNoKey = 2,
    kReplaceStandardPart = 3,
    kReplaceVaripiece = 4,
    kReplaceVarigroup = 5,
    kReplaceNoNewVersionStatus = 6,
    kReplaceNoNewestVersion = 7,
    kReplaceFileMissing = 8,
    kReplaceSpecialDocument = 9,
  };
  HRESULT CopyReplaceComponent(IDispatch* occurrence, int mode, int& reason);
  // The occurrences of the occurrence's definition in the definition that
  // contains it, the occurrence itself included; with stopAtTwo 1 the count
  // stops above 1.
  HRESULT CountOccurrencesOfDefinition(IDispatch* occurrence, int& count, int stopAtTwo);
  // The counterpart, in the subassembly's own definition, of an occurrence
  // seen below the parent occurrence; null when there is none.
  HRESULT ResolveNativeOccurrence(IDispatch* parentOccurrence, CComPtr<IDispatch>& occurrence);
  // Notes a document a host command made without key and file; 1 when noted.
  int RememberNewDocument(IDispatch* document, const CString& fileName);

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

  // Selection, placement and highlight (ComponentSelection.cpp).
  // The highlight of the document whose components are handed over: red,
  // on that document only, from BeginHighlight to EndHighlight; each
  // component's occurrences at the top level light up while on is not 0.
  HRESULT BeginHighlight(IDispatch* document);
  HRESULT EndHighlight();
  HRESULT HighlightComponent(IDispatch* parent, IDispatch* document, int on);

  // Places the file into the active assembly so that the host connects it
  // through its Joinpins; the placement is undone when no connection was made.
  HRESULT PlaceComponentUsingJoinpins(const CString& fullFileName);

  // The one selected occurrence of the active document, else the one the
  // designer picks; null after a cancelled pick.
  HRESULT PickComponentOccurrence(CComPtr<IDispatch>& occurrence);
  // The component definition (despite the name) of the n-th selected object
  // (from 1): an occurrence's, an occurrence proxy's, or a selected
  // definition itself; `definition` is left as it was when fewer are
  // selected or the object is none of these.
  HRESULT GetSelectedOccurrence(CComPtr<IDispatch>& definition, int n);
  // The document of the first selected object's definition; E_FAIL and
  // `document` empty when there is none.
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
  HRESULT TransferLayoutComponents();
  // The reason that forbids replacing the document, kReplaceNoReason when none.
  int ReplaceRefusal(IDispatch* document, const CString& key);
  // The file that replaces the component by the mode; "" with the reason set
  // when there is none.
  CString NewFileForReplacement(const CString& key, int mode, int& reason);
};

extern CComponentManager theComponentManager;
