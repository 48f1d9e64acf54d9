// The hook that presses the member button of the host's next dialog once,
// so that placing a Varipiece factory from the PDM creates its member
// through the PDM rather than through the host's own dialog. The Varipiece
// manager installs it for the user-interface thread just before the host
// opens the dialog; the hook serves only the dialog that comes next and
// removes itself: when that dialog has no member button, at once; else when
// the pressed dialog is destroyed. Everything runs on the host's
// user-interface thread, so the state needs no locking.
#pragma once

#include <windows.h>

// The host dialog's member button.
inline constexpr int kMemberButtonId = 3287;

// The thread's WH_CBT hook procedure.
LRESULT CALLBACK PressButtonHookProc(int code, WPARAM wParam, LPARAM lParam);

// The installed hook; null while none is.
extern HHOOK g_hPressButtonHook;
// 1 from the press until the pressed dialog is destroyed: the file-dialog
// handlers and the Varipiece save step then know that the member is being
// made through the PDM.
extern DWORD g_bButtonPressed;
