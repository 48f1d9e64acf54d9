// One named host transaction around the changes the add-in makes to a
// document, so that the designer undoes them in one step: the constructor
// starts it, the destructor ends it. A transaction that cannot be started
// leaves the changes outside any; nothing is reported.
#pragma once

#include <afxstr.h>
#include <atlbase.h>

class CCorvaelTransaction {
 public:
  // Starts nothing without an Application or a document, or with an empty
  // name.
  CCorvaelTransaction(IDispatch* application, IDispatch* document, const CString& name);
  virtual ~CCorvaelTransaction();
  CCorvaelTransaction(const CCorvaelTransaction&) = delete;
  CCorvaelTransaction& operator=(const CCorvaelTransaction&) = delete;

  // The open transaction, null when none was started.
  CComPtr<IDispatch> m_pTransaction;
  // TRUE: the transaction's end flag is set once it has ended.
  VARIANT_BOOL m_bSetFlagOnEnd = VARIANT_FALSE;
};
