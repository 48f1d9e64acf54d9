// The add-in as an installer leaves it on Windows: regsvr32 has registered
// the DLL (the fixture that CTest runs around this program), and Corvael
// creates the server by its class through the real COM runtime, which finds
// the DLL in the registry. The members answer as on the loading path on
// Linux (examples/loading.expected). The type library that widl compiled is
// read back from the DLL's resources. Windows only: the Linux build has no
// regsvr32 and no binary type library.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "ZELDAddInInterfaces.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "sim/host/ref.h"

namespace {

using sim::host::Ref;
using sim::host::Variant;

constexpr wchar_t kModuleName[] = L"ZELDAddIn_Crv15_x64.DLL";

std::wstring FullPath(const wchar_t* path) {
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
  return std::wstring(full, length < MAX_PATH ? length : 0);
}

// What a member answered: Windows's type-library dispatch (ITypeInfo::Invoke)
// reports a failing member as DISP_E_EXCEPTION with the member's HRESULT in
// the EXCEPINFO.
HRESULT MemberAnswer(IDispatch* server, DISPID id, std::initializer_list<Variant> arguments) {
  std::vector<VARIANTARG> reversed(arguments.begin(), arguments.end());
  std::reverse(reversed.begin(), reversed.end());
  DISPPARAMS parameters = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  EXCEPINFO exception = {};
  const HRESULT hr =
      server->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, &exception, nullptr);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return hr == DISP_E_EXCEPTION ? exception.scode : hr;
}

class InstalledAddInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    sim::host::InstallMessageBoxScript(boxes_);
  }
  void TearDown() override {
    sim::host::RemoveMessageBoxScript();
    CoUninitialize();
  }

  sim::host::Corvael host_;
  sim::host::MessageBoxScript boxes_;
};

TEST_F(InstalledAddInTest, CoCreateInstanceByClassThenTheLoadingPathAnswersAsOnLinux) {
  Ref<IDispatch> server;
  ASSERT_EQ(
      CoCreateInstance(CLSID_ZELDAddInServer, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDispatch), server.put_void()),
      S_OK);
  const HMODULE module = GetModuleHandleW(kModuleName);
  ASSERT_NE(module, nullptr) << "COM loaded the DLL that the registry names";

  EXPECT_EQ(MemberAnswer(server.get(), sim::host::ids::kActivate, {Variant::Object(host_.Site()), Variant::Bool(true)}),
            S_OK);
  // No Kestrana client runs: the command finds no PDM connection.
  EXPECT_EQ(MemberAnswer(server.get(), sim::host::ids::kExecuteCommand, {Variant::Int(4)}), E_NOINTERFACE);
  EXPECT_EQ(MemberAnswer(server.get(), sim::host::ids::kDeactivate, {}), S_OK);
  EXPECT_EQ(server.detach()->Release(), 0u);

  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  const auto canUnloadNow =
      reinterpret_cast<CanUnloadNow>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
  ASSERT_NE(canUnloadNow, nullptr);
  EXPECT_EQ(canUnloadNow(), S_OK);
  EXPECT_TRUE(boxes_.Shown().empty());

  CoFreeUnusedLibrariesEx(0, 0);
  EXPECT_EQ(GetModuleHandleW(kModuleName), nullptr) << "COM unloaded the DLL once it allowed it";
}

TEST(TypeLibraryTest, TheEmbeddedLibraryDescribesTheServerInterface) {
  ITypeLib* library = nullptr;
  ASSERT_EQ(LoadTypeLib(FullPath(ZELD_ADDIN_PATH).c_str(), &library), S_OK);
  const Ref<ITypeLib> libraryRef = Ref<ITypeLib>::Adopt(library);

  TLIBATTR* libraryAttributes = nullptr;
  ASSERT_EQ(library->GetLibAttr(&libraryAttributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(libraryAttributes->guid, LIBID_ZELDAddInLib));
  EXPECT_EQ(libraryAttributes->lcid, static_cast<LCID>(0x409));
  library->ReleaseTLibAttr(libraryAttributes);

  ITypeInfo* dispatchInfo = nullptr;
  ASSERT_EQ(library->GetTypeInfoOfGuid(IID_IZELDAddInServer, &dispatchInfo), S_OK);
  const Ref<ITypeInfo> dispatchRef = Ref<ITypeInfo>::Adopt(dispatchInfo);
  BSTR name = nullptr;
  ASSERT_EQ(dispatchInfo->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::wstring(name), L"IZELDAddInServer");
  SysFreeString(name);

  // A dual interface: its vtable half lists the four members of its own.
  HREFTYPE vtableType = 0;
  ASSERT_EQ(dispatchInfo->GetRefTypeOfImplType(-1, &vtableType), S_OK);
  ITypeInfo* info = nullptr;
  ASSERT_EQ(dispatchInfo->GetRefTypeInfo(vtableType, &info), S_OK);
  const Ref<ITypeInfo> infoRef = Ref<ITypeInfo>::Adopt(info);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_INTERFACE);
  EXPECT_TRUE((attributes->wTypeFlags & TYPEFLAG_FDUAL) != 0);
  const WORD functions = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);

  struct Member {
    const wchar_t* name;
    MEMBERID id;
    INVOKEKIND kind;
  } const expected[] = {{L"Activate", sim::host::ids::kActivate, INVOKE_FUNC},
                        {L"Deactivate", sim::host::ids::kDeactivate, INVOKE_FUNC},
                        {L"ExecuteCommand", sim::host::ids::kExecuteCommand, INVOKE_FUNC},
                        {L"Automation", sim::host::ids::kAutomation, INVOKE_PROPERTYGET}};
  ASSERT_EQ(functions, std::size(expected));
  for (UINT index = 0; index < functions; ++index) {
    FUNCDESC* function = nullptr;
    ASSERT_EQ(info->GetFuncDesc(index, &function), S_OK);
    BSTR memberName = nullptr;
    UINT names = 0;
    EXPECT_EQ(info->GetNames(function->memid, &memberName, 1, &names), S_OK);
    EXPECT_EQ(std::wstring(memberName), expected[index].name);
    EXPECT_EQ(function->memid, expected[index].id) << expected[index].name;
    EXPECT_EQ(function->invkind, expected[index].kind) << expected[index].name;
    SysFreeString(memberName);
    info->ReleaseFuncDesc(function);
  }
}

}  // namespace
