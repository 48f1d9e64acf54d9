// Subset of the Windows SDK's shlobj.h for the Linux build (see README.md).
#pragma once

#include "windef.h"
#include "winerror.h"
#include "minwinbase.h"

// Creates the folder and every missing parent: ERROR_SUCCESS, or
// ERROR_ALREADY_EXISTS when the folder or a file of its name was there,
// ERROR_BAD_PATHNAME for a relative path, another error of the file system
// otherwise. NOTE: the owner window and the security
// attributes are not read; the path is mapped as fileapi.h says.
EXTERN_C int WINAPI SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);
