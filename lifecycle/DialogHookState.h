// What the host's file dialogs leave for the save that follows them: the
// press-button hook's mark that it pressed a dialog's member button, and the
// file name that the designer chose there for a Varipiece user member.
#pragma once

#include <afxstr.h>

// The full file name chosen for a Varipiece user member; "" when none.
extern CString g_strVaripieceMemberFileName;
