#include "ui/base/MessageTexts.h"

#include "core/base/MsgHandler.h"
#include "core/base/MsgHandlerSite.h"

namespace ui {

CString ReadMessageText(UINT number) {
  IMsgHandlerSite* site = CMsgHandler::GetSite();
  return site != nullptr ? site->GetMessageText(number) : CString();
}

void LabelFromMessage(CWnd& dialog, int controlId, UINT number) {
  const CString text = ReadMessageText(number);
  if (!text.IsEmpty()) dialog.SetDlgItemText(controlId, text);
}

}  // namespace ui
