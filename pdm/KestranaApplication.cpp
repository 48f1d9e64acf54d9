#include "pdm/KestranaApplication.h"

#include "zel/pending.h"

HRESULT CKestranaApplication::CheckConnection(int, int, int) {
  return ZELD_PENDING("CKestranaApplication::CheckConnection", E_NOINTERFACE);
}

void CKestranaApplication::ReleaseCallback() { ZELD_PENDING_VOID("CKestranaApplication::ReleaseCallback"); }

CString CKestranaApplication::GetText(const CString&, int, const CString&) {
  return ZELD_PENDING("CKestranaApplication::GetText", CString());
}

void CKestranaApplication::UnlockDocument(const CString&) { ZELD_PENDING_VOID("CKestranaApplication::UnlockDocument"); }

CString CKestranaApplication::GetClientProgramPath() {
  return ZELD_PENDING("CKestranaApplication::GetClientProgramPath", CString());
}

CString CKestranaApplication::GetWorkspacePath() {
  return ZELD_PENDING("CKestranaApplication::GetWorkspacePath", CString());
}

BOOL CKestranaApplication::IsJobServerRunning() {
  return ZELD_PENDING("CKestranaApplication::IsJobServerRunning", FALSE);
}

int CKestranaApplication::GetLogLevel() { return ZELD_PENDING("CKestranaApplication::GetLogLevel", 0); }
