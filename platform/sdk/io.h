// Subset of the C runtime's io.h for the Linux build (see README.md).
#pragma once

#include <stdio.h>

#include "windef.h"

// NOTE: Windows paths (drive letters, "\") are mapped into the file root that
// the process set (see zelwin/files.h) and resolved without regard to case.
EXTERN_C int _waccess(const wchar_t* path, int mode);

// NOTE: Windows declares _wfopen in stdio.h and wchar.h; the Linux C library
// has no wide fopen, so the subset declares it here (callers include <cstdio>
// as well, for Windows). The mode is fopen's in wide characters; "t" asks for
// the text mode, which translates nothing on Linux. The path is mapped as
// above.
EXTERN_C FILE* _wfopen(const wchar_t* filename, const wchar_t* mode);

// NOTE: Windows declares _wremove in stdio.h and wchar.h; declared here for
// the same reason as _wfopen. 0 when the file was removed, else -1 with
// errno (ENOENT when there is none). The path is mapped as above.
EXTERN_C int _wremove(const wchar_t* path);
