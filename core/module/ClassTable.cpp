#include "core/module/ClassTable.h"

#include "core/module/ZELDAddInServer.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "lifecycle/ZELDAssemblyEvents.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "lifecycle/base/ZELDInteractionEvents.h"
#include "lifecycle/base/ZELDSelectEvents.h"
#include "lifecycle/ZELDUserInputEvents.h"
#include "lifecycle/ZELDUserInterfaceEvents.h"
#include "pdm/automation/ZELDAutomation.h"
#include "pdm/automation/ZELDKestrana.h"

namespace {

// The automation classes have one process-wide object each: their class
// factories hand out that object, whose references lock the module as any
// object's do.
template <auto& kObject>
HRESULT WINAPI HandOutGlobalObject(void*, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  return kObject.QueryInterface(riid, ppv);
}

// Classes of the table that register nothing.
HRESULT WINAPI NoRegistry(BOOL) { return S_OK; }
void WINAPI NoObjectMain(bool) {}
// A class without registry entries whose factory hands out its global object.
#define ZELD_GLOBAL_OBJECT_CLASS(clsid, object)                                    \
  {&(clsid),                                                                       \
   NoRegistry,                                                                     \
   ATL::CComCreator<ATL::CComObjectCached<ATL::CComClassFactory>>::CreateInstance, \
   HandOutGlobalObject<object>,                                                    \
   NULL,                                                                           \
   NoObjectMain},

BEGIN_OBJECT_MAP(ObjectMap)
OBJECT_ENTRY(CLSID_ZELDAddInServer, CZELDAddInServer)
ZELD_GLOBAL_OBJECT_CLASS(CLSID_ZELDAutomation, theAutomationObject)
OBJECT_ENTRY(CLSID_ZELDApplicationEvents, CZELDApplicationEvents)
OBJECT_ENTRY(CLSID_ZELDFileUIEvents, CZELDFileUIEvents)
OBJECT_ENTRY(CLSID_ZELDSelectEvents, CZELDSelectEvents)
OBJECT_ENTRY(CLSID_ZELDInteractionEvents, CZELDInteractionEvents)
OBJECT_ENTRY(CLSID_ZELDFileAccessEvents, CZELDFileAccessEvents)
OBJECT_ENTRY(CLSID_ZELDUserInputEvents, CZELDUserInputEvents)
OBJECT_ENTRY(CLSID_ZELDUserInterfaceEvents, CZELDUserInterfaceEvents)
OBJECT_ENTRY(CLSID_ZELDAssemblyEvents, CZELDAssemblyEvents)
ZELD_GLOBAL_OBJECT_CLASS(CLSID_ZELDKestrana, theKestranaObject)
END_OBJECT_MAP()

}  // namespace

ATL::_ATL_OBJMAP_ENTRY* AddInClassTable() { return ObjectMap; }
