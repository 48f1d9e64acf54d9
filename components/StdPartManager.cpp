#include "components/StdPartManager.h"

#include "zel/pending.h"

int CStdPartManager::GetLibraryNumber(IDispatch*, int* libraryPart) {
  if (libraryPart != nullptr) *libraryPart = 0;
  return ZELD_PENDING("CStdPartManager::GetLibraryNumber", 0);
}

int CStdPartManager::CreateStdPartInPDM(IDispatch*, int) {
  return ZELD_PENDING("CStdPartManager::CreateStdPartInPDM", 0);
}

CString CStdPartManager::GetDocumentKey(CString& key, IDispatch*, int) {
  key.Empty();
  return ZELD_PENDING("CStdPartManager::GetDocumentKey", CString());
}
