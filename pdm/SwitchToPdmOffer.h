// What the call layer asks of the core object when the client no longer
// answers: whether the designer may be offered the switch to the PDM client
// now, and the switch itself. The module hands one in when it loads
// (QRTCallbackHandler::SetSwitchOffer), so the call layer includes nothing
// of the tier above it; without one nothing is offered.
#pragma once

#include <windows.h>

class ISwitchToPdmOffer {
 public:
  virtual BOOL MayOfferSwitchToPDM() = 0;
  virtual void SwitchToPDM(int ask, int async) = 0;

 protected:
  ~ISwitchToPdmOffer() = default;
};
