// A Kestrana callback on the fuzz target's own thread that answers every
// expression and text with one text and every procedure with 0: the
// gateway's readers see the fuzzer's input as the PDM's answer.
#pragma once

#include <atlbase.h>
#include <windows.h>

#include <string>

#include "pdm/QRTCallback.h"

class FakePdm : public IQRTCallback {
 public:
  std::wstring answer;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IQRTCallback)))
      return E_NOINTERFACE;
    *object = static_cast<IQRTCallback*>(this);
    return S_OK;
  }
  // Lives as long as the target: no counting.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Call(BSTR, BSTR, BSTR, LONG* ret) override {
    *ret = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved8(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved9(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Utex(BSTR, BSTR* text) override { return Answer(text); }
  HRESULT STDMETHODCALLTYPE Prep(BSTR, BSTR* result) override { return Answer(result); }

 private:
  HRESULT Answer(BSTR* out) {
    *out = SysAllocStringLen(answer.data(), static_cast<UINT>(answer.size()));
    return S_OK;
  }
};
