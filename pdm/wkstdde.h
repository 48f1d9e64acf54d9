// DDE client of the Kestrana client's DDE service: one execute command per
// call, over a conversation opened and closed by that call. Result codes: 0
// executed, -1 another execution is running, -2 a missing argument or no DDE
// library, -3 no conversation, -4 the transaction failed (also when the server
// stayed busy). Failures are written to "log_dde.err" in the current
// directory. Time-out: 0 means 10000 ms, 1 an asynchronous transaction, any
// other value milliseconds.
#pragma once

#include <windows.h>

int ddeexec(const wchar_t* service, const wchar_t* topic, const wchar_t* command, int timeout);
// Starts the execution on a thread of its own, with copies of the texts, and
// returns at once with the result of the previous execution (-1 when no
// thread could be made).
int ddeexecasync(const wchar_t* service, const wchar_t* topic, const wchar_t* command, int timeout);

// Where an asynchronous execution's thread comes from: CreateThread, unless
// a test keeps the thread to wait for its end. Null returns to CreateThread.
using DdeThreadCreator = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
void SetDdeThreadCreatorForTesting(DdeThreadCreator creator);
