// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/DocumentCommands.h"

#include "zel/pending.h"

HRESULT CCmdSwitchToKST::Execute() { return ZELD_PENDING("CCmdSwitchToKST::Execute", E_NOTIMPL); }

HRESULT CCmdHelp::Execute() { return ZELD_PENDING("CCmdHelp::Execute", E_NOTIMPL); }

HRESULT CCmdChangeDoc::Execute() { return ZELD_PENDING("CCmdChangeDoc::Execute", E_NOTIMPL); }

HRESULT CCmdReportObsoleteDocuments::Execute() {
  return ZELD_PENDING("CCmdReportObsoleteDocuments::Execute", E_NOTIMPL);
}

HRESULT CCmdShowElementDetails::Execute() { return ZELD_PENDING("CCmdShowElementDetails::Execute", E_NOTIMPL); }

CCmdShowElementDetailsInContextMenu::~CCmdShowElementDetailsInContextMenu() = default;
