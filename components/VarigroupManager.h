// The manager of Varigroup families: Corvael's table-driven assembly
// families, the twin of the Varipiece manager for assemblies. A factory
// assembly carries the table and Corvael generates one member assembly per
// row; every member has a standard place beside its factory. The manager
// tells factories and members apart, creates their PDM records (a member's
// factory always first), has the factory generate a member anew where
// another document would be saved under a new name, and finds a member's
// key by its member-folder link name.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CVarigroupManager {
 public:
  CVarigroupManager() = default;
  virtual ~CVarigroupManager() = default;
  CVarigroupManager(const CVarigroupManager&) = delete;
  CVarigroupManager& operator=(const CVarigroupManager&) = delete;

  // Reads the PDM configuration once a PDM client answers.
  void Init();

  // 1 when the document is a factory or a member, with its kind (1 factory,
  // 2 member); else 0, the kind -1 for what is no assembly document. The
  // member kind is cached once the document has been saved.
  int Classify(IDispatch* document, int& kind);
  int IsFactory(IDispatch* document);
  // The same question as the document lifecycle asks it.
  int IsFamilyFactory(IDispatch* document) { return IsFactory(document); }
  int IsMember(IDispatch* document);

  // The key of a member, from its member-folder link name; "" when none.
  CString GetDocumentKey(CString& key, IDispatch* document);
  CString GetKeyFromPath(CString& key, const CString& path);
  CString FindKeyForPath(CString& key, CString path);
  int ToLinkName(CString& path);
  int ToDataPathLinkName(CString& path);

  // The PDM records of a family document of the kind: as for Varipiece
  // families, a member's factory without record always registered first.
  int CreatePDMDocuments(IDispatch* document, int kind, CString* fileName, IDispatch* parent);

  // The member folder that the document's factory declares, with a
  // trailing backslash when asked; "" when there is none.
  CString GetMemberFolder(CString& folder, IDispatch* document, int addBackslash);
  // Has the member's factory write the member of its table row anew.
  HRESULT GenerateMember(IDispatch* member);

  CString GetFactoryPartNumber(CString& text, IDispatch* factory);
  HRESULT UpdatePropertie(IDispatch* document, const CString& setName, const CString& propertyName,
                          const CString& value);

  int m_bInitialized = 0;
  int m_bUseFilenameForDesc = 1;
  // The member notice is shown only while registration sets this.
  int m_bShowMemberNotice = 0;
  // 1 while a registration saves and swaps a document.
  int m_bBusy = 0;
  int m_nVarigroupMode = 1;
  CString m_strMemberFolder;
};

extern CVarigroupManager theVarigroupManager;
