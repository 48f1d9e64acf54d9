#include "lifecycle/DialogHookState.h"

int g_bButtonPressed = 0;
CString g_strVaripieceMemberFileName;
