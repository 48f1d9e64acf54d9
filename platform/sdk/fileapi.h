// Subset of the Windows SDK's fileapi.h for the Linux build (see README.md).
#pragma once

#include "handleapi.h"
#include "windef.h"

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

typedef enum _GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel } GET_FILEEX_INFO_LEVELS;

typedef struct _WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
} WIN32_FILE_ATTRIBUTE_DATA, *LPWIN32_FILE_ATTRIBUTE_DATA;

// NOTE: the path is mapped into the process's file root and resolved without
// regard to case (see zelwin/files.h). The times are those the file system
// keeps, in 100-nanosecond units since 1601; the creation time is the time
// of the last status change, which Linux keeps in its place.
EXTERN_C BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                          LPVOID lpFileInformation);

typedef struct _WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

// NOTE: the name is looked up as it stands: a name with a wildcard ("*" or
// "?") finds nothing (ERROR_INVALID_NAME), and FindNextFileW is not offered.
// The found entry's name is as the file system spells it.
EXTERN_C HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
EXTERN_C BOOL WINAPI FindClose(HANDLE hFindFile);
// A read-only file or a directory is refused with ERROR_ACCESS_DENIED.
EXTERN_C BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
