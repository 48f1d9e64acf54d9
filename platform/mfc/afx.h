// The core of the MFC subset: the SDK, CString and the collections, as MFC's
// afx.h brings them.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "afxstr.h"
#include "afxcoll.h"
