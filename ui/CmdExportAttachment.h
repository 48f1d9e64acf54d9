// Command 13: a file exported from the active document and attached to it in the PDM.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdExportAttachment : public CCmdBase {
 public:
  HRESULT Execute() override;
};
