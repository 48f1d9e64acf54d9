// Forward calls: an operation whose caller exists before the operation does.
// The body clears its out parameters and yields the operation's
// not-available answer through ZELD_PENDING, which reports the member once.
#pragma once

#include "zel/diag.h"

#define ZELD_PENDING(member, value) (::zel::ReportPending(member), (value))
#define ZELD_PENDING_VOID(member) ::zel::ReportPending(member)
