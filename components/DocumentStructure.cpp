#include "components/DocumentStructure.h"

#include "zel/pending.h"

CDocumentStructure::CDocumentStructure(const CString& key) : m_strKey(key) {}

HRESULT CDocumentStructure::Collect(IDispatch*) { return ZELD_PENDING("CDocumentStructure::Collect", E_NOTIMPL); }

int CDocumentStructure::Send() { return ZELD_PENDING("CDocumentStructure::Send", -1); }
