// Commands 9, 12 and 14: components and bills of materials handed over to
// the PDM, and the bill of materials exported.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdHandOverComps : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdHandOverBOM : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdExportBOM : public CCmdBase {
 public:
  HRESULT Execute() override;
};
