#include "components/VaripieceManager.h"

#include "zel/pending.h"

HRESULT CVaripieceManager::SetInsertMode(const CString&) {
  return ZELD_PENDING("CVaripieceManager::SetInsertMode", E_NOTIMPL);
}

int CVaripieceManager::Classify(IDispatch*, int& kind) {
  kind = 0;
  return ZELD_PENDING("CVaripieceManager::Classify", 0);
}

int CVaripieceManager::IsFactory(IDispatch*) { return ZELD_PENDING("CVaripieceManager::IsFactory", 0); }

int CVaripieceManager::IsMember(IDispatch*) { return ZELD_PENDING("CVaripieceManager::IsMember", 0); }

int CVaripieceManager::CreatePDMDocuments(IDispatch*, int, CString* fileName, IDispatch*, int) {
  if (fileName != nullptr) fileName->Empty();
  return ZELD_PENDING("CVaripieceManager::CreatePDMDocuments", 0);
}

BOOL CVaripieceManager::IsFactoryVaripieceInPDM(IDispatch*) {
  return ZELD_PENDING("CVaripieceManager::IsFactoryVaripieceInPDM", TRUE);
}

CString CVaripieceManager::GetDocumentKey(CString& key, IDispatch*) {
  key.Empty();
  return ZELD_PENDING("CVaripieceManager::GetDocumentKey", CString());
}
