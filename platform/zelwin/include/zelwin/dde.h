// Linux build only: the DDE services that a process (a simulator, a test)
// offers in place of another program's DDE server. DdeConnect finds a
// registered service and topic (without regard to case, as DDE compares
// names); DdeClientTransaction hands each XTYP_EXECUTE's data to its handler.
// Add-in code never includes this header.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace zelwin {

// Receives the exact bytes of one execute transaction's data (cbData bytes,
// whatever terminator the client sent) on the client's thread, and answers
// DMLERR_NO_ERROR when the command was taken, or the DMLERR_ code that the
// client then reads from DdeGetLastError (DMLERR_BUSY for a busy server).
using DdeExecuteHandler = std::function<UINT(const std::vector<BYTE>& data)>;

// A handler that throws this makes DdeClientTransaction raise it in the
// client, in place of the structured exception that a failing DDEML call can
// raise on Windows: the one exception that leaves a system function, so that
// the client's handling of it can be tested. Any other exception from a
// handler fails the transaction.
struct DdeTransactionFault {};

// Registers (or replaces) the handler of service and topic.
void RegisterDdeService(const std::wstring& service, const std::wstring& topic, DdeExecuteHandler handler);
void UnregisterDdeService(const std::wstring& service, const std::wstring& topic);

}  // namespace zelwin
