// Registered type libraries on the Linux stand-in: LoadRegTypeLib finds a
// library by id and version, and its type information describes the
// dispatch interfaces as a compiled library does (pointer parameters as
// VT_PTR to their type).

#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

#include "zel/guid.h"
#include "zel/result.h"
#include "zelwin/type_library.h"

namespace {

constexpr GUID kLibrary = zel::GuidFromString("6A1D5E80-3C2B-4E1F-9D8A-7B6C5D4E3F20");
constexpr IID kDocumentEvents = zel::GuidFromString("6A1D5E81-3C2B-4E1F-9D8A-7B6C5D4E3F20");
constexpr IID kOtherEvents = zel::GuidFromString("6A1D5E82-3C2B-4E1F-9D8A-7B6C5D4E3F20");

const zelwin::ParameterDescription kSaveParameters[] = {
    {VT_DISPATCH, PARAMFLAG_FIN, L"Document"},
    {VT_I4, PARAMFLAG_FIN, L"Timing"},
    {VT_BYREF | VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOUT, L"HandlingCode"},
};
const zelwin::FunctionDescription kDocumentFunctions[] = {
    {0x100, L"OnClose", nullptr, 0},
    {0x101, L"OnSave", kSaveParameters, std::size(kSaveParameters)},
};
const zelwin::DispatchDescription kTypes[] = {
    {&kDocumentEvents, L"DocumentEvents", kDocumentFunctions, std::size(kDocumentFunctions)},
    {&kOtherEvents, L"OtherEvents", nullptr, 0},
};
const zelwin::LibraryDescription kDescription = {&kLibrary, 2, 3, L"TestLibrary", kTypes, std::size(kTypes)};

std::wstring Take(BSTR text) {
  std::wstring copy(text != nullptr ? text : L"");
  SysFreeString(text);
  return copy;
}

class RegisteredTypeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(zelwin::RegisterTypeLibrary(kDescription), S_OK); }
  void TearDown() override {
    IGNORE_RESULT(zelwin::UnregisterTypeLibrary(kLibrary, 2, 3));
    if (library_ != nullptr) {
      EXPECT_EQ(library_->Release(), 0u);
    }
  }

  ITypeInfo* DocumentEventsInfo() {
    EXPECT_EQ(LoadRegTypeLib(kLibrary, 2, 0, 0, &library_), S_OK);
    ITypeInfo* info = nullptr;
    if (library_ != nullptr) {
      EXPECT_EQ(library_->GetTypeInfoOfGuid(kDocumentEvents, &info), S_OK);
    }
    return info;
  }

  ITypeLib* library_ = nullptr;
};

TEST_F(RegisteredTypeLibraryTest, LoadsTheHighestMinorVersionOfTheMajorVersionAskedFor) {
  const zelwin::LibraryDescription newer = {&kLibrary, 2, 5, L"Newer", nullptr, 0};
  ASSERT_EQ(zelwin::RegisterTypeLibrary(newer), S_OK);
  const struct {
    WORD major, minor;
    HRESULT expected;
    WORD loadedMinor;
  } cases[] = {
      {2, 0, S_OK, 5},
      {2, 5, S_OK, 5},
      {2, 6, TYPE_E_LIBNOTREGISTERED, 0},
      {1, 0, TYPE_E_LIBNOTREGISTERED, 0},
      {3, 0, TYPE_E_LIBNOTREGISTERED, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
    ITypeLib* loaded = reinterpret_cast<ITypeLib*>(&loaded);
    EXPECT_EQ(LoadRegTypeLib(kLibrary, c.major, c.minor, 0, &loaded), c.expected);
    if (FAILED(c.expected)) {
      EXPECT_EQ(loaded, nullptr);
      continue;
    }
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(loaded->GetLibAttr(&attributes), S_OK);
    EXPECT_TRUE(IsEqualGUID(attributes->guid, kLibrary));
    EXPECT_EQ(attributes->wMajorVerNum, 2);
    EXPECT_EQ(attributes->wMinorVerNum, c.loadedMinor);
    EXPECT_EQ(attributes->syskind, SYS_WIN64);
    loaded->ReleaseTLibAttr(attributes);
    EXPECT_EQ(loaded->Release(), 0u);
  }
  EXPECT_EQ(zelwin::UnregisterTypeLibrary(kLibrary, 2, 5), S_OK);
  EXPECT_EQ(zelwin::UnregisterTypeLibrary(kLibrary, 2, 5), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(LoadRegTypeLib(kLibrary, 2, 4, 0, &library_), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(LoadRegTypeLib(kLibrary, 2, 0, 0, nullptr), E_INVALIDARG);
}

TEST_F(RegisteredTypeLibraryTest, ListsItsDispatchInterfacesByIndexAndByGuid) {
  ASSERT_EQ(LoadRegTypeLib(kLibrary, 2, 3, 0, &library_), S_OK);
  ASSERT_EQ(library_->GetTypeInfoCount(), 2u);
  BSTR name = nullptr;
  EXPECT_EQ(library_->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), L"TestLibrary");
  EXPECT_EQ(library_->GetDocumentation(1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), L"OtherEvents");
  TYPEKIND kind = TKIND_MAX;
  EXPECT_EQ(library_->GetTypeInfoType(0, &kind), S_OK);
  EXPECT_EQ(kind, TKIND_DISPATCH);

  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&info);
  EXPECT_EQ(library_->GetTypeInfo(2, &info), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(info, nullptr);
  info = reinterpret_cast<ITypeInfo*>(&info);
  EXPECT_EQ(library_->GetTypeInfoOfGuid(kLibrary, &info), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(info, nullptr);

  ASSERT_EQ(library_->GetTypeInfoOfGuid(kOtherEvents, &info), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, kOtherEvents));
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attributes->cFuncs, 0);
  info->ReleaseTypeAttr(attributes);
  ITypeLib* containing = nullptr;
  UINT index = 9;
  ASSERT_EQ(info->GetContainingTypeLib(&containing, &index), S_OK);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(containing->GetTypeInfoCount(), 2u);
  EXPECT_EQ(containing->Release(), 0u);
  EXPECT_EQ(info->Release(), 0u);
}

TEST_F(RegisteredTypeLibraryTest, DescribesFunctionsWithPointerParametersAsVtPtr) {
  ITypeInfo* info = DocumentEventsInfo();
  ASSERT_NE(info, nullptr);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  ASSERT_EQ(attributes->cFuncs, 2);
  info->ReleaseTypeAttr(attributes);

  FUNCDESC* save = nullptr;
  ASSERT_EQ(info->GetFuncDesc(1, &save), S_OK);
  EXPECT_EQ(save->memid, 0x101);
  EXPECT_EQ(save->funckind, FUNC_DISPATCH);
  EXPECT_EQ(save->invkind, INVOKE_FUNC);
  EXPECT_EQ(save->elemdescFunc.tdesc.vt, VT_VOID);
  ASSERT_EQ(save->cParams, 3);
  EXPECT_EQ(save->lprgelemdescParam[0].tdesc.vt, VT_DISPATCH);
  EXPECT_EQ(save->lprgelemdescParam[1].tdesc.vt, VT_I4);
  EXPECT_EQ(save->lprgelemdescParam[2].tdesc.vt, VT_PTR);
  EXPECT_EQ(save->lprgelemdescParam[2].tdesc.lptdesc->vt, VT_I4);
  EXPECT_EQ(save->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT);
  info->ReleaseFuncDesc(save);

  FUNCDESC* close = nullptr;
  ASSERT_EQ(info->GetFuncDesc(0, &close), S_OK);
  EXPECT_EQ(close->cParams, 0);
  EXPECT_EQ(close->lprgelemdescParam, nullptr);
  info->ReleaseFuncDesc(close);
  FUNCDESC* none = reinterpret_cast<FUNCDESC*>(&none);
  EXPECT_EQ(info->GetFuncDesc(2, &none), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(info->Release(), 0u);
}

TEST_F(RegisteredTypeLibraryTest, NamesFunctionsAndTheirParameters) {
  ITypeInfo* info = DocumentEventsInfo();
  ASSERT_NE(info, nullptr);
  BSTR names[4] = {};
  UINT count = 0;
  ASSERT_EQ(info->GetNames(0x101, names, 4, &count), S_OK);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(Take(names[0]), L"OnSave");
  EXPECT_EQ(Take(names[1]), L"Document");
  EXPECT_EQ(Take(names[2]), L"Timing");
  EXPECT_EQ(Take(names[3]), L"HandlingCode");
  ASSERT_EQ(info->GetNames(0x101, names, 1, &count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Take(names[0]), L"OnSave");
  EXPECT_EQ(info->GetNames(0x999, names, 4, &count), TYPE_E_ELEMENTNOTFOUND);

  LPOLESTR wanted[] = {const_cast<LPOLESTR>(L"onsave")};
  MEMBERID id = 0;
  EXPECT_EQ(info->GetIDsOfNames(wanted, 1, &id), S_OK);
  EXPECT_EQ(id, 0x101);
  BSTR name = nullptr;
  EXPECT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Take(name), L"DocumentEvents");
  EXPECT_EQ(info->Release(), 0u);
}

TEST_F(RegisteredTypeLibraryTest, ALoadedLibraryOutlivesItsRegistration) {
  ITypeInfo* info = DocumentEventsInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(zelwin::UnregisterTypeLibrary(kLibrary, 2, 3), S_OK);
  FUNCDESC* save = nullptr;
  ASSERT_EQ(info->GetFuncDesc(1, &save), S_OK);
  EXPECT_EQ(save->cParams, 3);
  info->ReleaseFuncDesc(save);
  EXPECT_EQ(info->Release(), 0u);
}

TEST_F(RegisteredTypeLibraryTest, RefusesADescriptionWithoutItsLists) {
  const zelwin::LibraryDescription noId = {nullptr, 1, 0, L"x", nullptr, 0};
  const zelwin::LibraryDescription noTypes = {&kLibrary, 1, 0, L"x", nullptr, 1};
  const zelwin::FunctionDescription noParameters[] = {{1, L"f", nullptr, 2}};
  const zelwin::DispatchDescription withBadFunction[] = {{&kDocumentEvents, L"t", noParameters, 1}};
  const zelwin::LibraryDescription badFunction = {&kLibrary, 1, 0, L"x", withBadFunction, 1};
  for (const auto* description : {&noId, &noTypes, &badFunction}) {
    EXPECT_EQ(zelwin::RegisterTypeLibrary(*description), E_INVALIDARG);
  }
  ITypeLib* loaded = nullptr;
  EXPECT_EQ(LoadRegTypeLib(kLibrary, 1, 0, 0, &loaded), TYPE_E_LIBNOTREGISTERED);
}

}  // namespace
