// Corvael's silent operation for the time of a registration: the host asks
// the designer nothing while a family manager saves and swaps documents.
// The value found at the start is put back at the end.
#pragma once

#include <atlbase.h>
#include <oaidl.h>

class CCorvaelSilentOperation {
 public:
  // A null application makes the scope do nothing.
  explicit CCorvaelSilentOperation(IDispatch* application);
  virtual ~CCorvaelSilentOperation();
  CCorvaelSilentOperation(const CCorvaelSilentOperation&) = delete;
  CCorvaelSilentOperation& operator=(const CCorvaelSilentOperation&) = delete;

 private:
  CComPtr<IDispatch> m_pApplication;
  VARIANT_BOOL m_bSavedSilent = VARIANT_FALSE;
};
