// The manager of Varipiece families: part factories with a family table and
// their members, identified, registered in the PDM and kept up to date. So
// far it offers the insert mode that the Kestrana client sets before it lets
// the designer place a family member, and the questions that key resolution
// asks (answered "not a family document" until families are recognised).
#pragma once

#include <afxstr.h>
#include <windows.h>

class CVaripieceManager {
 public:
  CVaripieceManager() = default;
  CVaripieceManager(const CVaripieceManager&) = delete;
  CVaripieceManager& operator=(const CVaripieceManager&) = delete;

  // Makes the next host place dialog take the Varipiece route; E_FAIL when
  // that cannot be arranged (the mode is kept all the same).
  HRESULT SetInsertMode(const CString& mode);
  // The insert mode SetInsertMode kept: the description of the factory being
  // placed.
  CString GetInsertMode() const { return m_strInsertMode; }

  // 1 when the document is a factory or a member, with its kind (1 factory,
  // 2 standard member, 3 custom member); else 0.
  int Classify(IDispatch* document, int& kind);
  // The key of a standard member, from its member-folder link name; "" when none.
  CString GetDocumentKey(CString& key, IDispatch* document);
  // 1 for a factory; 1 for a standard or custom member.
  int IsFactory(IDispatch* document);
  int IsMember(IDispatch* document);
  // The PDM records of a family document of the kind: saved under the new
  // name (which fileName receives), swapped into the parent; 0, 1 or 2 (the
  // PDM made the record without a file name), or a negative HRESULT.
  int CreatePDMDocuments(IDispatch* document, int kind, CString* fileName, IDispatch* parent, int registerFactory);

  // The member notice is shown only while registration sets this.
  int m_bShowMemberNotice = 0;

 private:
  CString m_strInsertMode;
};

extern CVaripieceManager theVaripieceManager;
