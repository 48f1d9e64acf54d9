#include "components/VarigroupManager.h"

#include "zel/pending.h"

int CVarigroupManager::Classify(IDispatch*, int& kind) {
  kind = 0;
  return ZELD_PENDING("CVarigroupManager::Classify", 0);
}

CString CVarigroupManager::GetDocumentKey(CString& key, IDispatch*) {
  key.Empty();
  return ZELD_PENDING("CVarigroupManager::GetDocumentKey", CString());
}
