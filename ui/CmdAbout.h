// Command 1, About: the about box with the product's title, version and
// notice once the PDM client has initialised the add-in; before that a
// fixed hint in two languages that the integration starts with a document
// opened through the PDM. It runs without the connection probe.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdAbout : public CCmdBase {
 public:
  CCmdAbout() = default;
  ~CCmdAbout() override;
  // Always S_OK.
  HRESULT Execute() override;
};
