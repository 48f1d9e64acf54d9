// Subset of the Windows SDK's windows.h for the Linux build (see README.md).
#pragma once

#include "windef.h"
#include "winbase.h"
#include "winerror.h"
#include "winreg.h"
#include "stringapiset.h"
#include "winuser.h"
#include "winver.h"
