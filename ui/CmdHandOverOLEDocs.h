// Command 15: the documents linked into the active document handed over to the PDM; run only through the automation
// interface.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdHandOverOLEDocs : public CCmdBase {
 public:
  HRESULT Execute() override;
};
