// Commands 4, 5, 6, 23 and 24: property values and display names between
// host documents and the PDM, for the active document, all open documents
// or the components of an assembly.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdUpdateProps : public CCmdBase {
 public:
  HRESULT Execute() override;

 protected:
  // 1: every open document instead of the active one.
  int m_bAll = 0;
};

class CCmdUpdatePropsAll : public CCmdUpdateProps {
 public:
  CCmdUpdatePropsAll() { m_bAll = 1; }
};

class CCmdGetProps : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdUpdateComponentsProps : public CCmdUpdateProps {
 public:
  HRESULT Execute() override;
};

class CCmdGetComponentsProps : public CCmdGetProps {
 public:
  HRESULT Execute() override;
};
