// What the core object and the tiers between it and the module ask of the
// add-in server, which sits at the top: the host Application, the
// installers that the core's initialisation runs, the command states, the
// user-input sink whose command name the handlers read, and the server's own
// COM interface, which the buttons' handlers run their clicks through. The
// server is one; the core object holds it through this link (AddRef'd), so
// this tier includes nothing of the module.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include "ZELDAddInInterfaces.h"

class CZELDUserInputEvents;

class IAddInServerLink {
 public:
  // The server's COM reference count; the server's own COM object answers.
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

  // Not AddRef'd.
  virtual IDispatch* GetApplication() const = 0;
  // Whether the host's add-in site is held: between activation and
  // deactivation.
  virtual bool HasAddInSite() const = 0;
  // The server as the host sees it. DOES NOT AddRef.
  virtual IZELDAddInServer* GetAddInServer() = 0;
  virtual HRESULT InstallEventSinks() = 0;
  virtual HRESULT InstallCommands() = 0;
  virtual HRESULT UpdateCommandStates() = 0;
  // Null when it is not installed. DOES NOT AddRef.
  virtual CZELDUserInputEvents* GetUserInputEvents() const = 0;

 protected:
  ~IAddInServerLink() = default;
};
