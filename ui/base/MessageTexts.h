// The PDM message texts that label the add-in's dialogs: read by number, not
// evaluated, without a document key. An empty text never fails: the control
// keeps the text of its template.
#pragma once

#include <afxwin.h>

namespace ui {

CString ReadMessageText(UINT number);

// Gives the dialog's control the message's text, unless that is empty.
void LabelFromMessage(CWnd& dialog, int controlId, UINT number);

}  // namespace ui
