#include "core/ClassTable.h"

#include "core/ZELDAddInServer.h"
#include "pdm/ZELDAutomation.h"
#include "pdm/ZELDKestrana.h"
#include "zel/pending.h"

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

// Classes of the table whose implementation the module does not have yet:
// their class factories answer CLASS_E_CLASSNOTAVAILABLE, as for a class the
// module does not know, and they register nothing.
HRESULT WINAPI NoRegistry(BOOL) { return S_OK; }
void WINAPI NoObjectMain(bool) {}
HRESULT WINAPI ClassNotAvailable(void*, REFIID, LPVOID* ppv) {
  if (ppv != nullptr) *ppv = nullptr;
  return ZELD_PENDING("class factories of the event classes", CLASS_E_CLASSNOTAVAILABLE);
}

constexpr CLSID kApplicationEvents = zel::GuidFromString("9F1CE835-777F-42CD-821A-2A4F1231E012");
constexpr CLSID kFileUIEvents = zel::GuidFromString("E876B74C-1F40-4383-BCA6-94B62CEBBAE7");
constexpr CLSID kSelectEvents = zel::GuidFromString("12B88AF7-3C5A-4CE1-9BD7-6F9BF104D9F4");
constexpr CLSID kInteractionEvents = zel::GuidFromString("285E821C-60E5-4D49-B151-8194202E1315");
constexpr CLSID kFileAccessEvents = zel::GuidFromString("DD65A21C-9FCA-447F-A77B-17181A912091");
constexpr CLSID kUserInputEvents = zel::GuidFromString("96E1B801-046E-4D90-9572-D3A5EAD9730E");
constexpr CLSID kUserInterfaceEvents = zel::GuidFromString("E3216922-E14B-4ECB-ABEB-DCF0C337B44E");
constexpr CLSID kAssemblyEvents = zel::GuidFromString("44D7CC04-AA75-4B92-BB08-E1C314E218D6");

#define ZELD_CLASS_NOT_AVAILABLE(clsid) \
  {&(clsid), NoRegistry, ClassNotAvailable, ClassNotAvailable, NULL, NoObjectMain},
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
ZELD_CLASS_NOT_AVAILABLE(kApplicationEvents)
ZELD_CLASS_NOT_AVAILABLE(kFileUIEvents)
ZELD_CLASS_NOT_AVAILABLE(kSelectEvents)
ZELD_CLASS_NOT_AVAILABLE(kInteractionEvents)
ZELD_CLASS_NOT_AVAILABLE(kFileAccessEvents)
ZELD_CLASS_NOT_AVAILABLE(kUserInputEvents)
ZELD_CLASS_NOT_AVAILABLE(kUserInterfaceEvents)
ZELD_CLASS_NOT_AVAILABLE(kAssemblyEvents)
ZELD_GLOBAL_OBJECT_CLASS(CLSID_ZELDKestrana, theKestranaObject)
END_OBJECT_MAP()

}  // namespace

ATL::_ATL_OBJMAP_ENTRY* AddInClassTable() { return ObjectMap; }
