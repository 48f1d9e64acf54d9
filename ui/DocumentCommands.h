// Commands 0, 2, 8, 16, 19 and 26: the active document in the PDM client,
// the help, changing the document's PDM record, its element details and
// the report of obsolete documents.
#pragma once

#include "ui/base/CmdBase.h"

class CCmdSwitchToKST : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdHelp : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdChangeDoc : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdReportObsoleteDocuments : public CCmdBase {
 public:
  HRESULT Execute() override;
};

class CCmdShowElementDetails : public CCmdBase {
 public:
  HRESULT Execute() override;
};

// The second button of the element details, for the assembly context menu.
class CCmdShowElementDetailsInContextMenu : public CCmdShowElementDetails {
 public:
  ~CCmdShowElementDetailsInContextMenu() override;
};
