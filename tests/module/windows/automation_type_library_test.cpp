// The automation interfaces as widl compiled them into the type library that
// the DLL embeds: each member at its dispid and slot, the members that only
// the Kestrana client calls hidden, and the coclasses with their default
// interfaces. Windows only: the Linux build answers IDispatch from tables and
// has no binary type library to read.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZELDAddInInterfaces.h"
#include "sim/host/ref.h"

namespace {

using sim::host::Ref;

std::wstring FullPath(const wchar_t* path) {
  wchar_t full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
  return std::wstring(full, length < MAX_PATH ? length : 0);
}

struct Member {
  const wchar_t* name;
  MEMBERID id;
  INVOKEKIND kind;
  bool hidden;
};

class AutomationTypeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ITypeLib* library = nullptr;
    ASSERT_EQ(LoadTypeLib(FullPath(ZELD_ADDIN_PATH).c_str(), &library), S_OK);
    library_ = Ref<ITypeLib>::Adopt(library);
  }

  // The vtable half of a dual interface, whose functions are the interface's
  // own members in slot order.
  void ExpectMembers(REFIID iid, const std::vector<Member>& expected) {
    ITypeInfo* dispatchInfo = nullptr;
    ASSERT_EQ(library_->GetTypeInfoOfGuid(iid, &dispatchInfo), S_OK);
    const Ref<ITypeInfo> dispatchRef = Ref<ITypeInfo>::Adopt(dispatchInfo);
    HREFTYPE vtableType = 0;
    ASSERT_EQ(dispatchInfo->GetRefTypeOfImplType(-1, &vtableType), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(dispatchInfo->GetRefTypeInfo(vtableType, &info), S_OK);
    const Ref<ITypeInfo> infoRef = Ref<ITypeInfo>::Adopt(info);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    const WORD functions = attributes->cFuncs;
    EXPECT_TRUE((attributes->wTypeFlags & TYPEFLAG_FDUAL) != 0);
    EXPECT_FALSE((attributes->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE) != 0);
    info->ReleaseTypeAttr(attributes);

    ASSERT_EQ(functions, expected.size());
    for (UINT index = 0; index < functions; ++index) {
      const Member& member = expected[index];
      FUNCDESC* function = nullptr;
      ASSERT_EQ(info->GetFuncDesc(index, &function), S_OK);
      BSTR name = nullptr;
      UINT names = 0;
      EXPECT_EQ(info->GetNames(function->memid, &name, 1, &names), S_OK);
      EXPECT_EQ(std::wstring(name), member.name);
      EXPECT_EQ(function->memid, member.id) << member.name;
      EXPECT_EQ(function->invkind, member.kind) << member.name;
      // Slots after IUnknown's three and IDispatch's four.
      EXPECT_EQ(function->oVft, static_cast<SHORT>((7 + index) * sizeof(void*))) << member.name;
      EXPECT_EQ((function->wFuncFlags & FUNCFLAG_FHIDDEN) != 0, member.hidden) << member.name;
      SysFreeString(name);
      info->ReleaseFuncDesc(function);
    }
  }

  // The coclass's one interface, which is its default.
  void ExpectCoclass(REFCLSID clsid, REFIID defaultInterface) {
    ITypeInfo* info = nullptr;
    ASSERT_EQ(library_->GetTypeInfoOfGuid(clsid, &info), S_OK);
    const Ref<ITypeInfo> infoRef = Ref<ITypeInfo>::Adopt(info);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_TRUE((attributes->wTypeFlags & TYPEFLAG_FCANCREATE) != 0);
    EXPECT_FALSE((attributes->wTypeFlags & TYPEFLAG_FHIDDEN) != 0);
    EXPECT_EQ(attributes->cImplTypes, 1);
    info->ReleaseTypeAttr(attributes);
    INT flags = 0;
    ASSERT_EQ(info->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_TRUE((flags & IMPLTYPEFLAG_FDEFAULT) != 0);
    HREFTYPE type = 0;
    ASSERT_EQ(info->GetRefTypeOfImplType(0, &type), S_OK);
    ITypeInfo* implemented = nullptr;
    ASSERT_EQ(info->GetRefTypeInfo(type, &implemented), S_OK);
    const Ref<ITypeInfo> implementedRef = Ref<ITypeInfo>::Adopt(implemented);
    TYPEATTR* implementedAttributes = nullptr;
    ASSERT_EQ(implemented->GetTypeAttr(&implementedAttributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(implementedAttributes->guid, defaultInterface));
    implemented->ReleaseTypeAttr(implementedAttributes);
  }

  Ref<ITypeLib> library_;
};

TEST_F(AutomationTypeLibraryTest, LibraryCarriesItsHelpString) {
  BSTR help = nullptr;
  ASSERT_EQ(library_->GetDocumentation(-1, nullptr, &help, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::wstring(help), L"ZELDAddIn 15.0 Type Library");
  SysFreeString(help);
}

TEST_F(AutomationTypeLibraryTest, AutomationInterfaceHidesTheClientsOwnMembers) {
  ExpectMembers(IID_IZELDAutomation, {
                                         {L"Initialize", 1, INVOKE_FUNC, true},
                                         {L"SetQRTCallback", 2, INVOKE_FUNC, true},
                                         {L"SetOpenDocFromQRT", 3, INVOKE_FUNC, true},
                                         {L"SetInsertVaripieceMode", 4, INVOKE_FUNC, true},
                                         {L"SetNonEditMode", 5, INVOKE_FUNC, true},
                                         {L"PlaceComponentUsingJoinpins", 6, INVOKE_FUNC, true},
                                         {L"Kestrana", 7, INVOKE_PROPERTYGET, false},
                                         {L"UpdateProperties", 8, INVOKE_FUNC, false},
                                         {L"SendProperties", 9, INVOKE_FUNC, false},
                                         {L"SyncStructure", 10, INVOKE_FUNC, false},
                                         {L"SyncLocks", 11, INVOKE_FUNC, false},
                                         {L"SendBOM", 12, INVOKE_FUNC, false},
                                         {L"ExportBOM", 13, INVOKE_FUNC, false},
                                         {L"TransferComponents", 14, INVOKE_FUNC, false},
                                         {L"SelectLOD", 15, INVOKE_FUNC, true},
                                         {L"SwitchToKestrana", 16, INVOKE_FUNC, false},
                                         {L"SetUpdatePropertiesMode", 17, INVOKE_FUNC, true},
                                         {L"ExecuteCommand", 18, INVOKE_FUNC, true},
                                         {L"SetLogLevel", 19, INVOKE_FUNC, false},
                                         {L"SetKSTFileResolution", 20, INVOKE_FUNC, true},
                                     });
  ExpectCoclass(CLSID_ZELDAutomation, IID_IZELDAutomation);
}

TEST_F(AutomationTypeLibraryTest, KestranaInterfaceShowsEveryMember) {
  ExpectMembers(IID_IZELDKestrana, {
                                       {L"Prepare", 1, INVOKE_FUNC, false},
                                       {L"Call", 2, INVOKE_FUNC, false},
                                       {L"GetZELKEY", 3, INVOKE_FUNC, false},
                                       {L"CallEx", 4, INVOKE_FUNC, false},
                                       {L"PrepareEx", 5, INVOKE_FUNC, false},
                                   });
  ExpectCoclass(CLSID_ZELDKestrana, IID_IZELDKestrana);
}

}  // namespace
