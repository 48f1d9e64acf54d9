#include "ui/base/MessageTexts.h"

#include "core/kernel/AddInCore.h"

namespace ui {

CString ReadMessageText(UINT number) {
  CString text;
  CAddInCore::GetInstance()->GetMessageText(text, static_cast<int>(number), FALSE, CString());
  return text;
}

void LabelFromMessage(CWnd& dialog, int controlId, UINT number) {
  const CString text = ReadMessageText(number);
  if (!text.IsEmpty()) dialog.SetDlgItemText(controlId, text);
}

}  // namespace ui
