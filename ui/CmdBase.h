// The common interface of the add-in's 27 commands. The server deletes them
// at deactivation through the virtual destructor and runs them by number.
#pragma once

#include <windows.h>

class CCmdBase {
 public:
  virtual ~CCmdBase() = default;
  virtual HRESULT Execute() = 0;
};
