#include "lifecycle/base/CorvaelTransaction.h"

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"

CCorvaelTransaction::CCorvaelTransaction(IDispatch* application, IDispatch* document, const CString& name) {
  if (application == nullptr || document == nullptr || name.IsEmpty()) return;
  CComPtr<IDispatch> manager;
  if (FAILED(hostcall::GetObject(application, hostid::kApplicationTransactionManager, manager)) || !manager) return;
  CComVariant documentArgument(document);
  CComVariant nameArgument(static_cast<const wchar_t*>(name));
  CComPtr<IDispatch> transaction;
  if (FAILED(hostcall::InvokeObject(manager, hostid::kTransactionManagerStart, DISPATCH_METHOD,
                                    {documentArgument, nameArgument}, transaction))) {
    return;
  }
  m_pTransaction = transaction;
}

CCorvaelTransaction::~CCorvaelTransaction() {
  if (!m_pTransaction) return;
  // Neither failure changes what the document holds; the host keeps the
  // changes either way.
  IGNORE_RESULT(hostcall::Invoke(m_pTransaction, hostid::kTransactionEnd, DISPATCH_METHOD, {}, nullptr));
  if (m_bSetFlagOnEnd == VARIANT_TRUE) {
    IGNORE_RESULT(hostcall::PutProperty(m_pTransaction, hostid::kTransactionEndFlag, CComVariant(true)));
  }
}
