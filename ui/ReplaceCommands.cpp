// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/ReplaceCommands.h"

#include "zel/pending.h"

HRESULT CCmdCopyReplaceComponent::Execute() { return ZELD_PENDING("CCmdCopyReplaceComponent::Execute", E_NOTIMPL); }

HRESULT CCmdReplaceCompWithNewestVer::Execute() {
  return ZELD_PENDING("CCmdReplaceCompWithNewestVer::Execute", E_NOTIMPL);
}
