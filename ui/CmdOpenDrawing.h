// Commands 22 and 25: the drawing of the active document (or of the
// component picked in the context menu) opened from the PDM.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdOpenDrawing : public CCmdBase {
 public:
  HRESULT Execute() override;
};

// The second button of the command, for the assembly context menu.
class CCmdOpenDrawingInContextMenu : public CCmdOpenDrawing {
 public:
  ~CCmdOpenDrawingInContextMenu() override;
};
