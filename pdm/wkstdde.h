// DDE client of the Kestrana client's DDE service. Result codes: 0 executed,
// -1 another execution is running, -2 a missing argument or no DDE library,
// -3 no conversation; further codes for failed transactions.
#pragma once

int ddeexec(const wchar_t* service, const wchar_t* topic, const wchar_t* command, int timeout);
// Starts the execution on a thread of its own and returns at once with the
// result of the previous asynchronous execution.
int ddeexecasync(const wchar_t* service, const wchar_t* topic, const wchar_t* command, int timeout);
