// The module's COM class table and its ATL module object.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include "ZELDAddInInterfaces.h"

// The eleven classes of the module, in registration order.
ATL::_ATL_OBJMAP_ENTRY* AddInClassTable();
