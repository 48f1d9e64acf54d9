/*
 * Gives the component code one access point to the host, the keys and the tracked documents,
 * whichever site is currently installed. While none is set, a built-in substitute answers with
 * empty values, FALSE or failure codes, so callers always get a usable reference and fail through
 * their normal error paths. The installed pointer is neither owned nor locked here: whoever sets
 * it must keep the site alive and set null before destroying it.
 */
#include "components/ComponentSite.h"

namespace {

// Before a higher tier hands its site in (at load) and after it took it
// back (at unload): no host, no keys, no tracked documents.
class CAbsentComponentSite final : public IComponentSite {
 public:
  IDispatch* GetApplication() override { return nullptr; }
  HRESULT GetActiveEditDocument(CComPtr<IDispatch>& document) override {
    // Released even though the call fails, so that a caller's pointer from an earlier call does
    // not survive as a seemingly current document.
    document.Release();
    return E_FAIL;
  }
  HRESULT GetActiveDocument(CComPtr<IDispatch>& document) override {
    document.Release();
    return E_FAIL;
  }
  // With an empty key, ReplaceRefusal stops at its first test.
  CString GetKeyForDocument(IDispatch*) override { return CString(); }
  void SetKeyForDocument(IDispatch*, const CString&) override {}
  void CollectDocumentsWithKeys(IDispatch*, std::vector<CComPtr<IDispatch>>& documents) override { documents.clear(); }
  BOOL BringCorvaelToTop() override { return FALSE; }
  HWND GetMainWindow() override { return nullptr; }
  HRESULT PickObject(int, CComPtr<IDispatch>&, const CString&) override { return E_POINTER; }
  CString GetDocumentFileType(IDispatch*) override { return CString(); }
  HRESULT GetProperty(IDispatch*, const CString&, const CString&, VARIANT*) override { return E_FAIL; }
  BOOL IsPropertyEqual(IDispatch*, const CString&, const CString&, const CString&) override { return FALSE; }
  HRESULT BuildFieldList(IDispatch*, const CString&, CStringList*, int) override { return E_FAIL; }
  HRESULT UpdateProperties(IDispatch*, int) override { return E_FAIL; }
  HRESULT UpdateDisplayNames(IDispatch*, int) override { return E_FAIL; }
  CString GetKeyForPath(const CString&) override { return CString(); }
  BOOL CheckWritePermission(IDispatch*, const CString&, const CString&) override { return FALSE; }
  HRESULT SetDisplayNameFromFile(IDispatch*, const CString&) override { return E_FAIL; }
  BOOL IsIComponent(IDispatch*) override { return FALSE; }
  HRESULT UnmarkIComponent(IDispatch*) override { return E_FAIL; }
  BOOL WasPresentBefore(IDispatch*) override { return FALSE; }
  void CollectReferencedDocuments(IDispatch*, std::vector<CComPtr<IDispatch>>& documents) override {
    documents.clear();
  }
  BOOL DocumentFileExists(IDispatch*) override { return FALSE; }
  LONGLONG GetNewDocumentCount() override { return 0; }
};

CAbsentComponentSite s_absentSite;
IComponentSite* s_site = nullptr;

}  // namespace

// The choice is made on each call, so a reference should not be kept across a change of site.
IComponentSite& ComponentSite() { return s_site != nullptr ? *s_site : s_absentSite; }

// Passing null brings the substitute back.
void SetComponentSite(IComponentSite* site) { s_site = site; }
