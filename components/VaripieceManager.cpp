#include "components/VaripieceManager.h"

#include "zel/pending.h"

HRESULT CVaripieceManager::SetInsertMode(const CString&) {
  return ZELD_PENDING("CVaripieceManager::SetInsertMode", E_NOTIMPL);
}
