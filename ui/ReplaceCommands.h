// Commands 10, 11 and 18: a component replaced by a copy, a new version or
// its newest version.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdCopyReplaceComponent : public CCmdBase {
 public:
  HRESULT Execute() override;

 protected:
  // Non-zero: a new version instead of a copy.
  BYTE m_nMode = 0;
};

class CCmdNewVersionReplaceComponent : public CCmdCopyReplaceComponent {
 public:
  CCmdNewVersionReplaceComponent() { m_nMode = 1; }
};

class CCmdReplaceCompWithNewestVer : public CCmdBase {
 public:
  HRESULT Execute() override;
};
