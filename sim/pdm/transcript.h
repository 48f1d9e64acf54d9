// Every request that reached the client and what it answered, in the order
// of arrival. A request held open (a dialog) is entered when it arrives and
// completed when it is answered, so requests that arrive meanwhile follow it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "sim/pdm/request.h"

namespace sim::pdm {

// Who gave the answer.
enum class AnsweredBy { kPending, kModel, kScript, kFault, kRelease };

struct TranscriptEntry {
  Request request;
  Reply reply;
  AnsweredBy answeredBy = AnsweredBy::kPending;
  DWORD threadId = 0;                      // the thread the request ran on: the client's
  DWORD callerThreadId = 0;                // the thread that called through its proxy; 0 when the runtime does not say
  bool held = false;                       // it waited for the test to release it
  std::vector<std::wstring> unknownForms;  // what the client did not understand
};

// One line per entry, as goldens and the runner print them:
//   Prep "#(INI:Corvael:TransferComponentsMode)" -> "2"
//   Call "___Environment" "DisablePreLock=1" "" -> 0
//   Utex "crvt230" -> "Corvael"
//   Prep "#ZELKEY" -> failed 0x800706BA
// followed by " unknown: <form>" for each form the client did not know.
std::wstring DescribeEntry(const TranscriptEntry& entry);
std::vector<std::wstring> DescribeEntries(const std::vector<TranscriptEntry>& entries);

}  // namespace sim::pdm
