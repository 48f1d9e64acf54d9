// The PDM facade of the automation: other programs evaluate PDM expressions
// and run PDM procedures through the add-in's connection, optionally for
// one host document. Holds nothing of its own; its one instance lives from
// load to unload, and each reference to it locks the module.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include "ZELDAddInInterfaces.h"

class ATL_NO_VTABLE CZELDKestrana : public CComObjectRootEx<CComSingleThreadModel>,
                                    public IDispatchImpl<IZELDKestrana, &IID_IZELDKestrana, &LIBID_ZELDAddInLib> {
 public:
  CZELDKestrana() = default;

  BEGIN_COM_MAP(CZELDKestrana)
  COM_INTERFACE_ENTRY(IZELDKestrana)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  // IZELDKestrana
  STDMETHOD(Prepare)(BSTR Expr, BSTR* Eval) override;
  STDMETHOD(Call)(BSTR Name, BSTR Arg, LONG* pRetval) override;
  STDMETHOD(GetZELKEY)(IUnknown* Document, BSTR* Zelkey) override;
  STDMETHOD(CallEx)(BSTR Zelkey, BSTR Name, BSTR Arg, LONG* pRetval) override;
  STDMETHOD(PrepareEx)(BSTR Zelkey, BSTR Expr, BSTR* Eval) override;

 private:
  static HRESULT GetZELKEYBody(IUnknown* document, BSTR* zelkey);
};

extern CComObjectGlobal<CZELDKestrana> theKestranaObject;
