// Subset of the Windows SDK's kernel functions for the Linux build (see README.md).
#pragma once

#include "windef.h"
#include "winerror.h"
#include "handleapi.h"
#include "minwinbase.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "fileapi.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED 0xFFFFFFFF
#define WAIT_ABANDONED 0x00000080L
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

EXTERN_C DWORD WINAPI GetLastError(void);
EXTERN_C void WINAPI SetLastError(DWORD dwErrCode);
EXTERN_C void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);

// Modules. NOTE: on Linux a module handle is the base address at which the
// shared library is mapped, as on Windows; LoadLibraryW runs the module's
// DllMain (found by name) after its static constructors, FreeLibraryW runs it
// before they are destroyed.
EXTERN_C HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
EXTERN_C BOOL WINAPI FreeLibrary(HMODULE hLibModule);
EXTERN_C HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
EXTERN_C DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
typedef LONG_PTR(WINAPI* FARPROC)();
EXTERN_C FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

EXTERN_C HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
EXTERN_C HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
EXTERN_C LPVOID WINAPI LockResource(HGLOBAL hResData);
EXTERN_C DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);

#define RT_VERSION MAKEINTRESOURCEW(16)

EXTERN_C DWORD WINAPI GetCurrentThreadId(void);
EXTERN_C DWORD WINAPI GetCurrentProcessId(void);
EXTERN_C ULONGLONG WINAPI GetTickCount64(void);

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

EXTERN_C void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);

#define FILE_ATTRIBUTE_DIRECTORY 0x00000010

// The tests of IsTextUnicode (winnt.h).
#define IS_TEXT_UNICODE_ASCII16 0x0001
#define IS_TEXT_UNICODE_REVERSE_ASCII16 0x0010
#define IS_TEXT_UNICODE_STATISTICS 0x0002
#define IS_TEXT_UNICODE_REVERSE_STATISTICS 0x0020
#define IS_TEXT_UNICODE_CONTROLS 0x0004
#define IS_TEXT_UNICODE_REVERSE_CONTROLS 0x0040
#define IS_TEXT_UNICODE_SIGNATURE 0x0008
#define IS_TEXT_UNICODE_REVERSE_SIGNATURE 0x0080
#define IS_TEXT_UNICODE_ILLEGAL_CHARS 0x0100
#define IS_TEXT_UNICODE_ODD_LENGTH 0x0200
#define IS_TEXT_UNICODE_NULL_BYTES 0x1000
#define IS_TEXT_UNICODE_UNICODE_MASK 0x000F
#define IS_TEXT_UNICODE_REVERSE_MASK 0x00F0
#define IS_TEXT_UNICODE_NOT_UNICODE_MASK 0x0F00
#define IS_TEXT_UNICODE_NOT_ASCII_MASK 0xF000

// NOTE: the stand-in's tests, over the buffer read as little-endian UTF-16
// units and, for the REVERSE_ forms, as byte-swapped units (an odd last
// byte is not read):
//   SIGNATURE       the first unit is U+FEFF;
//   ASCII16         every unit is a character of 1 to 0x7F;
//   CONTROLS        a unit is CR, LF, TAB, SPACE or the ideographic space;
//   STATISTICS      more than half of the units are a non-zero byte followed
//                   by a zero byte (Latin text), and more of them than in
//                   the other byte order;
//   ILLEGAL_CHARS   a unit is U+0000, U+FFFF, U+FFFE after the first, or
//                   CR and LF packed into one unit (U+0A0D);
//   ODD_LENGTH      the size is odd;
//   NULL_BYTES      a byte is zero.
// Windows' statistics also weigh the variation of the bytes and so may read
// non-Latin UTF-16, and now and then a narrow text, as Unicode; the stand-in
// never reads a buffer without zero bytes as Unicode. The answer is TRUE
// when a requested UNICODE_MASK test passed and no requested
// NOT_UNICODE_MASK test did.
EXTERN_C BOOL WINAPI IsTextUnicode(const VOID* lpv, int iSize, LPINT lpiResult);
