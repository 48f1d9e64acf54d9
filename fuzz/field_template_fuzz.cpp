// A transfer sheet's template over any text, with any text as the host's
// property values: the reference scan and the placeholder rules end, and a
// text that the host brought in is never read as a reference or a
// placeholder (it comes out as it went in). The first half of the input is
// the template, the second the host's text.
#include <atlbase.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_input.h"
#include "transfer/PropertyManager.h"

namespace {

// Every host object at once: a collection whose every item is itself, a
// property whose value and name are the host's text, a drawing whose sheets
// are itself. Lives as long as the target: no counting.
class FakeHost : public IDispatch {
 public:
  CString text;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch)) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (result == nullptr) return S_OK;
    VariantInit(result);
    switch (id) {
      case 0:          // Item
      case 0x300022A:  // version
      case 0x300022B:  // units
      case 0x5000102:  // part definition
      case 0x500020C:  // mass properties
      case 0x4001143:  // BOM quantity
      case 0x7000103:  // sheets
        result->vt = VT_DISPATCH;
        result->pdispVal = this;
        return S_OK;
      case 0x7F000006:  // Count
        result->vt = VT_I4;
        result->lVal = 2;
        return S_OK;
      case 0x300020C:  // document type: a drawing, so that sheets count
        result->vt = VT_I4;
        result->lVal = 12292;
        return S_OK;
      case 0x3001D03:  // value
      case 0x3001D06:  // display name
      case 0x700030A:  // sheet name
      case 0x3003909:  // value as text
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FakeHost host;
  static CPropertyManager manager;
  const size_t half = size / 2 & ~static_cast<size_t>(1);
  CString templ = fuzzinput::Utf16Text(data, half);
  host.text = fuzzinput::Utf16Text(data + half, size - half);
  CString resolved = templ;
  IGNORE_RESULT(manager.ResolvePropertyReferences(&host, resolved));
  CString substituted = templ;
  IGNORE_RESULT(manager.SubstitutePlaceholders(&host, substituted));
  // A template that is one reference gives the host's text exactly.
  CString one = L"<Summary Information.Title>";
  if (FAILED(manager.ResolvePropertyReferences(&host, one)) || one != host.text) std::abort();
  return 0;
}
