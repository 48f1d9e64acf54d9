// The dialog that asks, before a component is placed through its Joinpins,
// whether the host is to connect it through them. On OK it stores its
// choices in the settings' memory only.
#pragma once

#include <windows.h>

class CUseJoinpinsDialog {
 public:
  CUseJoinpinsDialog() = default;
  INT_PTR DoModal();
};
