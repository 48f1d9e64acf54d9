#include "lifecycle/base/EventSink.h"

HRESULT ReturnNotImplemented() { return E_NOTIMPL; }
