// Subset of the Windows SDK's stringapiset.h and winnls.h for the Linux build
// (see README.md): conversions between the code pages and wide text.
#pragma once

#include "windef.h"

typedef const CHAR* LPCCH;
typedef const WCHAR* LPCWCH;
typedef BOOL* LPBOOL;

// NOTE: the stand-in's ANSI code page is 1252 (Western European), whatever
// the locale of the process; CP_UTF8 and 1252 itself are the only other code
// pages it knows (any other answers ERROR_INVALID_PARAMETER).
#define CP_ACP 0
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

// NOTE: with 32-bit wchar_t a character outside the basic plane is one
// WCHAR, where Windows counts and writes a surrogate pair; a pair given as
// two WCHARs is read as the one character it encodes. Code page 1252 maps
// what it cannot hold to the default character without Windows' best-fit
// table (as with WC_NO_BEST_FIT_CHARS).
EXTERN_C int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                        LPWSTR lpWideCharStr, int cchWideChar);
EXTERN_C int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                        LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                        LPBOOL lpUsedDefaultChar);
