#include "lifecycle/DialogHookState.h"

CString g_strVaripieceMemberFileName;
