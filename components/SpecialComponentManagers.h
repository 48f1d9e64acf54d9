// The managers of documents that belong to a host environment of their own
// (tube and pipe, cable and harness, design accelerator, frame): each tells
// whether a document is of its kind, finds its key and creates its PDM
// record with the kind's transfer sheet and entity type. Callers ask them in
// the order pipe, cable, design accelerator, frame; the first that claims a
// document handles it. The base holds all the shared behaviour; a kind only
// says how it recognises its documents and what its records are called.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CSpecialComponentMgrBase {
 public:
  CSpecialComponentMgrBase() = default;
  virtual ~CSpecialComponentMgrBase() = default;
  CSpecialComponentMgrBase(const CSpecialComponentMgrBase&) = delete;
  CSpecialComponentMgrBase& operator=(const CSpecialComponentMgrBase&) = delete;

  // The PDM's new-document dialog for the document (parts and assemblies
  // only), with the host windows disabled; the file name the PDM gave, ""
  // when it made none.
  virtual CString CreatePDMDocument(CString& fileName, IDispatch* document);
  // The key of the file by its link name in the data-folder form, else by
  // its path as given; "" when none.
  virtual CString GetKeyFromPath(CString& key, const CString& path);
  // The same for the document's full file name. Nothing is kept here.
  virtual CString GetDocumentKey(CString& key, IDispatch* document);
  // 1 when the document belongs to the manager's kind.
  virtual int IsSpecialDocument(IDispatch* document) = 0;
  // The path in upper case with the data folder as "$$(DATPATH)" and every
  // "$" doubled, as the PDM compares link names.
  virtual void MakePDMPath(CString& path);
  // The same, for a path that travels inside a PDM creation macro, which
  // expands it once more: every "$" is written four times.
  virtual void MakePDMPathForMacro(CString& path);
  // The transfer sheet whose fields go with a new record of the kind.
  virtual CString GetNewDocMacroName(CString& name) = 0;
  // The field that gives the kind's records their entity type, quotes included.
  virtual CString GetEntityTypeClause(CString& clause) = 0;

 protected:
  // Whether one of the document's typed entries of the environments' type
  // carries one of the names; the first entry of that type without a name
  // ends the search.
  static int HasTypedEntryNamed(IDispatch* document, const wchar_t* const* names, std::size_t count);

 private:
  void MakePath(CString& path, const wchar_t* dollar);
};

class CPIPComponentManager : public CSpecialComponentMgrBase {
 public:
  ~CPIPComponentManager() override = default;
  int IsSpecialDocument(IDispatch* document) override;
  CString GetNewDocMacroName(CString& name) override;
  CString GetEntityTypeClause(CString& clause) override;
};

class CCABComponentManager : public CSpecialComponentMgrBase {
 public:
  ~CCABComponentManager() override = default;
  int IsSpecialDocument(IDispatch* document) override;
  CString GetNewDocMacroName(CString& name) override;
  CString GetEntityTypeClause(CString& clause) override;
};

class CFUNComponentManager : public CSpecialComponentMgrBase {
 public:
  ~CFUNComponentManager() override = default;
  int IsSpecialDocument(IDispatch* document) override;
  CString GetNewDocMacroName(CString& name) override;
  CString GetEntityTypeClause(CString& clause) override;
};

class CFRMComponentManager : public CSpecialComponentMgrBase {
 public:
  ~CFRMComponentManager() override = default;
  int IsSpecialDocument(IDispatch* document) override;
  CString GetNewDocMacroName(CString& name) override;
  CString GetEntityTypeClause(CString& clause) override;
};

extern CPIPComponentManager thePIPComponentManager;
extern CCABComponentManager theCABComponentManager;
extern CFUNComponentManager theFUNComponentManager;
extern CFRMComponentManager theFRMComponentManager;
