// The managers of documents that belong to a host environment of their own
// (tube and pipe, cable and harness, design accelerator, frame): each tells
// whether a document is of its kind and finds its key. Callers ask them in
// the order pipe, cable, design accelerator, frame; the first that claims a
// document handles it. So far none recognises its documents.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CSpecialComponentMgrBase {
 public:
  CSpecialComponentMgrBase() = default;
  virtual ~CSpecialComponentMgrBase() = default;
  CSpecialComponentMgrBase(const CSpecialComponentMgrBase&) = delete;
  CSpecialComponentMgrBase& operator=(const CSpecialComponentMgrBase&) = delete;

  // The document's key, from its link name in the kind's data-folder form,
  // else from its path; "" when none.
  virtual CString GetDocumentKey(CString& key, IDispatch* document);
  // 1 when the document belongs to the manager's kind.
  virtual int IsSpecialDocument(IDispatch* document) = 0;
};

class CPIPComponentManager : public CSpecialComponentMgrBase {
 public:
  int IsSpecialDocument(IDispatch* document) override;
};

class CCABComponentManager : public CSpecialComponentMgrBase {
 public:
  int IsSpecialDocument(IDispatch* document) override;
};

class CFUNComponentManager : public CSpecialComponentMgrBase {
 public:
  int IsSpecialDocument(IDispatch* document) override;
};

class CFRMComponentManager : public CSpecialComponentMgrBase {
 public:
  int IsSpecialDocument(IDispatch* document) override;
};

extern CPIPComponentManager thePIPComponentManager;
extern CCABComponentManager theCABComponentManager;
extern CFUNComponentManager theFUNComponentManager;
extern CFRMComponentManager theFRMComponentManager;
