// IDispatchImpl of the Linux build answering from a dispatch table: member
// lookup by name and dispid, argument conversion, the DISP_E_* answers with
// the index of the bad argument, [out, retval] results, and the type
// library keys that the module registers from the same table.
#include <atlbase.h>
#include <atlcom.h>
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../atl_test_support.h"
#include "zel/guid.h"

// The interface that the cases' table describes.
struct ITestAutomation;
ZEL_DECLARE_UUID(ITestAutomation, "7D3C1F21-9B8A-4E6D-A5C4-1B2A39485766")
struct ITestAutomation : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Sum(LONG a, LONG b, LONG* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Describe(BSTR text, VARIANT_BOOL flag, double number, BSTR* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Value(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Target(IDispatch** target) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Target(IDispatch* target) = 0;
  virtual HRESULT STDMETHODCALLTYPE Exchange(VARIANT value, VARIANT* inout, IUnknown* object) = 0;
  virtual HRESULT STDMETHODCALLTYPE Increment(LONG* counter) = 0;
  virtual HRESULT STDMETHODCALLTYPE Fail() = 0;
  virtual HRESULT STDMETHODCALLTYPE Throw() = 0;
};

namespace {

constexpr GUID kLibid = zel::GuidFromString("7D3C1F20-9B8A-4E6D-A5C4-1B2A39485766");
constexpr IID kIidTestAutomation = zel::GuidFromString("7D3C1F21-9B8A-4E6D-A5C4-1B2A39485766");
constexpr IID kIidNotDescribed = zel::GuidFromString("7D3C1F22-9B8A-4E6D-A5C4-1B2A39485766");

enum : DISPID {
  kSum = 1,
  kDescribe,
  kValue,
  kTarget,
  kExchange,
  kIncrement,
  kFail,
  kThrow,
};

using zel::In;
using zel::Out;
using zel::RetVal;

const zel::DispatchMember kMembers[] = {
    {kSum, DISPATCH_METHOD, L"Sum", zel::DispatchThunk<&ITestAutomation::Sum, void(In<LONG>, In<LONG>, RetVal<LONG*>)>},
    {kDescribe, DISPATCH_METHOD, L"Describe",
     zel::DispatchThunk<&ITestAutomation::Describe, void(In<BSTR>, In<VARIANT_BOOL>, In<double>, RetVal<BSTR*>)>},
    {kValue, DISPATCH_PROPERTYGET, L"Value", zel::DispatchThunk<&ITestAutomation::get_Value, void(RetVal<LONG*>)>},
    {kValue, DISPATCH_PROPERTYPUT, L"Value", zel::DispatchThunk<&ITestAutomation::put_Value, void(In<LONG>)>},
    {kTarget, DISPATCH_PROPERTYGET, L"Target",
     zel::DispatchThunk<&ITestAutomation::get_Target, void(RetVal<IDispatch**>)>},
    {kTarget, DISPATCH_PROPERTYPUT, L"Target", zel::DispatchThunk<&ITestAutomation::put_Target, void(In<IDispatch*>)>},
    {kExchange, DISPATCH_METHOD, L"Exchange",
     zel::DispatchThunk<&ITestAutomation::Exchange, void(In<VARIANT>, In<VARIANT*>, In<IUnknown*>)>},
    {kIncrement, DISPATCH_METHOD, L"Increment", zel::DispatchThunk<&ITestAutomation::Increment, void(Out<LONG*>)>},
    {kFail, DISPATCH_METHOD, L"Fail", zel::DispatchThunk<&ITestAutomation::Fail, void()>},
    {kThrow, DISPATCH_METHOD, L"Throw", zel::DispatchThunk<&ITestAutomation::Throw, void()>},
};
const zel::DispatchInterface kInterfaces[] = {
    {&kIidTestAutomation, L"ITestAutomation", L"Test automation", kMembers, std::size(kMembers)},
};
const zel::TypeLibraryDescription kLibrary = {
    &kLibid, 2, 1, L"TestLib", L"Test Type Library", kInterfaces, std::size(kInterfaces)};
const zel::TypeLibraryRegistration kRegistration(kLibrary);

template <const IID* piid>
class ATL_NO_VTABLE CTestAutomationT : public CComObjectRootEx<CComSingleThreadModel>,
                                       public IDispatchImpl<ITestAutomation, piid, &kLibid, 2, 1> {
 public:
  BEGIN_COM_MAP(CTestAutomationT)
  COM_INTERFACE_ENTRY(ITestAutomation)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHOD(Sum)(LONG a, LONG b, LONG* result) override {
    *result = a + b;
    return S_OK;
  }
  STDMETHOD(Describe)(BSTR text, VARIANT_BOOL flag, double number, BSTR* result) override {
    const std::wstring described = std::wstring(text) + (flag == VARIANT_TRUE ? L"|yes|" : L"|no|") +
                                   std::to_wstring(static_cast<int>(number * 10));
    *result = SysAllocString(described.c_str());
    return S_OK;
  }
  STDMETHOD(get_Value)(LONG* value) override {
    *value = value_;
    return S_OK;
  }
  STDMETHOD(put_Value)(LONG value) override {
    value_ = value;
    return S_OK;
  }
  STDMETHOD(get_Target)(IDispatch** target) override { return target_.CopyTo(target); }
  STDMETHOD(put_Target)(IDispatch* target) override {
    target_ = target;
    return S_OK;
  }
  STDMETHOD(Exchange)(VARIANT value, VARIANT* inout, IUnknown* object) override {
    received_ = value;
    receivedObject_ = object;
    IGNORE_RESULT(VariantClear(inout));
    inout->vt = VT_BSTR;
    inout->bstrVal = SysAllocString(L"changed");
    return S_OK;
  }
  STDMETHOD(Increment)(LONG* counter) override {
    ++*counter;
    return S_OK;
  }
  STDMETHOD(Fail)() override { return E_ABORT; }
  STDMETHOD(Throw)() override { throw std::runtime_error("thrown by a member"); }

  LONG value_ = 0;
  CComPtr<IDispatch> target_;
  CComVariant received_;
  IUnknown* receivedObject_ = nullptr;
};
using CTestAutomation = CTestAutomationT<&kIidTestAutomation>;

constexpr UINT kNoArgErr = 0xFFFF;

// The outcome of one Invoke.
struct Outcome {
  HRESULT hr;
  CComVariant result;
  UINT argErr;
  SCODE exceptionCode;  // the member's failure behind DISP_E_EXCEPTION
};

// Calls Invoke with args in their natural order (COM passes them reversed);
// named is the dispid of a named first argument, if any.
Outcome Call(IDispatch* object, DISPID dispid, WORD flags, const std::vector<VARIANT>& args,
             const DISPID* named = nullptr) {
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID namedArg = named != nullptr ? *named : 0;
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), named != nullptr ? &namedArg : nullptr,
                    static_cast<UINT>(reversed.size()), named != nullptr ? 1u : 0u};
  Outcome outcome{E_UNEXPECTED, CComVariant(), kNoArgErr, S_OK};
  EXCEPINFO exception{};
  outcome.hr = object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &outcome.result, &exception,
                              &outcome.argErr);
  outcome.exceptionCode = exception.scode;
  return outcome;
}

VARIANT Missing() {
  VARIANT missing;
  VariantInit(&missing);
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  return missing;
}

VARIANT ByRef(LONG* value) {
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = value;
  return ref;
}

class DispatchTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CComObject<CTestAutomation>* created = nullptr;
    ASSERT_EQ(CComObject<CTestAutomation>::CreateInstance(&created), S_OK);
    object_ = created;
    automation_ = created;
  }

  CComPtr<IDispatch> object_;
  CComObject<CTestAutomation>* automation_ = nullptr;
};

TEST_F(DispatchTableTest, InvokeConvertsArgumentsAndReturnsTheResult) {
  CComVariant two(2), three(3), seven(L"7"), nearlyTwo(1.75);
  LONG four = 4;

  Outcome sum = Call(object_, kSum, DISPATCH_METHOD, {two, three});
  EXPECT_EQ(sum.hr, S_OK);
  EXPECT_EQ(sum.result.vt, VT_I4);
  EXPECT_EQ(sum.result.lVal, 5);
  EXPECT_EQ(sum.argErr, kNoArgErr);

  // Coerced, read through a reference, and asked as method or property at
  // once as Visual Basic does.
  Outcome coerced = Call(object_, kSum, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {seven, nearlyTwo});
  EXPECT_EQ(coerced.hr, S_OK);
  EXPECT_EQ(coerced.result.lVal, 9);
  Outcome byRef = Call(object_, kSum, DISPATCH_METHOD, {ByRef(&four), two});
  EXPECT_EQ(byRef.result.lVal, 6);

  CComBSTR text(L"text");
  VARIANT textByRef;
  textByRef.vt = VT_BYREF | VT_BSTR;
  textByRef.pbstrVal = &text.m_str;
  Outcome described = Call(object_, kDescribe, DISPATCH_METHOD, {textByRef, CComVariant(true), CComVariant(2.5)});
  EXPECT_EQ(described.hr, S_OK);
  ASSERT_EQ(described.result.vt, VT_BSTR);
  EXPECT_STREQ(described.result.bstrVal, L"text|yes|25");
}

TEST_F(DispatchTableTest, PropertiesShareTheirDispidBetweenGetAndPut) {
  const DISPID put = DISPID_PROPERTYPUT;
  EXPECT_EQ(Call(object_, kValue, DISPATCH_PROPERTYPUT, {CComVariant(42)}, &put).hr, S_OK);
  Outcome value = Call(object_, kValue, DISPATCH_PROPERTYGET, {});
  EXPECT_EQ(value.hr, S_OK);
  EXPECT_EQ(value.result.lVal, 42);
  // A put without the named argument is taken as well.
  EXPECT_EQ(Call(object_, kValue, DISPATCH_PROPERTYPUT, {CComVariant(L"43")}).hr, S_OK);
  EXPECT_EQ(automation_->value_, 43);
}

TEST_F(DispatchTableTest, ObjectsInAndOutKeepTheirReferencesBalanced) {
  CountingObject target;
  const DISPID put = DISPID_PROPERTYPUT;
  {
    CComVariant argument(static_cast<IDispatch*>(&target));
    EXPECT_EQ(Call(object_, kTarget, DISPATCH_PROPERTYPUT, {argument}, &put).hr, S_OK);
  }
  EXPECT_EQ(target.references(), 1);  // the object's own

  {
    Outcome got = Call(object_, kTarget, DISPATCH_PROPERTYGET, {});
    ASSERT_EQ(got.result.vt, VT_DISPATCH);
    EXPECT_EQ(got.result.pdispVal, static_cast<IDispatch*>(&target));
    EXPECT_EQ(target.references(), 2);
  }
  EXPECT_EQ(target.references(), 1);

  // Without a result variant the reference the member handed out is given
  // back.
  DISPPARAMS none{};
  EXPECT_EQ(object_->Invoke(kTarget, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(target.references(), 1);
  automation_->target_.Release();  // before target goes
}

TEST_F(DispatchTableTest, VariantsArePassedAsValuesOrAsTheCallersVariant) {
  CountingObject object;
  CComVariant value(7);
  CComVariant inout(L"unchanged");
  VARIANT inoutByRef;
  inoutByRef.vt = VT_BYREF | VT_VARIANT;
  inoutByRef.pvarVal = &inout;
  CComVariant dispatch(static_cast<IDispatch*>(&object));

  EXPECT_EQ(Call(object_, kExchange, DISPATCH_METHOD, {value, inoutByRef, dispatch}).hr, S_OK);
  EXPECT_EQ(automation_->received_.vt, VT_I4);
  EXPECT_EQ(automation_->received_.lVal, 7);
  ASSERT_EQ(inout.vt, VT_BSTR);
  EXPECT_STREQ(inout.bstrVal, L"changed");
  // The dispatch argument was converted to IUnknown for the call, and that
  // reference given back after it.
  EXPECT_EQ(automation_->receivedObject_, object.identity());
  EXPECT_EQ(object.references(), 1);

  LONG counter = 1;
  EXPECT_EQ(Call(object_, kIncrement, DISPATCH_METHOD, {ByRef(&counter)}).hr, S_OK);
  EXPECT_EQ(counter, 2);
}

TEST_F(DispatchTableTest, InvokeAnswersTheDispatchErrors) {
  const CComVariant one(1), text(L"abc"), huge(1e20);
  const DISPID put = DISPID_PROPERTYPUT;
  const DISPID positional = 0;
  CComBSTR notANumber(L"x");
  VARIANT stringByRef;
  stringByRef.vt = VT_BYREF | VT_BSTR;
  stringByRef.pbstrVal = &notANumber.m_str;
  const struct {
    const char* name;
    DISPID dispid;
    WORD flags;
    std::vector<VARIANT> args;
    const DISPID* named;
    HRESULT hr;
    UINT argErr;
  } cases[] = {
      {"unknown dispid", 99, DISPATCH_METHOD, {}, nullptr, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"method asked as property", kSum, DISPATCH_PROPERTYGET, {one, one}, nullptr, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"property asked as method", kValue, DISPATCH_METHOD, {}, nullptr, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"put by reference", kValue, DISPATCH_PROPERTYPUTREF, {one}, &put, DISP_E_MEMBERNOTFOUND, kNoArgErr},
      {"too few arguments", kSum, DISPATCH_METHOD, {one}, nullptr, DISP_E_BADPARAMCOUNT, kNoArgErr},
      {"too many arguments", kSum, DISPATCH_METHOD, {one, one, one}, nullptr, DISP_E_BADPARAMCOUNT, kNoArgErr},
      {"first argument does not convert", kSum, DISPATCH_METHOD, {text, one}, nullptr, DISP_E_TYPEMISMATCH, 1},
      {"second argument does not convert", kSum, DISPATCH_METHOD, {one, text}, nullptr, DISP_E_TYPEMISMATCH, 0},
      {"argument out of range", kSum, DISPATCH_METHOD, {huge, one}, nullptr, DISP_E_OVERFLOW, 1},
      {"argument left out", kSum, DISPATCH_METHOD, {Missing(), one}, nullptr, DISP_E_PARAMNOTOPTIONAL, 1},
      {"named argument", kSum, DISPATCH_METHOD, {one, one}, &positional, DISP_E_NONAMEDARGS, kNoArgErr},
      {"named argument of a put", kValue, DISPATCH_PROPERTYPUT, {one}, &positional, DISP_E_NONAMEDARGS, kNoArgErr},
      {"[out] given by value", kIncrement, DISPATCH_METHOD, {one}, nullptr, DISP_E_TYPEMISMATCH, 0},
      {"[out] of another type", kIncrement, DISPATCH_METHOD, {stringByRef}, nullptr, DISP_E_TYPEMISMATCH, 0},
      // As the type-library dispatcher of Windows answers a failing member.
      {"member fails", kFail, DISPATCH_METHOD, {}, nullptr, DISP_E_EXCEPTION, kNoArgErr},
      {"member throws", kThrow, DISPATCH_METHOD, {}, nullptr, E_FAIL, kNoArgErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = Call(object_, c.dispid, c.flags, c.args, c.named);
    EXPECT_EQ(outcome.hr, c.hr);
    EXPECT_EQ(outcome.argErr, c.argErr);
    EXPECT_EQ(outcome.exceptionCode, c.hr == DISP_E_EXCEPTION ? E_ABORT : S_OK);
    if (FAILED(c.hr)) {
      EXPECT_EQ(outcome.result.vt, VT_EMPTY);
    }
  }
  EXPECT_EQ(object_->Invoke(kSum, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(DispatchTableTest, GetIDsOfNamesFindsMembersWithoutRegardToCase) {
  const struct {
    const char* name;
    std::vector<const wchar_t*> names;
    HRESULT hr;
    std::vector<DISPID> ids;
  } cases[] = {
      {"exact name", {L"Sum"}, S_OK, {kSum}},
      {"other case", {L"sUM"}, S_OK, {kSum}},
      {"a property", {L"VALUE"}, S_OK, {kValue}},
      {"unknown name", {L"Product"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
      {"with a parameter name", {L"Sum", L"a"}, DISP_E_UNKNOWNNAME, {kSum, DISPID_UNKNOWN}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LPOLESTR> names;
    for (const wchar_t* n : c.names) names.push_back(const_cast<LPOLESTR>(n));
    std::vector<DISPID> ids(names.size(), 12345);
    EXPECT_EQ(object_->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data()), c.hr);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(DispatchTableTest, TheLinuxBuildHasNoTypeInformation) {
  UINT count = 7;
  EXPECT_EQ(object_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
  EXPECT_EQ(object_->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

TEST(DispatchTableLookupTest, AnInterfaceThatTheLibraryDoesNotDescribeHasNoMembers) {
  CComObject<CTestAutomationT<& kIidNotDescribed>>* created = nullptr;
  ASSERT_EQ(CComObject<CTestAutomationT<&kIidNotDescribed>>::CreateInstance(&created), S_OK);
  CComPtr<IDispatch> object(created);
  DISPPARAMS none{};
  EXPECT_EQ(object->Invoke(kFail, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            TYPE_E_ELEMENTNOTFOUND);
  LPOLESTR name = const_cast<LPOLESTR>(L"Fail");
  DISPID id = 0;
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(zel::FindTypeLibrary(kIidNotDescribed), nullptr);
}

// RegisterServer(TRUE) writes the keys that RegisterTypeLib writes on
// Windows, from the module's description of its library.
class TypeLibraryRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Windows has both keys from the start, and another version of the
    // library may be registered.
    for (const wchar_t* path : {L"TypeLib", L"Interface", kOtherVersion}) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    ASSERT_EQ(_Module.Init(nullptr, GetModuleHandleW(nullptr), &kLibid), S_OK);
  }
  void TearDown() override {
    _Module.Term();
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kLibraryKey);
  }

  static constexpr wchar_t kLibraryKey[] = L"TypeLib\\{7D3C1F20-9B8A-4E6D-A5C4-1B2A39485766}";
  static constexpr wchar_t kOtherVersion[] = L"TypeLib\\{7D3C1F20-9B8A-4E6D-A5C4-1B2A39485766}\\1.0";
};

TEST_F(TypeLibraryRegistrationTest, RegistersTheLibraryAndItsDualInterfacesAndRemovesExactlyThose) {
  const auto before = DumpRegistry(HKEY_CLASSES_ROOT);
  ASSERT_EQ(_Module.RegisterServer(TRUE), S_OK);

  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH);
  const std::wstring modulePath = path;
  const std::wstring folder = modulePath.substr(0, modulePath.find_last_of(L"\\/"));
  const std::wstring version = std::wstring(kLibraryKey) + L"\\2.1";
  const std::wstring iface = L"Interface\\{7D3C1F21-9B8A-4E6D-A5C4-1B2A39485766}";
  const struct {
    std::wstring key;
    const wchar_t* value;
    std::wstring expected;
  } keys[] = {
      {version, nullptr, L"Test Type Library"},
      {version + L"\\0\\win64", nullptr, modulePath},
      {version + L"\\FLAGS", nullptr, L"0"},
      {version + L"\\HELPDIR", nullptr, folder},
      {iface, nullptr, L"ITestAutomation"},
      {iface + L"\\ProxyStubClsid", nullptr, L"{00020424-0000-0000-C000-000000000046}"},
      {iface + L"\\ProxyStubClsid32", nullptr, L"{00020424-0000-0000-C000-000000000046}"},
      {iface + L"\\TypeLib", nullptr, L"{7D3C1F20-9B8A-4E6D-A5C4-1B2A39485766}"},
      {iface + L"\\TypeLib", L"Version", L"2.1"},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(std::string(k.key.begin(), k.key.end()));
    EXPECT_EQ(ReadRegistryString(HKEY_CLASSES_ROOT, k.key, k.value), k.expected);
  }

  ASSERT_EQ(_Module.UnregisterServer(TRUE), S_OK);
  EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), before);

  // Without another version the library's own key goes as well.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, kOtherVersion), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, kLibraryKey), ERROR_SUCCESS);
  ASSERT_EQ(_Module.RegisterServer(TRUE), S_OK);
  ASSERT_EQ(_Module.UnregisterServer(TRUE), S_OK);
  EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, kLibraryKey));
}

}  // namespace
