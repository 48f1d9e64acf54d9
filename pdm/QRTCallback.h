// The Kestrana client's callback, handed over when the client initialises
// the add-in. The add-in evaluates PDM expressions (Prep), runs PDM
// procedures (Call) and fetches message texts (Utex) through it. It is the
// client's interface, not part of the add-in's type library.
#pragma once

#include <oaidl.h>

#include "zel/guid.h"

struct IQRTCallback : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Call(BSTR cmd, BSTR arg1, BSTR arg2, LONG* ret) = 0;
  // Members of the client's interface that the add-in never calls; they keep
  // the slots of Utex and Prep where the client has them.
  virtual HRESULT STDMETHODCALLTYPE Reserved8(BSTR in, BSTR* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved9(BSTR in, BSTR* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved10(BSTR in, BSTR* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE Utex(BSTR textId, BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE Prep(BSTR expr, BSTR* result) = 0;
};
ZEL_DECLARE_UUID(IQRTCallback, "5D44F090-D3C1-11D3-8314-00A0C98B5456")
