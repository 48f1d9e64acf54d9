// The one way into the add-in from outside: its exports, the methods of its
// interfaces, the handlers of its sinks and the procedures of its own
// threads run their bodies here, in the add-in's module state (so that its
// resources and application object are the ones found) and with no
// exception leaving them: one that escapes is reported and answered with
// E_FAIL, or with the entry's own answer.
#pragma once

#include <afxwin.h>

#include <utility>

#include "zel/result.h"

namespace comentry {

template <typename Result, typename Body>
Result RunWith(const char* entry, Result onException, Body&& body) noexcept {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return zel::GuardComEntryWith<Result>(entry, onException, std::forward<Body>(body));
}

template <typename Body>
HRESULT Run(const char* entry, Body&& body) noexcept {
  return RunWith<HRESULT>(entry, E_FAIL, std::forward<Body>(body));
}

}  // namespace comentry
