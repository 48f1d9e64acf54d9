// The server's host event sinks against the simulated Corvael: installing
// advises the seven sinks on their sources in order and keeps each cookie;
// a failure keeps what was made before it; deactivation unadvises exactly
// the advised sinks and gives back every reference to the host's sources.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "core/kernel/AddInCore.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/base/HostEventIds.h"
#include "pdm_test_support.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"

namespace {

using sim::host::HostEvents;
using sim::host::Variant;

// Cookie value of a connection that is not advised. The tests expect it after a refused advise,
// after an install that failed before the advise, and after a deactivation whose unadvise the host
// refused.
constexpr DWORD kNotConnected = 0xFEFEFEFE;
constexpr int kConnections = CZELDAddInServer::kEventConnectionCount;

// The host events of each connection, in the server's order.
constexpr std::array<HostEvents, kConnections> kOrder = {
    HostEvents::kApplication,    HostEvents::kFileAccess,    HostEvents::kFileUI,  HostEvents::kUserInput,
    HostEvents::kRepresentation, HostEvents::kUserInterface, HostEvents::kAssembly};

// Activates a real server on a simulated host before each test and finds leaks by comparison:
// reference and lock counts noted beforehand must be back after Deactivate. One index selects both
// the host's source, through kOrder, and the server's connection, so the two orders have to stay
// the same.
class EventSinkInstallTest : public ::testing::Test {
 protected:
  EventSinkInstallTest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    sim::host::ResetEscapedExceptionsForTesting();
    CComObject<CZELDAddInServer>* server = nullptr;
    CComObject<CZELDAddInServer>::CreateInstance(&server);
    // CreateInstance hands back an object with a reference count of zero, so this assignment takes
    // its first reference.
    server_ = server;
    // Read before SetUp activates the server, so references that activation takes on a source must
    // also be gone after Deactivate. The lock count below already includes the server, which
    // exists by then.
    for (int i = 0; i < kConnections; ++i) sourceReferences_[i] = Events(i).RefCountForTesting();
    locks_ = _Module.GetLockCount();
  }
  ~EventSinkInstallTest() override {
    // Members are destroyed only after this body, so the server is released by hand while COM is
    // still initialised and the core instance still exists.
    server_.Release();
    CAddInCore::DeleteInstance();
    CoUninitialize();
  }
  void SetUp() override { ASSERT_EQ(server_->Activate(host_.Site(), VARIANT_TRUE), S_OK); }
  void TearDown() override { EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty()); }

  sim::host::EventSource& Events(int connection) { return host_.App().Events(kOrder[connection]); }
  sim::host::ConnectionPoint& Point(int connection) {
    return *Events(connection).Point(sim::host::EventInterfaceOf(kOrder[connection]));
  }
  HostEventConnection& Connection(int connection) { return server_->EventConnection(connection); }

  // After deactivation: no sink left on any source, every reference to a
  // source given back, every sink gone.
  void ExpectAllGiveBack() {
    for (int i = 0; i < kConnections; ++i) {
      SCOPED_TRACE(testing::Message() << "connection " << i);
      EXPECT_EQ(Point(i).SinkCountForTesting(), 0u);
      EXPECT_EQ(Events(i).RefCountForTesting(), sourceReferences_[i]);
      EXPECT_EQ(Connection(i).sink, nullptr);
      EXPECT_FALSE(Connection(i).source);
    }
    EXPECT_EQ(server_->GetUserInputEvents(), nullptr);
    // A CComObject holds a module lock from construction to destruction, so an equal count shows
    // that the sinks were destroyed and not just disconnected. A test that keeps its own sink
    // reference has to release it first.
    EXPECT_EQ(_Module.GetLockCount(), locks_) << "a sink is still alive";
  }

  sim::host::Corvael host_;
  CComPtr<CComObject<CZELDAddInServer>> server_;
  std::array<ULONG, kConnections> sourceReferences_{};
  LONG locks_ = 0;
  pdmtest::LogLines log_;
};

TEST_F(EventSinkInstallTest, AdvisesEachSinkOnItsSourceAndDeactivationUnadvisesThemAll) {
  const std::array<const IID*, kConnections> interfaces = {
      &DIID_ApplicationEventsSink,    &DIID_FileAccessEventsSink,    &DIID_FileUIEventsSink,  &DIID_UserInputEventsSink,
      &DIID_RepresentationEventsSink, &DIID_UserInterfaceEventsSink, &DIID_AssemblyEventsSink};
  ASSERT_EQ(server_->InstallEventSinks(), S_OK);
  for (int i = 0; i < kConnections; ++i) {
    SCOPED_TRACE(testing::Message() << "connection " << i);
    const HostEventConnection& connection = Connection(i);
    ASSERT_NE(connection.sink, nullptr);
    EXPECT_EQ(connection.source.p, static_cast<IDispatch*>(static_cast<sim::host::DispatchObject*>(&Events(i))));
    EXPECT_EQ(connection.eventInterface, *interfaces[i]);
    ASSERT_NE(connection.sinkCookie, nullptr);
    // Each source hands out cookies from 1.
    EXPECT_EQ(*connection.sinkCookie, 1u);
    EXPECT_EQ(Point(i).SinkCountForTesting(), 1u);
  }
  EXPECT_NE(server_->GetUserInputEvents(), nullptr);

  // The application sink answers an event that it does not serve.
  LONG code = 514;
  EXPECT_EQ(sim::host::FireHostEvent(
                host_.App(), HostEvents::kApplication, hostevent::kEvent615,
                {Variant::Object(nullptr), Variant::Int(4097), Variant::Object(nullptr), Variant::IntRef(&code)}),
            std::vector<HRESULT>{E_NOTIMPL});

  // The host refuses one unadvise: the sink's cookie is reset nevertheless.
  CComPtr<IUnknown> keptSink = Connection(2).sink;
  // Taken before Deactivate clears the connection. The extra reference above keeps the sink alive,
  // so its cookie can still be read through this pointer afterwards.
  DWORD* keptCookie = Connection(2).sinkCookie;
  Point(2).FailNextUnadvise(RPC_E_DISCONNECTED);
  EXPECT_EQ(server_->Deactivate(), S_OK);
  EXPECT_EQ(*keptCookie, kNotConnected);
  // The refused unadvise left the host's entry in place, although Deactivate answered S_OK and
  // reset the cookie. The test removes the entry with cookie 1, the first that the source gave
  // out, and then drops its own reference; both must go before the lock count can match.
  EXPECT_EQ(Point(2).SinkCountForTesting(), 1u);
  ASSERT_EQ(Point(2).Unadvise(1), S_OK);  // what the host does when it goes
  keptSink.Release();
  ExpectAllGiveBack();
}

TEST_F(EventSinkInstallTest, AFailureKeepsWhatWasMadeBeforeItAndDeactivationUndoesExactlyThat) {
  // The advised count is also the index of the failing connection: with 3, connections 0 to 2 are
  // advised, 3 fails and 4 to 6 are not tried. The fault is a function because each case arms it
  // on a host of its own.
  struct Case {
    const char* name;
    std::function<void(sim::host::Corvael&)> fault;
    HRESULT expected;
    int advised;      // connections advised before the failure
    bool sourceRead;  // whether the failing connection got its source
    std::wstring logged;
  };
  // The first two cases fail at the same connection but at different steps: the refused advise
  // comes after the source was fetched, the unreadable command manager before. In the third, the
  // property yields a null object, which the install answers with E_INVALIDARG.
  const Case cases[] = {
      {"the user-input source refuses the advise",
       [](sim::host::Corvael& host) {
         host.App()
             .Events(HostEvents::kUserInput)
             .Point(DIID_UserInputEventsSink)
             ->FailNextAdvise(CONNECT_E_ADVISELIMIT);
       },
       CONNECT_E_ADVISELIMIT, 3, true, L"ERROR: Event sink CZELDUserInputEvents not installed (hr = 80040201)"},
      {"the command manager cannot be read",
       [](sim::host::Corvael& host) { host.App().FailNextCalls(sim::host::ids::kCommandManager, 1, E_ACCESSDENIED); },
       E_ACCESSDENIED, 3, false, L"ERROR: Event sink CZELDUserInputEvents not installed (hr = 80070005)"},
      {"the file-access events are no object",
       [](sim::host::Corvael& host) {
         host.App().SetProperty(sim::host::ids::kFileAccessEvents, Variant::Object(nullptr));
       },
       E_INVALIDARG, 1, false, L"ERROR: Event sink CZELDFileAccessEvents not installed (hr = 80070057)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::host::Corvael host;
    // The connections that no sink reaches: an unadvise there would take
    // the armed fault.
    for (int i = c.advised + 1; i < kConnections; ++i) {
      // Starts one past the failing connection, so with advised = 3 the points 4, 5 and 6 are
      // armed. The fault waits for the next unadvise and is still there at the end only if
      // Deactivate left these points alone.
      host.App().Events(kOrder[i]).Point(sim::host::EventInterfaceOf(kOrder[i]))->FailNextUnadvise(E_UNEXPECTED);
    }
    ASSERT_EQ(server_->Activate(host.Site(), VARIANT_TRUE), S_OK);
    // Armed after activation, whose About button reads the command manager.
    c.fault(host);
    for (int i = 0; i < kConnections; ++i) {
      // The constructor's counts belong to host_; this case needs those of its own host, taken
      // right before the install.
      sourceReferences_[i] = host.App().Events(kOrder[i]).RefCountForTesting();
    }

    // The log spans all cases, so only the lines after this count belong to the install under
    // test.
    const std::size_t logged = log_.Read().size();
    EXPECT_EQ(server_->InstallEventSinks(), c.expected);
    const std::vector<std::wstring> lines = log_.Read();
    EXPECT_EQ(std::vector<std::wstring>(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end()),
              std::vector<std::wstring>{c.logged})
        << "the failing sink is named once, and the later ones are not tried";
    for (int i = 0; i < kConnections; ++i) {
      SCOPED_TRACE(testing::Message() << "connection " << i);
      sim::host::ConnectionPoint& point = *host.App().Events(kOrder[i]).Point(sim::host::EventInterfaceOf(kOrder[i]));
      const HostEventConnection& connection = Connection(i);
      EXPECT_EQ(point.SinkCountForTesting(), i < c.advised ? 1u : 0u);
      // The failing connection keeps its sink even where its source could not be read, hence <=
      // here and the separate sourceRead condition below. In the second case connection 3 has a
      // sink, but no source and no advise.
      EXPECT_EQ(connection.sink != nullptr, i <= c.advised);
      EXPECT_EQ(static_cast<bool>(connection.source), i < c.advised || (i == c.advised && c.sourceRead));
      if (i == c.advised) {
        EXPECT_EQ(*connection.sinkCookie, kNotConnected);
      }
    }

    EXPECT_EQ(server_->Deactivate(), S_OK);
    for (int i = 0; i < kConnections; ++i) {
      SCOPED_TRACE(testing::Message() << "connection " << i);
      sim::host::ConnectionPoint& point = *host.App().Events(kOrder[i]).Point(sim::host::EventInterfaceOf(kOrder[i]));
      EXPECT_EQ(point.SinkCountForTesting(), 0u);
      EXPECT_EQ(host.App().Events(kOrder[i]).RefCountForTesting(), sourceReferences_[i]);
      EXPECT_EQ(Connection(i).sink, nullptr);
      if (i > c.advised) {
        // This call uses up the fault armed above. Another answer would mean that Deactivate had
        // already tried this point.
        EXPECT_EQ(point.Unadvise(1), E_UNEXPECTED) << "the fault is still armed";
      }
    }
    EXPECT_EQ(_Module.GetLockCount(), locks_) << "a sink is still alive";
  }
}

}  // namespace
