// The ATL subset's module and objects: the class table with its class
// factories, registration walking the table, the module lock count kept by
// objects, class factories and global objects, and the COM map's
// QueryInterface.
#include <atlbase.h>
#include <atlcom.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "atl_test_support.h"
#include "zel/guid.h"

// The test executable's module object; constinit checks that it needs no
// static constructor.
constinit ATL::CComModule _Module;

namespace {

constexpr CLSID kClsidWidget = zel::GuidFromString("0C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5");
constexpr CLSID kClsidGadget = zel::GuidFromString("1C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5");
constexpr CLSID kClsidNotInTable = zel::GuidFromString("2C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5");

// What the classes' hooks saw, in order.
std::string g_hooks;

HRESULT g_widgetFinalConstruct = S_OK;
bool g_widgetThrows = false;

class ATL_NO_VTABLE CWidget : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CWidget, &kClsidWidget>,
                              public ITestThing,
                              public IDispatch {
 public:
  DECLARE_NOT_AGGREGATABLE(CWidget)
  DECLARE_PROTECT_FINAL_CONSTRUCT()

  static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {
    g_hooks += bRegister ? "register widget;" : "unregister widget;";
    return S_OK;
  }
  static void WINAPI ObjectMain(bool starting) { g_hooks += starting ? "start widget;" : "end widget;"; }

  // The object's identity is its IDispatch part, not the ITestThing part
  // that comes first among its bases.
  BEGIN_COM_MAP(CWidget)
  COM_INTERFACE_ENTRY2(IUnknown, IDispatch)
  COM_INTERFACE_ENTRY(ITestThing)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  HRESULT FinalConstruct() {
    if (g_widgetThrows) throw std::runtime_error("refused");
    // Handing the object out and back during FinalConstruct must not destroy
    // it: the protection holds a reference.
    CComPtr<IUnknown> self;
    IGNORE_RESULT(QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&self)));
    return g_widgetFinalConstruct;
  }
  void FinalRelease() { g_hooks += "final release;"; }

  STDMETHOD(Poke)() override { return S_OK; }
  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

HRESULT g_gadgetRegistry = S_OK;

// A class with a registry hook that can fail; also the global and the stack
// object of the cases.
class ATL_NO_VTABLE CGadget : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<CGadget, &kClsidGadget>,
                              public ITestThing {
 public:
  static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {
    g_hooks += bRegister ? "register gadget;" : "unregister gadget;";
    return g_gadgetRegistry;
  }
  static void WINAPI ObjectMain(bool starting) { g_hooks += starting ? "start gadget;" : "end gadget;"; }

  BEGIN_COM_MAP(CGadget)
  COM_INTERFACE_ENTRY(ITestThing)
  END_COM_MAP()

  STDMETHOD(Poke)() override { return E_ABORT; }
};

BEGIN_OBJECT_MAP(kObjectMap)
OBJECT_ENTRY(kClsidWidget, CWidget)
OBJECT_ENTRY(kClsidGadget, CGadget)
END_OBJECT_MAP()

class AtlModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hooks.clear();
    g_widgetFinalConstruct = S_OK;
    g_widgetThrows = false;
    g_gadgetRegistry = S_OK;
    lockCountBefore_ = _Module.GetLockCount();
    ASSERT_EQ(_Module.Init(kObjectMap, GetModuleHandleW(nullptr)), S_OK);
    g_hooks.clear();
  }
  void TearDown() override {
    _Module.Term();
    EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_);
  }

  CComPtr<IClassFactory> Factory(REFCLSID clsid) {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(_Module.GetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
  }

  LONG lockCountBefore_ = 0;
};

TEST_F(AtlModuleTest, InitAndTermRunEveryClassHookInTableOrder) {
  _Module.Term();
  EXPECT_EQ(g_hooks, "end widget;end gadget;");
  g_hooks.clear();
  ASSERT_EQ(_Module.Init(kObjectMap, GetModuleHandleW(nullptr)), S_OK);
  EXPECT_EQ(g_hooks, "start widget;start gadget;");
  EXPECT_EQ(_Module.GetModuleInstance(), GetModuleHandleW(nullptr));
  EXPECT_EQ(_Module.GetResourceInstance(), GetModuleHandleW(nullptr));
}

TEST_F(AtlModuleTest, GetClassObjectAnswersTheTableAndCachesEachFactory) {
  CComPtr<IClassFactory> first = Factory(kClsidWidget);
  CComPtr<IClassFactory> again = Factory(kClsidWidget);
  CComPtr<IClassFactory> other = Factory(kClsidGadget);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first == again);
  EXPECT_FALSE(first == other);

  void* unknownClass = &unknownClass;
  EXPECT_EQ(_Module.GetClassObject(kClsidNotInTable, __uuidof(IClassFactory), &unknownClass),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(unknownClass, nullptr);
  void* wrongInterface = &wrongInterface;
  EXPECT_EQ(_Module.GetClassObject(kClsidWidget, __uuidof(IDispatch), &wrongInterface), E_NOINTERFACE);
  EXPECT_EQ(wrongInterface, nullptr);
  EXPECT_EQ(_Module.GetClassObject(kClsidWidget, __uuidof(IClassFactory), nullptr), E_POINTER);
}

TEST_F(AtlModuleTest, FactoriesHeldByClientsAndLockServerLockTheModule) {
  CComPtr<IClassFactory> factory = Factory(kClsidWidget);
  // The module's own cached reference does not count; the client's does.
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_ + 1);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_ + 2);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Release();
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_);
}

TEST_F(AtlModuleTest, ObjectsFromTheFactoryLockTheModuleWhileTheyLive) {
  CComPtr<IClassFactory> factory = Factory(kClsidWidget);
  const LONG withFactory = _Module.GetLockCount();

  CComPtr<ITestThing> thing;
  ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(ITestThing), reinterpret_cast<void**>(&thing)), S_OK);
  EXPECT_EQ(thing->Poke(), S_OK);
  EXPECT_EQ(_Module.GetLockCount(), withFactory + 1);
  thing.Release();
  EXPECT_EQ(g_hooks, "final release;");
  EXPECT_EQ(_Module.GetLockCount(), withFactory);

  CountingObject outer;
  void* aggregated = &aggregated;
  EXPECT_EQ(factory->CreateInstance(outer.identity(), __uuidof(IUnknown), &aggregated), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(aggregated, nullptr);
  void* refused = &refused;
  EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(IClassFactory), &refused), E_NOINTERFACE);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(_Module.GetLockCount(), withFactory);
}

TEST_F(AtlModuleTest, CreateInstanceGivesAnUnreferencedObjectOrTheFinalConstructFailure) {
  CComObject<CWidget>* widget = nullptr;
  ASSERT_EQ(CComObject<CWidget>::CreateInstance(&widget), S_OK);
  EXPECT_EQ(widget->m_dwRef, 0);
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_ + 1);
  EXPECT_EQ(widget->AddRef(), 1u);
  EXPECT_EQ(widget->Release(), 0u);
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_);

  const struct {
    const char* name;
    HRESULT finalConstruct;
    bool throws;
    HRESULT expected;
  } failures[] = {
      {"FinalConstruct fails", E_ABORT, false, E_ABORT},
      {"FinalConstruct throws", S_OK, true, E_FAIL},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    g_widgetFinalConstruct = c.finalConstruct;
    g_widgetThrows = c.throws;
    widget = reinterpret_cast<CComObject<CWidget>*>(&widget);
    EXPECT_EQ(CComObject<CWidget>::CreateInstance(&widget), c.expected);
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_);

    CComPtr<IClassFactory> factory = Factory(kClsidWidget);
    void* created = &created;
    EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(ITestThing), &created), c.expected);
    EXPECT_EQ(created, nullptr);
  }
  EXPECT_EQ(CComObject<CWidget>::CreateInstance(nullptr), E_POINTER);
}

TEST_F(AtlModuleTest, QueryInterfaceFollowsTheComMap) {
  CComPtr<ITestThing> thing;
  ASSERT_EQ(CWidget::CreateInstance(&thing), S_OK);

  CComPtr<IUnknown> identity;
  ASSERT_EQ(thing->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity)), S_OK);
  CComPtr<IDispatch> dispatch;
  ASSERT_EQ(thing->QueryInterface(__uuidof(IDispatch), reinterpret_cast<void**>(&dispatch)), S_OK);
  CComPtr<IUnknown> identityFromDispatch;
  ASSERT_EQ(dispatch->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identityFromDispatch)), S_OK);
  // IUnknown is the first entry, whichever interface is asked.
  EXPECT_EQ(identity.p, static_cast<IUnknown*>(dispatch.p));
  EXPECT_NE(identity.p, static_cast<IUnknown*>(thing.p));
  EXPECT_TRUE(identity == identityFromDispatch);
  EXPECT_TRUE(dispatch.IsEqualObject(thing));

  void* refused = &refused;
  EXPECT_EQ(thing->QueryInterface(__uuidof(IClassFactory), &refused), E_NOINTERFACE);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(thing->QueryInterface(__uuidof(IUnknown), nullptr), E_POINTER);
}

TEST_F(AtlModuleTest, GlobalObjectsLockTheModuleInsteadOfCountingAndNeverDelete) {
  static CComObjectGlobal<CGadget> gadget;
  EXPECT_EQ(gadget.m_hResFinalConstruct, S_OK);
  EXPECT_EQ(gadget.AddRef(), static_cast<ULONG>(lockCountBefore_ + 1));
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_ + 1);

  CComPtr<ITestThing> thing;
  ASSERT_EQ(gadget.QueryInterface(__uuidof(ITestThing), reinterpret_cast<void**>(&thing)), S_OK);
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_ + 2);
  thing.Release();
  gadget.Release();
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_);
  EXPECT_EQ(gadget.Poke(), E_ABORT);  // still there
}

TEST_F(AtlModuleTest, StackObjectsCountNothing) {
  CComObjectStack<CGadget> gadget;
  EXPECT_EQ(gadget.AddRef(), 0u);
  EXPECT_EQ(gadget.Release(), 0u);
  EXPECT_EQ(_Module.GetLockCount(), lockCountBefore_);
  CComPtr<ITestThing> thing;
  EXPECT_EQ(gadget.QueryInterface(__uuidof(ITestThing), reinterpret_cast<void**>(&thing)), S_OK);
}

TEST_F(AtlModuleTest, RegistrationWalksTheTableAndStopsAtTheFirstFailure) {
  EXPECT_EQ(_Module.RegisterServer(FALSE), S_OK);
  EXPECT_EQ(_Module.UnregisterServer(FALSE), S_OK);
  EXPECT_EQ(g_hooks, "register widget;register gadget;unregister widget;unregister gadget;");

  g_hooks.clear();
  EXPECT_EQ(_Module.RegisterServer(FALSE, &kClsidGadget), S_OK);
  EXPECT_EQ(_Module.UnregisterServer(FALSE, &kClsidNotInTable), S_OK);
  EXPECT_EQ(g_hooks, "register gadget;");

  g_gadgetRegistry = E_ACCESSDENIED;
  EXPECT_EQ(_Module.RegisterServer(FALSE), E_ACCESSDENIED);
}

TEST_F(AtlModuleTest, RegistrationFailsForAMissingScriptOrTypeLibrary) {
  // The test executable has no resources and describes no library with this
  // module's (null) library id.
  EXPECT_TRUE(FAILED(_Module.UpdateRegistryFromResourceD(4711, TRUE)));
  EXPECT_EQ(_Module.RegisterServer(TRUE), TYPE_E_CANTLOADLIBRARY);
}

TEST_F(AtlModuleTest, TermRunsTheTerminationFunctionsLatestFirst) {
  static std::string order;
  order.clear();
  ASSERT_EQ(_Module.AddTermFunc([](DWORD_PTR n) { order += std::to_string(n); }, 1), S_OK);
  ASSERT_EQ(_Module.AddTermFunc([](DWORD_PTR n) { order += std::to_string(n); }, 2), S_OK);
  EXPECT_EQ(_Module.AddTermFunc(nullptr, 3), E_INVALIDARG);
  _Module.Term();
  EXPECT_EQ(order, "21");
  ASSERT_EQ(_Module.Init(kObjectMap, GetModuleHandleW(nullptr)), S_OK);
}

}  // namespace
