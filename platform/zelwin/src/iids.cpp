// The IIDs that the SDK exports as data, taken from the interfaces' own
// declarations so that the two cannot differ. Constant-initialised: other
// modules' static constructors may read them before this library's run.

#include <objbase.h>
#include <ocidl.h>

EXTERN_C constinit const IID IID_IUnknown = __mingw_uuidof_s<IUnknown>::__uuid_inst;
EXTERN_C constinit const IID IID_IClassFactory = __mingw_uuidof_s<IClassFactory>::__uuid_inst;
EXTERN_C constinit const IID IID_IDispatch = __mingw_uuidof_s<IDispatch>::__uuid_inst;
EXTERN_C constinit const IID IID_ITypeInfo = __mingw_uuidof_s<ITypeInfo>::__uuid_inst;
EXTERN_C constinit const IID IID_ITypeLib = __mingw_uuidof_s<ITypeLib>::__uuid_inst;
EXTERN_C constinit const IID IID_IPictureDisp = __mingw_uuidof_s<IPictureDisp>::__uuid_inst;
EXTERN_C constinit const IID IID_IConnectionPoint = __mingw_uuidof_s<IConnectionPoint>::__uuid_inst;
EXTERN_C constinit const IID IID_IConnectionPointContainer = __mingw_uuidof_s<IConnectionPointContainer>::__uuid_inst;
EXTERN_C constinit const IID IID_ISequentialStream = __mingw_uuidof_s<ISequentialStream>::__uuid_inst;
EXTERN_C constinit const IID IID_IStream = __mingw_uuidof_s<IStream>::__uuid_inst;
