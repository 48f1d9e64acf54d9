// The about box: the product's title, the version label with the module's
// file version, and the notice line, from the core object's text slots; a
// static whose slot is empty keeps the template's text.
#pragma once

#include <afxwin.h>

class InfoDialog : public CDialog {
 public:
  explicit InfoDialog(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
};
