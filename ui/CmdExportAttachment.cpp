// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/CmdExportAttachment.h"

#include "zel/pending.h"

HRESULT CCmdExportAttachment::Execute() { return ZELD_PENDING("CCmdExportAttachment::Execute", E_NOTIMPL); }
