// Host event sources: connection points, cookies, the references held for
// advised sinks, firing with a handling code that sinks write, and sinks
// that unadvise while the event runs.
#include "sim/host/event_source.h"

#include <gtest/gtest.h>
#include <olectl.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "sim/host/addin_boundary.h"
#include "sim/host/ref.h"
#include "zel/guid.h"

namespace sim::host {
namespace {

constexpr IID kEvents = zel::GuidFromString("CD4C47ED-C403-4F42-B3BF-0A90F3E89D81");
constexpr IID kOtherEvents = zel::GuidFromString("E51041E7-5DB6-4951-9F76-3ACA9B2E2A66");
constexpr DISPID kOnSave = 0x3005;  // (I4 timing, in/out I4 handling code)
constexpr LONG kBefore = 4097;
constexpr LONG kHandled = 513;
constexpr LONG kNotHandled = 514;

// A sink built from the simulator's own dispatch server; `onEvent` runs
// for each event and may write the handling code.
Ref<DispatchObject> MakeSink(std::function<void(LONG timing, LONG* code)> onEvent) {
  Ref<DispatchObject> sink = Make<DispatchObject>();
  sink->DefineMethod(kOnSave, {Param{VT_I4}, Param{VT_BYREF | VT_I4}},
                     [onEvent = std::move(onEvent)](const Arguments& a, Variant&) {
                       onEvent(a.Int(0), a.IntRef(1));
                       return S_OK;
                     });
  return sink;
}

// A sink whose handler lets a C++ exception out, as a faulty add-in might.
class ThrowingSink : public DispatchObject {
 public:
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    throw std::runtime_error("sink failed");
  }
};

class EventSourceTest : public testing::Test {
 protected:
  void SetUp() override { ResetEscapedExceptionsForTesting(); }
  void TearDown() override { ResetEscapedExceptionsForTesting(); }

  Ref<IConnectionPoint> Find(const IID& iid) {
    Ref<IConnectionPoint> point;
    EXPECT_EQ(S_OK, source_->FindConnectionPoint(iid, point.put()));
    return point;
  }

  // Fires the save event with the host's preset handling code; returns what
  // the sinks left in it.
  LONG FireSave(std::vector<HRESULT>* results = nullptr) {
    LONG code = kNotHandled;
    std::vector<HRESULT> answers = source_->Fire(kOnSave, {Variant::Int(kBefore), Variant::IntRef(&code)});
    if (results != nullptr) *results = answers;
    return code;
  }

  Ref<EventSource> source_ = Make<EventSource>(std::initializer_list<IID>{kEvents});
};

TEST_F(EventSourceTest, FindsOnlyTheConnectionPointsOfItsEventInterfaces) {
  Ref<IConnectionPoint> point = Find(kEvents);
  IID iid{};
  ASSERT_EQ(S_OK, point->GetConnectionInterface(&iid));
  EXPECT_EQ(kEvents, iid);

  IConnectionPoint* other = reinterpret_cast<IConnectionPoint*>(0x1);
  EXPECT_EQ(CONNECT_E_NOCONNECTION, source_->FindConnectionPoint(kOtherEvents, &other));
  EXPECT_EQ(nullptr, other);
}

TEST_F(EventSourceTest, ConnectionPointLeadsBackToItsContainerAndSharesItsCount) {
  const ULONG before = source_->RefCountForTesting();
  Ref<IConnectionPoint> point = Find(kEvents);
  EXPECT_EQ(before + 1, source_->RefCountForTesting());
  Ref<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK, point->GetConnectionPointContainer(container.put()));
  EXPECT_EQ(static_cast<IConnectionPointContainer*>(source_.get()), container.get());
  point.reset();
  container.reset();
  EXPECT_EQ(before, source_->RefCountForTesting());
}

TEST_F(EventSourceTest, AdvisedSinksAreHeldUntilUnadvised) {
  Ref<DispatchObject> sink = MakeSink([](LONG, LONG*) {});
  Ref<DispatchObject> other = MakeSink([](LONG, LONG*) {});
  Ref<IConnectionPoint> point = Find(kEvents);
  const ULONG held = sink->RefCountForTesting();

  DWORD cookie = 0;
  DWORD otherCookie = 0;
  ASSERT_EQ(S_OK, point->Advise(sink.get(), &cookie));
  ASSERT_EQ(S_OK, point->Advise(other.get(), &otherCookie));
  EXPECT_NE(0u, cookie);
  EXPECT_NE(cookie, otherCookie);
  EXPECT_EQ(held + 1, sink->RefCountForTesting());

  EXPECT_EQ(S_OK, point->Unadvise(cookie));
  EXPECT_EQ(held, sink->RefCountForTesting());
  EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
  EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(0xFEFEFEFE));
  EXPECT_EQ(S_OK, point->Unadvise(otherCookie));
}

TEST_F(EventSourceTest, SinkWithoutIDispatchCannotConnect) {
  struct UnknownOnly : IUnknown {
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
      *object = nullptr;
      if (iid != __uuidof(IUnknown)) return E_NOINTERFACE;
      *object = this;
      return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
  } sink;
  DWORD cookie = 1;
  EXPECT_EQ(CONNECT_E_CANNOTCONNECT, Find(kEvents)->Advise(&sink, &cookie));
  EXPECT_EQ(0u, cookie);
}

TEST_F(EventSourceTest, FireHandsTheHandlingCodeThatSinksWriteBackToTheHost) {
  std::wstring log;
  Ref<DispatchObject> first = MakeSink([&](LONG timing, LONG* code) {
    log += L"1:" + std::to_wstring(timing) + L":" + std::to_wstring(*code) + L" ";
    *code = kHandled;
  });
  Ref<DispatchObject> second = MakeSink([&](LONG, LONG* code) { log += L"2:" + std::to_wstring(*code); });
  Ref<IConnectionPoint> point = Find(kEvents);
  DWORD cookies[2] = {};
  ASSERT_EQ(S_OK, point->Advise(first.get(), &cookies[0]));
  ASSERT_EQ(S_OK, point->Advise(second.get(), &cookies[1]));

  std::vector<HRESULT> results;
  EXPECT_EQ(kHandled, FireSave(&results));
  EXPECT_EQ(L"1:4097:514 2:513", log);
  EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK}), results);
  for (DWORD cookie : cookies) EXPECT_EQ(S_OK, point->Unadvise(cookie));
}

TEST_F(EventSourceTest, SinkMayUnadviseItselfOrAnotherWhileTheEventRuns) {
  Ref<IConnectionPoint> point = Find(kEvents);
  std::wstring log;
  DWORD selfCookie = 0;
  DWORD laterCookie = 0;
  DWORD keptCookie = 0;
  Ref<DispatchObject> self = MakeSink([&](LONG, LONG*) {
    log += L"s";
    EXPECT_EQ(S_OK, point->Unadvise(selfCookie));
    EXPECT_EQ(S_OK, point->Unadvise(laterCookie));
  });
  Ref<DispatchObject> later = MakeSink([&](LONG, LONG*) { log += L"l"; });
  Ref<DispatchObject> kept = MakeSink([&](LONG, LONG*) { log += L"k"; });
  ASSERT_EQ(S_OK, point->Advise(self.get(), &selfCookie));
  ASSERT_EQ(S_OK, point->Advise(later.get(), &laterCookie));
  ASSERT_EQ(S_OK, point->Advise(kept.get(), &keptCookie));
  const ULONG selfHeld = self->RefCountForTesting();

  FireSave();
  FireSave();
  // The unadvised sinks got nothing more, not even in the event that dropped them.
  EXPECT_EQ(L"skk", log);
  EXPECT_EQ(selfHeld - 1, self->RefCountForTesting());
  EXPECT_EQ(S_OK, point->Unadvise(keptCookie));
}

TEST_F(EventSourceTest, AdviseAndUnadviseFaultsAreInjectable) {
  ConnectionPoint* point = source_->Point(kEvents);
  ASSERT_NE(nullptr, point);
  Ref<DispatchObject> sink = MakeSink([](LONG, LONG*) {});
  DWORD cookie = 0;
  point->FailNextAdvise(E_FAIL);
  EXPECT_EQ(E_FAIL, point->Advise(sink.get(), &cookie));
  EXPECT_EQ(0u, point->SinkCountForTesting());
  ASSERT_EQ(S_OK, point->Advise(sink.get(), &cookie));
  point->FailNextUnadvise(E_UNEXPECTED);
  EXPECT_EQ(E_UNEXPECTED, point->Unadvise(cookie));
  EXPECT_EQ(1u, point->SinkCountForTesting());
  EXPECT_EQ(S_OK, point->Unadvise(cookie));
}

TEST_F(EventSourceTest, ExceptionEscapingASinkIsRecordedAndTheNextSinkStillRuns) {
  Ref<ThrowingSink> faulty = Make<ThrowingSink>();
  bool reached = false;
  Ref<DispatchObject> sound = MakeSink([&](LONG, LONG*) { reached = true; });
  Ref<IConnectionPoint> point = Find(kEvents);
  DWORD cookies[2] = {};
  ASSERT_EQ(S_OK, point->Advise(faulty.get(), &cookies[0]));
  ASSERT_EQ(S_OK, point->Advise(sound.get(), &cookies[1]));

  std::vector<HRESULT> results;
  FireSave(&results);
  EXPECT_TRUE(reached);
  EXPECT_EQ((std::vector<HRESULT>{RPC_E_SERVERFAULT, S_OK}), results);
  EXPECT_EQ(std::vector<std::wstring>{L"event 0x00003005: sink failed"}, EscapedExceptionsForTesting());
  for (DWORD cookie : cookies) EXPECT_EQ(S_OK, point->Unadvise(cookie));
}

}  // namespace
}  // namespace sim::host
