// The server's ProgID registered for the time of a test, so that the
// client id that marks bars, tabs and panels can be read, as it can once
// the add-in is registered; and the add-in server in a simulated host with
// it, as the command and user-interface tests use them.
#pragma once

#include <gtest/gtest.h>

#include <atlbase.h>
#include <windows.h>

#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/module/ZELDAddInServer.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "sim/host/corvael.h"
#include "sim/host/dialog_script.h"
#include "sim/host/message_box_script.h"
#include "zel/result.h"

namespace addintest {

class ClientIdRegistration {
 public:
  static constexpr wchar_t kProgIdKey[] = L"ZELDAddIn15.ZELDAddInServer.1";
  static constexpr wchar_t kClientId[] = L"{02CCE528-B046-49BA-96F9-F6CDCF5F9B07}";

  ClientIdRegistration() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"ZELDAddIn15.ZELDAddInServer.1\\CLSID", 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      return;
    }
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kClientId), sizeof kClientId);
    RegCloseKey(key);
  }
  ~ClientIdRegistration() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgIdKey);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, kProgIdKey);
  }
  ClientIdRegistration(const ClientIdRegistration&) = delete;
  ClientIdRegistration& operator=(const ClientIdRegistration&) = delete;
};

// A server created for each test, with scripted message boxes and dialogs
// and a PDM client on the test's thread; what the test activated goes again
// after it, the host's interface style included.
class HostedServerTest : public ::testing::Test {
 protected:
  HostedServerTest() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CComObject<CZELDAddInServer>* server = nullptr;
    CComObject<CZELDAddInServer>::CreateInstance(&server);
    m_server = server;
  }
  ~HostedServerTest() override {
    if (CAddInCore::m_pInstance != nullptr && CAddInCore::m_pInstance->GetServer() != nullptr) {
      IGNORE_RESULT(m_server->Deactivate());
    }
    theKestranaApp.ReleaseCallback();
    m_server.Release();
    CAddInCore::DeleteInstance();
    theHostAppHelper.ResetInterfaceStyleForTesting();
    CoUninitialize();
  }

  // The server active in a host of the version and interface style.
  void Activate(bool ribbon = true, LONG majorVersion = 15) {
    m_host.App().SetRibbonInterface(ribbon);
    m_host.App().SetVersion(majorVersion, 0);
    theHostAppHelper.ResetInterfaceStyleForTesting();
    ASSERT_EQ(m_server->Activate(m_host.Site(), VARIANT_TRUE), S_OK);
  }

  ClientIdRegistration m_registration;
  sim::host::Corvael m_host;
  sim::host::MessageBoxScript m_boxes;
  sim::host::DialogScript m_dialogs;
  CComPtr<CComObject<CZELDAddInServer>> m_server;
  pdmtest::FakeCallback m_pdm;
};

}  // namespace addintest
