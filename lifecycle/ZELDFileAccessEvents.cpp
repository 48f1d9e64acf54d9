#include "lifecycle/ZELDFileAccessEvents.h"

#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"

// A file not yet on disk has no PDM document to protect; any other write
// runs the core's reservation and write-permission check, which sets the
// handling code (515 refuses the write, and a property pass hears of it).
HRESULT CZELDFileAccessEvents::OnFileWriteAccess(BSTR, LONG, IDispatch*, VARIANT_BOOL, IDispatch* document, LONG, BSTR,
                                                 LONG* handlingCode) {
  if (document == nullptr || handlingCode == nullptr) return E_POINTER;
  if (!theHostAppHelper.DocumentFileExists(document)) return S_OK;
  CAddInCore* core = CAddInCore::GetInstance();
  if (core == nullptr) return E_POINTER;
  return core->CheckBeforeSave(document, handlingCode);
}
