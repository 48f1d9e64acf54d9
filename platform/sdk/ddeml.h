// Subset of the Windows SDK's ddeml.h for the Linux build (see README.md): a
// client that opens a conversation and sends execute transactions.
#pragma once

#include "windef.h"

DECLARE_HANDLE(HCONV);
DECLARE_HANDLE(HSZ);
DECLARE_HANDLE(HDDEDATA);

// NOTE: diff from the SDK: the conversation context is declared but not
// defined; DdeConnect takes only NULL (the default context).
typedef struct tagCONVCONTEXT CONVCONTEXT, *PCONVCONTEXT;

typedef HDDEDATA CALLBACK FNCALLBACK(UINT wType, UINT wFmt, HCONV hConv, HSZ hsz1, HSZ hsz2, HDDEDATA hData,
                                     ULONG_PTR dwData1, ULONG_PTR dwData2);
typedef FNCALLBACK* PFNCALLBACK;

#define CP_WINUNICODE 1200

#define APPCMD_CLIENTONLY 0x00000010L

#define DDE_FACK 0x8000

#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XTYPF_NOBLOCK 0x0002
#define XTYP_ADVDATA (0x0010 | XCLASS_FLAGS)
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)

#define TIMEOUT_ASYNC 0xFFFFFFFF

#define DMLERR_NO_ERROR 0
#define DMLERR_FIRST 0x4000
#define DMLERR_ADVACKTIMEOUT 0x4000
#define DMLERR_BUSY 0x4001
#define DMLERR_DATAACKTIMEOUT 0x4002
#define DMLERR_DLL_NOT_INITIALIZED 0x4003
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_EXECACKTIMEOUT 0x4005
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_LOW_MEMORY 0x4007
#define DMLERR_MEMORY_ERROR 0x4008
#define DMLERR_NOTPROCESSED 0x4009
#define DMLERR_NO_CONV_ESTABLISHED 0x400a
#define DMLERR_POKEACKTIMEOUT 0x400b
#define DMLERR_POSTMSG_FAILED 0x400c
#define DMLERR_REENTRANCY 0x400d
#define DMLERR_SERVER_DIED 0x400e
#define DMLERR_SYS_ERROR 0x400f
#define DMLERR_UNADVACKTIMEOUT 0x4010
#define DMLERR_UNFOUND_QUEUE_ID 0x4011
#define DMLERR_LAST 0x4011

// NOTE: diff from the SDK: only client instances exist (APPCMD_CLIENTONLY);
// the callback is kept but never called, since no server sends to a client
// that only executes.
EXTERN_C UINT WINAPI DdeInitializeW(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
EXTERN_C BOOL WINAPI DdeUninitialize(DWORD idInst);
EXTERN_C UINT WINAPI DdeGetLastError(DWORD idInst);

EXTERN_C HSZ WINAPI DdeCreateStringHandleW(DWORD idInst, LPCWSTR psz, int iCodePage);
EXTERN_C BOOL WINAPI DdeFreeStringHandle(DWORD idInst, HSZ hsz);

EXTERN_C HCONV WINAPI DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC);
EXTERN_C BOOL WINAPI DdeDisconnect(HCONV hConv);

// NOTE: diff from the SDK: only XTYP_EXECUTE is carried; the result is
// (HDDEDATA)TRUE when the service took the command, and pdwResult, when
// given, receives 0.
EXTERN_C HDDEDATA WINAPI DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt,
                                              UINT wType, DWORD dwTimeout, LPDWORD pdwResult);
