// The manager of Varipiece families: Corvael's table-driven part families.
// A factory part carries the table; Corvael generates one member part per
// row, a standard member (whose file belongs in a folder beside its
// factory) or a custom member (named by the PDM like any new document). The
// manager tells the three apart, creates their PDM records (a member's
// factory first), saves a standard member at its standard place and swaps
// the registered files into the documents that use them, and finds a
// standard member's key by its member-folder link name. It also keeps the
// insert mode that the Kestrana client sets before the designer places a
// factory from the PDM: the host's next dialog gets its member button
// pressed.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CVaripieceManager {
 public:
  CVaripieceManager() = default;
  // Removes a hook that still waits for a dialog: its procedure would
  // outlive the module.
  virtual ~CVaripieceManager();
  CVaripieceManager(const CVaripieceManager&) = delete;
  CVaripieceManager& operator=(const CVaripieceManager&) = delete;

  // Reads the PDM configuration once a PDM client answers.
  void Init();

  // 1 when the document is a factory or a member, with its kind (1 factory,
  // 2 standard member, 3 custom member); else 0, the kind -1 for what is no
  // part document, else as cached (normally 0). Member kinds are cached
  // once the document has been saved.
  int Classify(IDispatch* document, int& kind);
  int IsFactory(IDispatch* document);
  // 1 for a standard or custom member.
  int IsMember(IDispatch* document);

  // The key of a standard member, from its member-folder link name; "" when none.
  CString GetDocumentKey(CString& key, IDispatch* document);
  CString GetKeyFromPath(CString& key, const CString& path);
  CString FindKeyForPath(CString& key, CString path);
  // The PDM's link-name forms of a path, in place; 0.
  int ToLinkName(CString& path);
  int ToDataPathLinkName(CString& path);
  // The standard place of a member (the folder is created); moved 1 when
  // the member lies elsewhere.
  CString GetMemberPath(CString& path, IDispatch* member, int& moved);

  // False only when the member's factory has a key whose PDM file type is
  // not "VARIPIECE": a member may be saved only then.
  bool IsFactoryVaripieceInPDM(IDispatch* member);

  // The PDM records of a family document of the kind (as Classify gave it):
  // 2 registered, 1 nothing registered, 0 no document or no standard place,
  // or the negative HRESULT of a failed re-pointing of a member to its
  // factory's registered file. With registerFactory 1 a member's factory
  // without record is registered first.
  int CreatePDMDocuments(IDispatch* document, int kind, CString* fileName, IDispatch* parent, int registerFactory);

  CString GetFactoryPartNumber(CString& text, IDispatch* factory);
  // Writes one host property of a keyed, writable document, only when it
  // changes.
  HRESULT UpdatePropertie(IDispatch* document, const CString& setName, const CString& propertyName,
                          const CString& value);

  // Keeps the mode text and makes the host's next dialog that has the member
  // button get it pressed once; E_FAIL when that cannot be arranged (the
  // text is kept all the same).
  HRESULT SetInsertMode(const CString& mode);
  CString GetInsertMode() const { return m_strInsertMode; }

  int m_bInitialized = 0;
  int m_bUseFilenameForDesc = 1;
  CString m_strInsertMode;
  // 1 while a registration saves and swaps a document: the save steps leave
  // the saves it causes alone.
  int m_bBusy = 0;
  // The member notice is shown only while registration sets this.
  int m_bShowMemberNotice = 0;
  int m_nVaripieceMode = 1;
  CString m_strMemberFolder;
};

extern CVaripieceManager theVaripieceManager;
