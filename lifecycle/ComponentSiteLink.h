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
  CString GetKeyForDocument(IDispatch* document) override;
  void SetKeyForDocument(IDispatch* document, const CString& key) override;
  void CollectDocumentsWithKeys(IDispatch* document, std::vector<CComPtr<IDispatch>>& documents) override;
  BOOL BringCorvaelToTop() override;
  HWND GetMainWindow() override;
  CString GetDocumentFileType(IDispatch* document) override;
  HRESULT GetProperty(IDispatch* document, const CString& setName, const CString& propertyName,
                      VARIANT* value) override;
  HRESULT BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields,
                         int shortDescFallback) override;
  HRESULT UpdateProperties(IDispatch* document, int recursive) override;
  HRESULT UpdateDisplayNames(IDispatch* document, int recursive) override;
  void SetWriteRefused(int refused) override;
  BOOL IsIComponent(IDispatch* document) override;
  HRESULT UnmarkIComponent(IDispatch* document) override;
  BOOL WasPresentBefore(IDispatch* document) override;
};

extern CComponentSiteLink theComponentSiteLink;
