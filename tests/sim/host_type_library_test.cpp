// Corvael's type library: what the host registers reads back through the
// SDK as the simulator's own description of the events (on Windows from
// the library that widl compiled from the same table), and the host fires
// its events only with the library's argument types.
#include "sim/host/host_type_library.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>

#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

constexpr DISPID kOnSaveDocument = 0x3000612;
constexpr LONG kBefore = 4097;
constexpr LONG kNotHandled = 514;
constexpr LONG kCancel = 515;

// The type of a parameter as a caller passes it in a VARIANT.
VARTYPE PassedType(const TYPEDESC& type) {
  if (type.vt == VT_PTR) return static_cast<VARTYPE>(VT_BYREF | type.lptdesc->vt);
  return type.vt;
}

TEST(HostTypeLibraryTest, TheRegisteredLibraryDescribesEveryEventAsTheSimulatorDoes) {
  Corvael host;
  Ref<ITypeLib> library;
  ASSERT_EQ(LoadRegTypeLib(kHostTypeLibrary, 1, 0, 0, library.put()), S_OK);
  for (const EventInterfaceDescription& described : HostEventInterfaces()) {
    SCOPED_TRACE(testing::Message() << "interface "
                                    << std::string(described.name, described.name + wcslen(described.name)));
    Ref<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(*described.iid, info.put()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    const UINT count = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    ASSERT_EQ(count, described.events.size());
    for (UINT index = 0; index < count; ++index) {
      FUNCDESC* function = nullptr;
      ASSERT_EQ(info->GetFuncDesc(index, &function), S_OK);
      const EventDescription* event = FindHostEvent(*described.iid, function->memid);
      SCOPED_TRACE(testing::Message() << "event 0x" << std::hex << function->memid);
      ASSERT_NE(event, nullptr);
      ASSERT_EQ(static_cast<std::size_t>(function->cParams), event->arguments.size());
      for (SHORT i = 0; i < function->cParams; ++i) {
        EXPECT_EQ(PassedType(function->lprgelemdescParam[i].tdesc), event->arguments[i].type) << "argument " << i;
      }
      info->ReleaseFuncDesc(function);
    }
  }
}

TEST(HostTypeLibraryTest, AWithdrawnLibraryIsNotFoundUntilTheScopeEnds) {
  Corvael host;
  Ref<ITypeLib> library;
  {
    HostTypeLibraryWithdrawal withdrawn;
    EXPECT_EQ(LoadRegTypeLib(kHostTypeLibrary, 1, 0, 0, library.put()), TYPE_E_LIBNOTREGISTERED);
  }
  EXPECT_EQ(LoadRegTypeLib(kHostTypeLibrary, 1, 0, 0, library.put()), S_OK);
}

class FireHostEventTest : public testing::Test {
 protected:
  void SetUp() override {
    sink_->DefineMethod(kOnSaveDocument,
                        {Param{VT_DISPATCH}, Param{VT_I4}, Param{VT_DISPATCH}, Param{VT_BYREF | VT_I4}},
                        [this](const Arguments& a, Variant&) {
                          ++calls_;
                          *a.IntRef(3) = kCancel;
                          return S_OK;
                        });
    ASSERT_EQ(Point().Advise(sink_.get(), &cookie_), S_OK);
  }
  void TearDown() override { EXPECT_EQ(Point().Unadvise(cookie_), S_OK); }

  ConnectionPoint& Point() {
    return *host_.App().Events(HostEvents::kApplication).Point(ids::kApplicationEventsInterface);
  }

  Corvael host_;
  Ref<DispatchObject> sink_ = Make<DispatchObject>();
  DWORD cookie_ = 0;
  int calls_ = 0;
};

TEST_F(FireHostEventTest, FiresWithTheLibrarysTypesAndReadsBackTheHandlingCode) {
  Document* part = host_.User().NewDocument(DocumentType::kPart);
  LONG code = kNotHandled;
  EXPECT_EQ(
      FireHostEvent(host_.App(), HostEvents::kApplication, kOnSaveDocument,
                    {Variant::Object(part), Variant::Int(kBefore), Variant::Object(nullptr), Variant::IntRef(&code)}),
      std::vector<HRESULT>{S_OK});
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(code, kCancel);
}

TEST_F(FireHostEventTest, FiresNothingThatTheLibraryDoesNotDescribe) {
  LONG code = kNotHandled;
  const struct {
    const char* name;
    HostEvents source;
    DISPID id;
    std::initializer_list<Variant> arguments;
  } cases[] = {
      {"too few arguments",
       HostEvents::kApplication,
       kOnSaveDocument,
       {Variant::Object(nullptr), Variant::Int(kBefore)}},
      {"the handling code by value",
       HostEvents::kApplication,
       kOnSaveDocument,
       {Variant::Object(nullptr), Variant::Int(kBefore), Variant::Object(nullptr), Variant::Int(kNotHandled)}},
      {"the timing as text",
       HostEvents::kApplication,
       kOnSaveDocument,
       {Variant::Object(nullptr), Variant::String(L"4097"), Variant::Object(nullptr), Variant::IntRef(&code)}},
      {"an event the library lacks", HostEvents::kApplication, 0x3000699, {}},
      {"an event of another interface",
       HostEvents::kFileAccess,
       kOnSaveDocument,
       {Variant::Object(nullptr), Variant::Int(kBefore), Variant::Object(nullptr), Variant::IntRef(&code)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FireHostEvent(host_.App(), c.source, c.id, c.arguments), std::vector<HRESULT>{E_INVALIDARG});
  }
  EXPECT_EQ(calls_, 0);
  EXPECT_EQ(code, kNotHandled);
}

}  // namespace
}  // namespace sim::host
