// Product-wide constant strings built at load from the product information.
#pragma once

#include <afxstr.h>

// "Corvael Integration (in " + the full product name + " 2005)": the
// default of the core object's title text.
extern const CString g_strProductTitle;
// The maker's one-line legal notice: the default of the notice text.
extern const CString g_strNoticeLine;
