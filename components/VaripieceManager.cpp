#include "components/VaripieceManager.h"

#include "zel/pending.h"

HRESULT CVaripieceManager::SetInsertMode(const CString&) {
  return ZELD_PENDING("CVaripieceManager::SetInsertMode", E_NOTIMPL);
}

int CVaripieceManager::Classify(IDispatch*, int& kind) {
  kind = 0;
  return ZELD_PENDING("CVaripieceManager::Classify", 0);
}

CString CVaripieceManager::GetDocumentKey(CString& key, IDispatch*) {
  key.Empty();
  return ZELD_PENDING("CVaripieceManager::GetDocumentKey", CString());
}
