// The component managers' way up to the core object, the host helper, the
// property manager and the created-document tracker: one global object hands itself in as their
// site while it lives. It is also the core object's way to the property
// passes, which the save checks tell of a write the designer refused.
#pragma once

#include "components/ComponentSite.h"
#include "core/kernel/UpperTierLinks.h"

class CComponentSiteLink final : public IComponentSite, public IPropertyPassLink {
 public:
  CComponentSiteLink() {
    SetComponentSite(this);
    corelinks::SetPropertyPasses(this);
  }
  ~CComponentSiteLink() {
    corelinks::SetPropertyPasses(nullptr);
    SetComponentSite(nullptr);
  }
  CComponentSiteLink(const CComponentSiteLink&) = delete;
  CComponentSiteLink& operator=(const CComponentSiteLink&) = delete;

  IDispatch* GetApplication() override;
  HRESULT GetActiveEditDocument(CComPtr<IDispatch>& document) override;
  HRESULT GetActiveDocument(CComPtr<IDispatch>& document) override;
  CString GetKeyForDocument(IDispatch* document) override;
  void SetKeyForDocument(IDispatch* document, const CString& key) override;
  void CollectDocumentsWithKeys(IDispatch* document, std::vector<CComPtr<IDispatch>>& documents) override;
  BOOL BringCorvaelToTop() override;
  HWND GetMainWindow() override;
  HRESULT PickObject(int selectionFilter, CComPtr<IDispatch>& selected, const CString& prompt) override;
  CString GetDocumentFileType(IDispatch* document) override;
  HRESULT GetProperty(IDispatch* document, const CString& setName, const CString& propertyName,
                      VARIANT* value) override;
  BOOL IsPropertyEqual(IDispatch* document, const CString& setName, const CString& propertyName,
                       const CString& text) override;
  HRESULT BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields,
                         int shortDescFallback) override;
  HRESULT UpdateProperties(IDispatch* document, int recursive) override;
  HRESULT UpdateDisplayNames(IDispatch* document, int recursive) override;
  CString GetKeyForPath(const CString& path) override;
  BOOL CheckWritePermission(IDispatch* document, const CString& key, const CString& caller) override;
  HRESULT SetDisplayNameFromFile(IDispatch* document, const CString& fileName) override;
  void SetWriteRefused(int refused) override;
  BOOL IsIComponent(IDispatch* document) override;
  HRESULT UnmarkIComponent(IDispatch* document) override;
  BOOL WasPresentBefore(IDispatch* document) override;
  void CollectReferencedDocuments(IDispatch* document, std::vector<CComPtr<IDispatch>>& documents) override;
  BOOL DocumentFileExists(IDispatch* document) override;
  LONGLONG GetNewDocumentCount() override;
};

extern CComponentSiteLink theComponentSiteLink;
