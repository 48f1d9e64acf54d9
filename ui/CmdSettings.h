// Command 3: the add-in's settings dialog.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdSettings : public CCmdBase {
 public:
  HRESULT Execute() override;
};
