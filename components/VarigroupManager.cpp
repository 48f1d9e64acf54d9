#include "components/VarigroupManager.h"

#include "zel/pending.h"

int CVarigroupManager::Classify(IDispatch*, int& kind) {
  kind = 0;
  return ZELD_PENDING("CVarigroupManager::Classify", 0);
}

int CVarigroupManager::IsMember(IDispatch*) { return ZELD_PENDING("CVarigroupManager::IsMember", 0); }

int CVarigroupManager::CreatePDMDocuments(IDispatch*, int, CString* fileName, IDispatch*) {
  if (fileName != nullptr) fileName->Empty();
  return ZELD_PENDING("CVarigroupManager::CreatePDMDocuments", 0);
}

HRESULT CVarigroupManager::GenerateMember(IDispatch*) {
  return ZELD_PENDING("CVarigroupManager::GenerateMember", E_NOTIMPL);
}

CString CVarigroupManager::GetDocumentKey(CString& key, IDispatch*) {
  key.Empty();
  return ZELD_PENDING("CVarigroupManager::GetDocumentKey", CString());
}

CString CVarigroupManager::GetKeyFromPath(CString& key, const CString&) {
  key.Empty();
  return ZELD_PENDING("CVarigroupManager::GetKeyFromPath", CString());
}
