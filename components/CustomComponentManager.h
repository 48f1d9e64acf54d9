// Custom standard parts: documents that the host's standard-parts library
// feature marks with "IsCustomPart" = "1" in its "Libraxis" property set.
// They are registered with a transfer sheet of their own and the entity
// type of the design-accelerator documents. Beside them, the secondary
// documents: PDM attachments of the active document that the save-as and
// export handler asks for. Neither keeps any state.
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <windows.h>

class CCustomComponentManager {
 public:
  CCustomComponentManager() = default;
  virtual ~CCustomComponentManager() = default;
  CCustomComponentManager(const CCustomComponentManager&) = delete;
  CCustomComponentManager& operator=(const CCustomComponentManager&) = delete;

  CString GetNewDocMacroName() const { return L"NewCustomStandardPartInKESTRANA"; }
  CString GetEntityTypeClause() const { return L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FUN\""; }
  CString GetSecondaryEntityClause() const { return L"\"ENTITY_TYPE=ZEL.DOC.SECONDARY\""; }

  // 1 for a custom standard part; a frame document never is one.
  int IsCustomPart(IDispatch* document);
  // The PDM's new-document dialog for the part, with the host windows
  // disabled; the file name the PDM gave, "" when it made none. No key is
  // kept here: the caller saves the document under the name.
  CString CreatePDMDocument(CString& newFileName, IDispatch* document);
  // A PDM attachment of the active edit document, the secondary entity
  // type (and its short description, when it has one) added to the caller's
  // entries. 0 when the PDM's protocol ran to its end (newFileName says
  // whether a document was made), 1 without active edit document, E_FAIL
  // when that document has no key, else the failing step's result.
  int CreateSecondaryDocument(CString& newFileName, const CString& docType, CStringList* entries, int withDialog,
                              const CString& parentKey);
};

extern CCustomComponentManager theCustomComponentManager;

// The save-as handler's way to secondary documents; like the manager it
// holds nothing.
extern CCustomComponentManager theSecondaryDocumentHelper;
