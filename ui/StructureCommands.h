// Commands 7 and 17: the assembly structure and the PDM's locks brought in
// step with the host.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdSyncStruct : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdSyncLocks : public CCmdBase {
 public:
  HRESULT Execute() override;
};
