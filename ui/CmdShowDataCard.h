// Command 21: the PDM data card of a component the designer picks.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdShowDataCard : public CCmdBase {
 public:
  HRESULT Execute() override;
};
