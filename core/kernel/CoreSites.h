// The sites through which the tiers beneath the core object reach it, the
// settings and the gateway: the log and the boxes (IMsgHandlerSite) and the
// call layer's offer to switch to the PDM client (ISwitchToPdmOffer). One
// global object, defined first among the add-in's globals, hands them in
// while it lives.
#pragma once

#include "core/base/MsgHandlerSite.h"
#include "pdm/SwitchToPdmOffer.h"

class CCoreSites final : public IMsgHandlerSite, public ISwitchToPdmOffer {
 public:
  CCoreSites();
  ~CCoreSites();
  CCoreSites(const CCoreSites&) = delete;
  CCoreSites& operator=(const CCoreSites&) = delete;

  // IMsgHandlerSite
  void ReadLogSetup(CLogSetup& setup) override;
  void GetModuleVersion(CString& version, CString& moduleName) override;
  CString GetMessageText(UINT number) override;
  BOOL GetPromptMode(UINT kind, UINT& mode) override;
  void SetPromptMode(UINT kind, int mode) override;
  BOOL GetPromptAnswer(UINT kind, int& answer, BOOL& jobServerRunning) override;
  void SetPromptAnswer(UINT kind, int answer, UINT armed) override;

  // ISwitchToPdmOffer
  BOOL MayOfferSwitchToPDM() override;
  void SwitchToPDM(int ask, int async) override;
};
