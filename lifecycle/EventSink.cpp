#include "lifecycle/EventSink.h"

HRESULT ReturnNotImplemented() { return E_NOTIMPL; }
