// The add-in server's installers of its buttons, menus and ribbon, with the
// update of its command states: a base of CZELDAddInServer, so that the
// commands' side of the server lives with the commands, and the core object
// reaches it through the server's link without including the module.
#pragma once

#include <windows.h>

#include "core/kernel/ServerLink.h"

class CServerInstallers : public IAddInServerLink {
 public:
  HRESULT InstallAboutCommand();
  HRESULT InstallCommands() override;
  void UpdateCommandStates() override;

 protected:
  CServerInstallers() = default;
  ~CServerInstallers() = default;
};
