#include "components/CorvaelSilentOperation.h"

#include "core/base/HostDispatch.h"
#include "zel/result.h"

namespace {
// The Application's silent-operation property.
constexpr DISPID kSilentOperation = 0x3000132;
}  // namespace

CCorvaelSilentOperation::CCorvaelSilentOperation(IDispatch* application) : m_pApplication(application) {
  if (!m_pApplication) return;
  // A value that cannot be read is restored as "not silent".
  if (FAILED(hostcall::GetBool(m_pApplication, kSilentOperation, m_bSavedSilent))) m_bSavedSilent = VARIANT_FALSE;
  IGNORE_RESULT(hostcall::PutProperty(m_pApplication, kSilentOperation, CComVariant(true)));
}

CCorvaelSilentOperation::~CCorvaelSilentOperation() {
  if (!m_pApplication) return;
  CComVariant saved;
  saved.vt = VT_BOOL;
  saved.boolVal = m_bSavedSilent;
  IGNORE_RESULT(hostcall::PutProperty(m_pApplication, kSilentOperation, saved));
}
