// What the file-dialog events read of the running host command: its
// internal name through the command manager, and the texts of the event's
// context map. A missing context is one without values.
#pragma once

#include <afxstr.h>
#include <oaidl.h>

namespace filedialog {

// The internal name of the host's active command; false when it cannot be read.
bool ReadActiveCommand(IDispatch* application, CString& command);
// The context's text value of the name; false without a context, without
// the value or when it is no string.
bool ReadContextText(IDispatch* context, const wchar_t* name, CString& value);

}  // namespace filedialog
