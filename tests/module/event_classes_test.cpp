// The event classes of the real add-in library: each of the eight in the
// class table has a class factory that makes its sink, answering its own
// interface; the representation-events class of the type library has none;
// once every sink is released the library can unload.
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include "zel/guid.h"

namespace {

using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFunction = HRESULT(STDAPICALLTYPE*)();

struct EventClass {
  const char* name;
  CLSID clsid;
  IID primary;
};

const EventClass kEventClasses[] = {
    {"ZELDApplicationEvents", zel::GuidFromString("9F1CE835-777F-42CD-821A-2A4F1231E012"),
     zel::GuidFromString("CEA059B2-7996-4BD4-A9BA-BC1AA06E3686")},
    {"ZELDFileUIEvents", zel::GuidFromString("E876B74C-1F40-4383-BCA6-94B62CEBBAE7"),
     zel::GuidFromString("A651006E-2EEE-42C5-BDDB-6EF781507CD6")},
    {"ZELDSelectEvents", zel::GuidFromString("12B88AF7-3C5A-4CE1-9BD7-6F9BF104D9F4"),
     zel::GuidFromString("A3FCE7E5-48AF-4570-96D2-1801C812C180")},
    {"ZELDInteractionEvents", zel::GuidFromString("285E821C-60E5-4D49-B151-8194202E1315"),
     zel::GuidFromString("AC182477-5589-4EF4-9ACD-FD04B7D887A3")},
    {"ZELDFileAccessEvents", zel::GuidFromString("DD65A21C-9FCA-447F-A77B-17181A912091"),
     zel::GuidFromString("D8A42C2E-00B4-4B70-8160-BB08F36BF46D")},
    {"ZELDUserInputEvents", zel::GuidFromString("96E1B801-046E-4D90-9572-D3A5EAD9730E"),
     zel::GuidFromString("134667ED-8A2F-4C2D-ACA3-64D014A44BEE")},
    {"ZELDUserInterfaceEvents", zel::GuidFromString("E3216922-E14B-4ECB-ABEB-DCF0C337B44E"),
     zel::GuidFromString("7448F65B-BCF1-4472-A7DC-8E0E66D37901")},
    {"ZELDAssemblyEvents", zel::GuidFromString("44D7CC04-AA75-4B92-BB08-E1C314E218D6"),
     zel::GuidFromString("6DA5A4B6-B835-47C3-A4C7-06AF4C2B0106")},
};
constexpr CLSID kRepresentationEvents = zel::GuidFromString("948F99CC-1671-4A18-8326-305DBF0C0A9C");

TEST(EventClassesTest, EachEventClassMakesItsSinkAndTheRepresentationClassIsNotInTheTable) {
  HMODULE module = LoadLibraryW(ZELD_ADDIN_PATH);
  ASSERT_NE(module, nullptr);
  const auto getClassObject =
      reinterpret_cast<GetClassObjectFunction>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  const auto canUnloadNow =
      reinterpret_cast<CanUnloadNowFunction>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(canUnloadNow, nullptr);

  for (const EventClass& eventClass : kEventClasses) {
    SCOPED_TRACE(eventClass.name);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(eventClass.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IDispatch* sink = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&sink)), S_OK);
    factory->Release();
    ASSERT_NE(sink, nullptr);
    IUnknown* primary = nullptr;
    EXPECT_EQ(sink->QueryInterface(eventClass.primary, reinterpret_cast<void**>(&primary)), S_OK);
    if (primary != nullptr) primary->Release();
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "a sink keeps the library loaded";
    EXPECT_EQ(sink->Release(), 0u);
  }

  IClassFactory* none = nullptr;
  EXPECT_EQ(getClassObject(kRepresentationEvents, IID_IClassFactory, reinterpret_cast<void**>(&none)),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(canUnloadNow(), S_OK);
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
