// Command 20: a virtual component of a PDM record placed in the assembly.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdCreateVirtualComponent : public CCmdBase {
 public:
  HRESULT Execute() override;
};
