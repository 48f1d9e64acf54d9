// The commands' operations, built with their own features; until then each
// answers the not-available result.
#include "ui/CmdOpenDrawing.h"

#include "zel/pending.h"

HRESULT CCmdOpenDrawing::Execute() { return ZELD_PENDING("CCmdOpenDrawing::Execute", E_NOTIMPL); }

CCmdOpenDrawingInContextMenu::~CCmdOpenDrawingInContextMenu() = default;
