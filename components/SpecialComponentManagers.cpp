#include "components/SpecialComponentManagers.h"

#include "zel/pending.h"

CString CSpecialComponentMgrBase::GetDocumentKey(CString& key, IDispatch*) {
  key.Empty();
  return ZELD_PENDING("CSpecialComponentMgrBase::GetDocumentKey", CString());
}

int CPIPComponentManager::IsSpecialDocument(IDispatch*) {
  return ZELD_PENDING("CPIPComponentManager::IsSpecialDocument", 0);
}

int CCABComponentManager::IsSpecialDocument(IDispatch*) {
  return ZELD_PENDING("CCABComponentManager::IsSpecialDocument", 0);
}

int CFUNComponentManager::IsSpecialDocument(IDispatch*) {
  return ZELD_PENDING("CFUNComponentManager::IsSpecialDocument", 0);
}

int CFRMComponentManager::IsSpecialDocument(IDispatch*) {
  return ZELD_PENDING("CFRMComponentManager::IsSpecialDocument", 0);
}
