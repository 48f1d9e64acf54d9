// The add-in server against the simulated Corvael: activation records the
// host, commands run by number, deactivation undoes everything in order.
#include <gtest/gtest.h>

#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/module/ZELDAddInServer.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "ui/base/CmdBase.h"

namespace {

using sim::host::Corvael;

// A command that answers a chosen result and records its own deletion.
class FakeCommand : public CCmdBase {
 public:
  // The deletion list is held by reference and written from the destructor, so the test's vector
  // must outlive the command wherever the command is deleted, in a slot's reset or in Deactivate.
  FakeCommand(int id, HRESULT answer, std::vector<int>& deleted) : m_id(id), m_answer(answer), m_deleted(deleted) {}
  ~FakeCommand() override { m_deleted.push_back(m_id); }
  HRESULT Execute() override {
    ++m_runs;
    return m_answer;
  }
  int m_runs = 0;

 private:
  int m_id;
  HRESULT m_answer;
  std::vector<int>& m_deleted;
};

// Each test gets its own server and simulated host. The server is not activated here, because some
// tests need the state before activation or a failing one.
class AddInServerTest : public ::testing::Test {
 protected:
  AddInServerTest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // CreateInstance hands back an object whose reference count is still zero. The assignment to
    // m_server takes the first reference, and without it nothing would own the server.
    CComObject<CZELDAddInServer>* server = nullptr;
    CComObject<CZELDAddInServer>::CreateInstance(&server);
    m_server = server;
  }
  ~AddInServerTest() override {
    // Released by hand because members are destroyed only after this body has run, which would let
    // the server go after CoUninitialize.
    m_server.Release();
    // Covers a test that stops at a failed assertion before its Deactivate, so that the core does
    // not outlive the fixture.
    CAddInCore::DeleteInstance();
    CoUninitialize();
  }

  CComPtr<CComObject<CZELDAddInServer>> m_server;
  Corvael m_host;
};

TEST_F(AddInServerTest, ActivateWithoutSiteCreatesNothing) {
  // A missing site must be refused before the core object is made, hence the look at the instance
  // pointer itself.
  EXPECT_EQ(m_server->Activate(nullptr, VARIANT_TRUE), E_INVALIDARG);
  EXPECT_EQ(CAddInCore::m_pInstance, nullptr);
}

TEST_F(AddInServerTest, ActivateRecordsTheHostInCoreAndHelper) {
  // Set before activation, because the helper takes the version over while activating: 16 must
  // arrive as the major and 2 as the minor number.
  m_host.App().SetVersion(16, 2);
  ASSERT_EQ(m_server->Activate(m_host.Site(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(CAddInCore::GetInstance()->GetServer(), m_server.p);
  EXPECT_EQ(CAddInCore::GetInstance()->GetApplication(), static_cast<IDispatch*>(&m_host.App()));
  EXPECT_EQ(theHostAppHelper.GetMainWindow(), m_host.App().MainWindow());
  EXPECT_EQ(theHostAppHelper.m_nMajorVersion, 16);
  EXPECT_EQ(theHostAppHelper.m_nMinorVersion, 2);
  EXPECT_EQ(m_server->Deactivate(), S_OK);
}

TEST_F(AddInServerTest, ActivateReturnsTheFailureOfTheApplicationRead) {
  // The failure is permanent rather than for one call, so activation cannot get past it by asking
  // again. The same HRESULT must come back, with no core object left over.
  m_host.SiteObject().FailAlways(0x3001401, E_ACCESSDENIED);
  EXPECT_EQ(m_server->Activate(m_host.Site(), VARIANT_TRUE), E_ACCESSDENIED);
  EXPECT_EQ(CAddInCore::m_pInstance, nullptr);
}

TEST_F(AddInServerTest, AboutRunsItsCommandObjectOrAnswersNotImplemented) {
  std::vector<int> deleted;
  ASSERT_EQ(m_server->Activate(m_host.Site(), VARIANT_TRUE), S_OK);
  EXPECT_NE(m_server->CommandSlot(1), nullptr) << "activation makes About";
  // Emptying the slot that activation filled shows that the number alone is not enough: without a
  // command object the call answers E_NOTIMPL.
  m_server->CommandSlot(1).reset();
  EXPECT_EQ(m_server->ExecuteCommand(1), E_NOTIMPL) << "an empty slot ran nothing";
  // S_FALSE is a success code other than S_OK, so seeing it again proves that the command's own
  // answer was passed on. The slot owns the object after reset, and the pointer may be used only
  // until Deactivate deletes it.
  auto* about = new FakeCommand(1, S_FALSE, deleted);
  m_server->CommandSlot(1).reset(about);
  EXPECT_EQ(m_server->ExecuteCommand(1), S_FALSE);
  EXPECT_EQ(about->m_runs, 1);
  EXPECT_EQ(m_server->Deactivate(), S_OK);
  // Comparing the whole list also catches a second deletion, which would give {1, 1}.
  EXPECT_EQ(deleted, std::vector<int>{1});
}

TEST_F(AddInServerTest, DeactivateDeletesCommandsInDeclarationOrderAndTheCore) {
  std::vector<int> deleted;
  ASSERT_EQ(m_server->Activate(m_host.Site(), VARIANT_TRUE), S_OK);
  for (int id = 0; id < CZELDAddInServer::kCommandCount; ++id) {
    // Replaces whatever activation put in the slot. Every slot now holds a recording command, so
    // the list will show the full order.
    m_server->CommandSlot(id).reset(new FakeCommand(id, S_OK, deleted));
  }
  EXPECT_EQ(m_server->Deactivate(), S_OK);
  // The order does not follow the command numbers: 23 goes between 5 and 6, 24 between 6 and 7,
  // and 22 and 21 before 8. Deleting by ascending number would already differ at the seventh
  // entry, 6 instead of 23.
  const std::vector<int> declarationOrder = {0,  1,  2,  3,  4,  5,  23, 6,  24, 7,  22, 21, 8, 9,
                                             10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 26};
  EXPECT_EQ(deleted, declarationOrder);
  EXPECT_EQ(CAddInCore::m_pInstance, nullptr);
  for (int id = 0; id < CZELDAddInServer::kCommandCount; ++id) EXPECT_EQ(m_server->CommandSlot(id), nullptr);
}

TEST_F(AddInServerTest, DeactivateUnadvisesEachConnectedSinkOnceAndLeavesTheOthers) {
  ASSERT_EQ(m_server->Activate(m_host.Site(), VARIANT_TRUE), S_OK);
  sim::host::EventSource& events = m_host.App().Events(sim::host::HostEvents::kApplication);
  auto sink = sim::host::Make<sim::host::DispatchObject>();
  // Read before Advise, so the comparison at the end also covers the reference that the connection
  // point takes on the sink.
  const ULONG sinkRefs = sink->RefCountForTesting();
  DWORD cookie = 0;
  ASSERT_EQ(events.Point(sim::host::ids::kApplicationEventsInterface)->Advise(sink.get(), &cookie), S_OK);
  // Read before the connection record gets the source, so the reference held by the record must be
  // gone again for the counts to match.
  const ULONG sourceRefs = events.RefCountForTesting();

  HostEventConnection& connection = m_server->EventConnection(0);
  connection.source = static_cast<IDispatch*>(static_cast<sim::host::DispatchObject*>(&events));
  connection.sink = sink.get();
  // The record keeps the address of the local cookie, not its value, so the variable must live
  // until Deactivate has run.
  connection.sinkCookie = &cookie;
  connection.eventInterface = sim::host::ids::kApplicationEventsInterface;

  EXPECT_EQ(m_server->Deactivate(), S_OK);
  EXPECT_EQ(events.Point(sim::host::ids::kApplicationEventsInterface)->SinkCountForTesting(), 0u);
  // Deactivate writes through the stored address: the value that Advise gave is replaced, so the
  // old cookie cannot be used a second time.
  EXPECT_EQ(cookie, 0xFEFEFEFEu);
  EXPECT_EQ(sink->RefCountForTesting(), sinkRefs);
  EXPECT_EQ(events.RefCountForTesting(), sourceRefs);
  EXPECT_EQ(m_server->EventConnection(0).sink, nullptr);
  EXPECT_FALSE(m_server->EventConnection(0).source);
}

TEST_F(AddInServerTest, ClientIdIsTheRegisteredClassInBraces) {
  constexpr wchar_t kProgIdKey[] = L"ZELDAddIn15.ZELDAddInServer.1";
  CComVariant id;
  EXPECT_EQ(m_server->GetClientId(&id), CO_E_CLASSSTRING) << "not registered";
  // The failed lookup must leave the caller's variant empty, not half filled.
  EXPECT_EQ(id.vt, VT_EMPTY);

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ZELDAddIn15.ZELDAddInServer.1\\CLSID", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t clsid[] = L"{02CCE528-B046-49BA-96F9-F6CDCF5F9B07}";
  // The size is in bytes and includes the terminating null, as REG_SZ expects: 38 characters plus
  // the null make 39 wide characters, or 78 bytes.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), sizeof clsid);
  RegCloseKey(key);

  EXPECT_EQ(m_server->GetClientId(&id), S_OK);
  ASSERT_EQ(id.vt, VT_BSTR);
  EXPECT_STREQ(id.bstrVal, clsid);
  // The class must be unregistered again, because the first expectation of this test relies on the
  // missing key.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey);
  RegDeleteKeyW(HKEY_CLASSES_ROOT, kProgIdKey);
}

}  // namespace
