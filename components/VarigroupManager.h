// The manager of Varigroup families: assembly factories and their members.
// So far it answers only the questions of key resolution, with "not a family
// document" until families are recognised.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CVarigroupManager {
 public:
  CVarigroupManager() = default;
  CVarigroupManager(const CVarigroupManager&) = delete;
  CVarigroupManager& operator=(const CVarigroupManager&) = delete;

  // 1 when the document is a factory or a member, with its kind (1 factory,
  // 2 member); else 0.
  int Classify(IDispatch* document, int& kind);
  // The key of a member, from its member-folder link name; "" when none.
  CString GetDocumentKey(CString& key, IDispatch* document);
  // 1 for a member.
  int IsMember(IDispatch* document);
  // The PDM records of a family document of the kind; as for Varipiece
  // families.
  int CreatePDMDocuments(IDispatch* document, int kind, CString* fileName, IDispatch* parent);
  // Writes the member's file anew from its factory's table row.
  HRESULT GenerateMember(IDispatch* member);

  // The member notice is shown only while registration sets this.
  int m_bShowMemberNotice = 0;
  // 1 while CreatePDMDocuments replaces a document by its registered file
  // and saves it: the save steps leave a factory's display name alone.
  int m_bBusy = 0;
};

extern CVarigroupManager theVarigroupManager;
