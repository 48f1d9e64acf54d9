// The simulated host's dispatch server: the checks that a real one makes on
// each call, by-reference and optional arguments, stable identity, counted
// references and the fault knobs.
#include "sim/host/dispatch_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/host/invoke.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

constexpr DISPID kAdd = 0x10;       // (I4 value, BOOL addThousand) -> I4
constexpr DISPID kGreet = 0x11;     // (BSTR name, optional BSTR greeting) -> BSTR
constexpr DISPID kStored = 0x12;    // I4, get/put
constexpr DISPID kReadOnly = 0x13;  // I4, get
constexpr DISPID kSetCode = 0x14;   // (in/out I4 code)
constexpr DISPID kRename = 0x15;    // (in/out BSTR name)
constexpr DISPID kChild = 0x16;     // object, get
constexpr DISPID kNotDefined = 0x99;

Ref<DispatchObject> MakeServer() {
  Ref<DispatchObject> server = Make<DispatchObject>();
  server->DefineMethod(kAdd, {Param{VT_I4}, Param{VT_BOOL}}, [](const Arguments& a, Variant& result) {
    result = Variant::Int(a.Int(0) + (a.Bool(1) ? 1000 : 0));
    return S_OK;
  });
  server->DefineMethod(kGreet, {Param{VT_BSTR}, Optional(VT_BSTR)}, [](const Arguments& a, Variant& result) {
    result = Variant::String((a.IsMissing(1) ? std::wstring(L"Hello") : a.Text(1)) + L" " + a.Text(0));
    return S_OK;
  });
  server->DefineProperty(kStored, VT_I4, Access::kReadWrite, Variant::Int(7));
  server->DefineProperty(kReadOnly, VT_I4, Access::kRead, Variant::Int(8));
  server->DefineMethod(kSetCode, {Param{VT_BYREF | VT_I4}}, [](const Arguments& a, Variant&) {
    if (a.IntRef(0) == nullptr) return E_POINTER;
    *a.IntRef(0) += 1;
    return S_OK;
  });
  server->DefineMethod(kRename, {Param{VT_BYREF | VT_BSTR}},
                       [](const Arguments& a, Variant&) { return a.SetStringRef(0, L"renamed") ? S_OK : E_POINTER; });
  return server;
}

// How the DISPPARAMS of a case name their arguments.
enum class Named { kNone, kPropertyPut, kOther };

struct CallCase {
  const char* name;
  DISPID id;
  WORD kind;
  std::vector<Variant> comOrder;  // rgvarg as COM passes it: last argument first
  Named named;
  HRESULT expected;
  UINT argumentError;  // checked when the call fails with an argument's fault
};

Variant Text(const wchar_t* text) { return Variant::String(text); }

class DispatchCallTest : public testing::TestWithParam<CallCase> {};

TEST_P(DispatchCallTest, AnswersAsADispatchServer) {
  const CallCase& c = GetParam();
  Ref<DispatchObject> server = MakeServer();
  std::vector<VARIANT> arguments(c.comOrder.begin(), c.comOrder.end());
  DISPID namedIds[] = {c.named == Named::kOther ? 1 : DISPID_PROPERTYPUT};
  DISPPARAMS params{arguments.data(), namedIds, static_cast<UINT>(arguments.size()), c.named == Named::kNone ? 0u : 1u};
  Variant result;
  UINT argumentError = 0xFFFF;

  EXPECT_EQ(c.expected, server->Invoke(c.id, IID_NULL, 0, c.kind, &params, result.Receive(), nullptr, &argumentError));
  if (c.expected == DISP_E_TYPEMISMATCH || c.expected == DISP_E_PARAMNOTOPTIONAL) {
    EXPECT_EQ(c.argumentError, argumentError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, DispatchCallTest,
    testing::Values(
        CallCase{"UnknownDispid", kNotDefined, DISPATCH_METHOD, {}, Named::kNone, DISP_E_MEMBERNOTFOUND, 0},
        CallCase{"MethodCalledAsGet",
                 kAdd,
                 DISPATCH_PROPERTYGET,
                 {Variant::Bool(false), Variant::Int(1)},
                 Named::kNone,
                 DISP_E_MEMBERNOTFOUND,
                 0},
        CallCase{"PropertyCalledAsMethod", kStored, DISPATCH_METHOD, {}, Named::kNone, DISP_E_MEMBERNOTFOUND, 0},
        CallCase{"PutOfReadOnly",
                 kReadOnly,
                 DISPATCH_PROPERTYPUT,
                 {Variant::Int(1)},
                 Named::kPropertyPut,
                 DISP_E_MEMBERNOTFOUND,
                 0},
        CallCase{"GetOrMethodTogether", kStored, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, Named::kNone, S_OK, 0},
        CallCase{"TooFewArguments", kAdd, DISPATCH_METHOD, {Variant::Int(1)}, Named::kNone, DISP_E_BADPARAMCOUNT, 0},
        CallCase{"TooManyArguments",
                 kAdd,
                 DISPATCH_METHOD,
                 {Variant::Int(1), Variant::Bool(false), Variant::Int(1)},
                 Named::kNone,
                 DISP_E_BADPARAMCOUNT,
                 0},
        CallCase{"FirstArgumentMismatchCountsFromTheEnd",
                 kAdd,
                 DISPATCH_METHOD,
                 {Variant::Bool(false), Text(L"not a number")},
                 Named::kNone,
                 DISP_E_TYPEMISMATCH,
                 1},
        CallCase{"LastArgumentMismatchIsIndexZero",
                 kAdd,
                 DISPATCH_METHOD,
                 {Text(L"maybe"), Variant::Int(1)},
                 Named::kNone,
                 DISP_E_TYPEMISMATCH,
                 0},
        CallCase{"CoercibleArgumentsAreCoerced",
                 kAdd,
                 DISPATCH_METHOD,
                 {Variant::Int(-1), Text(L"42")},
                 Named::kNone,
                 S_OK,
                 0},
        CallCase{"PutWithoutNamedArgument",
                 kStored,
                 DISPATCH_PROPERTYPUT,
                 {Variant::Int(1)},
                 Named::kNone,
                 DISP_E_PARAMNOTFOUND,
                 0},
        CallCase{"PutWithOtherNamedArgument",
                 kStored,
                 DISPATCH_PROPERTYPUT,
                 {Variant::Int(1)},
                 Named::kOther,
                 DISP_E_PARAMNOTFOUND,
                 0},
        CallCase{
            "PutWithNamedArgument", kStored, DISPATCH_PROPERTYPUT, {Variant::Int(1)}, Named::kPropertyPut, S_OK, 0},
        CallCase{"NamedArgumentsOnAMethod",
                 kAdd,
                 DISPATCH_METHOD,
                 {Variant::Bool(false), Variant::Int(1)},
                 Named::kOther,
                 DISP_E_NONAMEDARGS,
                 0},
        CallCase{"OptionalLeftOutAtTheEnd", kGreet, DISPATCH_METHOD, {Text(L"Ann")}, Named::kNone, S_OK, 0},
        CallCase{"OptionalPassedAsMissing",
                 kGreet,
                 DISPATCH_METHOD,
                 {Variant::Missing(), Text(L"Ann")},
                 Named::kNone,
                 S_OK,
                 0},
        CallCase{"RequiredPassedAsMissing",
                 kGreet,
                 DISPATCH_METHOD,
                 {Text(L"Hi"), Variant::Missing()},
                 Named::kNone,
                 DISP_E_PARAMNOTOPTIONAL,
                 1},
        CallCase{"ByValueWhereByReferenceIsDeclared",
                 kSetCode,
                 DISPATCH_METHOD,
                 {Variant::Int(514)},
                 Named::kNone,
                 DISP_E_TYPEMISMATCH,
                 0},
        CallCase{"ByReferenceOfAnotherType",
                 kRename,
                 DISPATCH_METHOD,
                 {Variant::IntRef(nullptr)},
                 Named::kNone,
                 DISP_E_TYPEMISMATCH,
                 0}),
    [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

TEST(DispatchObjectTest, RejectsAnInterfaceOtherThanNull) {
  Ref<DispatchObject> server = MakeServer();
  DISPPARAMS none{};
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
            server->Invoke(kStored, __uuidof(IDispatch), 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr));
}

TEST(DispatchObjectTest, HandlersReceiveArgumentsInTheCallersOrder) {
  Ref<DispatchObject> server = MakeServer();
  Variant result;
  ASSERT_EQ(S_OK, Invoke(server.get(), kAdd, DISPATCH_METHOD, {Variant::Int(5), Variant::Bool(true)}, &result));
  EXPECT_EQ(VT_I4, result.Type());
  EXPECT_EQ(1005, result.lVal);

  ASSERT_EQ(S_OK, Invoke(server.get(), kGreet, DISPATCH_METHOD, {Text(L"Ann"), Variant::Missing()}, &result));
  EXPECT_EQ(L"Hello Ann", result.Text());
  ASSERT_EQ(S_OK, Invoke(server.get(), kGreet, DISPATCH_METHOD, {Text(L"Ann"), Text(L"Hi")}, &result));
  EXPECT_EQ(L"Hi Ann", result.Text());
}

TEST(DispatchObjectTest, StoredPropertyKeepsWhatIsPutCoerced) {
  Ref<DispatchObject> server = MakeServer();
  ASSERT_EQ(S_OK, PutProperty(server.get(), kStored, Text(L"12")));
  Variant value;
  ASSERT_EQ(S_OK, GetProperty(server.get(), kStored, &value));
  EXPECT_EQ(VT_I4, value.Type());
  EXPECT_EQ(12, value.lVal);
  EXPECT_EQ(DISP_E_TYPEMISMATCH, PutProperty(server.get(), kStored, Text(L"twelve")));
  EXPECT_EQ(12, server->Property(kStored).lVal);
}

TEST(DispatchObjectTest, HandlersWriteThroughByReferenceArguments) {
  Ref<DispatchObject> server = MakeServer();
  LONG code = 513;
  EXPECT_EQ(S_OK, Invoke(server.get(), kSetCode, DISPATCH_METHOD, {Variant::IntRef(&code)}));
  EXPECT_EQ(514, code);
  EXPECT_EQ(E_POINTER, Invoke(server.get(), kSetCode, DISPATCH_METHOD, {Variant::IntRef(nullptr)}));

  BSTR name = SysAllocString(L"before");
  EXPECT_EQ(S_OK, Invoke(server.get(), kRename, DISPATCH_METHOD, {Variant::StringRef(&name)}));
  EXPECT_STREQ(L"renamed", name);
  SysFreeString(name);
}

TEST(DispatchObjectTest, ObjectPropertyHasOneIdentityAndCountsTheCallersReferences) {
  Ref<DispatchObject> server = MakeServer();
  Ref<DispatchObject> child = Make<DispatchObject>();
  server->DefineProperty(kChild, VT_DISPATCH, Access::kRead, Variant::Object(child.get()));
  const ULONG held = child->RefCountForTesting();
  EXPECT_EQ(2u, held);  // ours and the server's

  Variant first;
  Variant second;
  ASSERT_EQ(S_OK, GetProperty(server.get(), kChild, &first));
  ASSERT_EQ(S_OK, GetProperty(server.get(), kChild, &second));
  EXPECT_EQ(static_cast<IDispatch*>(child.get()), first.pdispVal);
  EXPECT_EQ(first.pdispVal, second.pdispVal);
  EXPECT_EQ(held + 2, child->RefCountForTesting());

  first.Clear();
  second.Clear();
  EXPECT_EQ(held, child->RefCountForTesting());
}

TEST(DispatchObjectTest, QueryInterfaceAnswersDeclaredInterfacesWithTheSamePointer) {
  constexpr IID kTypeTest = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  Ref<DispatchObject> object = Make<DispatchObject>();
  Ref<IUnknown> unknown;
  Ref<IUnknown> typed;
  EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(kTypeTest, typed.put_void()));
  object->AnswerInterface(kTypeTest);
  ASSERT_EQ(S_OK, object->QueryInterface(kTypeTest, typed.put_void()));
  ASSERT_EQ(S_OK, object->QueryInterface(__uuidof(IUnknown), unknown.put_void()));
  EXPECT_EQ(unknown.get(), typed.get());
  EXPECT_EQ(3u, object->RefCountForTesting());
}

class DispatchFaultTest : public testing::Test {
 protected:
  HRESULT ReadStored(Variant* value = nullptr) { return GetProperty(server_.get(), kStored, value); }
  Ref<DispatchObject> server_ = MakeServer();
};

TEST_F(DispatchFaultTest, NextCallsFailThenTheMemberAnswersAgain) {
  server_->FailNextCalls(kStored, 2, E_FAIL);
  EXPECT_EQ(E_FAIL, ReadStored());
  EXPECT_EQ(E_FAIL, ReadStored());
  EXPECT_EQ(S_OK, ReadStored());
  EXPECT_EQ(3, server_->CallCountForTesting(kStored));
}

TEST_F(DispatchFaultTest, CallsRefusedByTheArgumentChecksDoNotUseUpAFault) {
  server_->FailNextCalls(kAdd, 1, E_ACCESSDENIED);
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Invoke(server_.get(), kAdd, DISPATCH_METHOD, {Variant::Int(1)}));
  EXPECT_EQ(0, server_->CallCountForTesting(kAdd));
  EXPECT_EQ(E_ACCESSDENIED, Invoke(server_.get(), kAdd, DISPATCH_METHOD, {Variant::Int(1), Variant::Bool(false)}));
}

TEST_F(DispatchFaultTest, AlwaysFailsUntilCleared) {
  server_->FailAlways(kStored, RPC_E_DISCONNECTED);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RPC_E_DISCONNECTED, ReadStored());
  EXPECT_EQ(S_OK, Invoke(server_.get(), kAdd, DISPATCH_METHOD, {Variant::Int(1), Variant::Bool(false)}));
  server_->ClearFaults();
  EXPECT_EQ(S_OK, ReadStored());
}

TEST_F(DispatchFaultTest, SuccessCodeStillDeliversTheValue) {
  server_->FailNextCalls(kStored, 1, S_FALSE);
  Variant value;
  EXPECT_EQ(S_FALSE, ReadStored(&value));
  EXPECT_EQ(7, value.lVal);
}

TEST_F(DispatchFaultTest, EveryCallFailsForAnObjectWhoseHostSideIsGone) {
  server_->FailEveryCall(E_FAIL);
  EXPECT_EQ(E_FAIL, ReadStored());
  EXPECT_EQ(E_FAIL, Invoke(server_.get(), kAdd, DISPATCH_METHOD, {Variant::Int(1), Variant::Bool(false)}));
  // Checks that need no member still answer as before.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Invoke(server_.get(), kNotDefined, DISPATCH_METHOD, {}));
}

// What a late-bound caller that reads the exception itself receives: the
// dispatcher's own checks answer directly, a member's failure arrives as
// DISP_E_EXCEPTION with the member's HRESULT as scode, a success code as it is.
struct RawAnswer {
  HRESULT invoke;
  SCODE scode;
  bool source;
};

RawAnswer InvokeRaw(DispatchObject& server, DISPID id, std::vector<Variant> comOrder) {
  std::vector<VARIANT> arguments(comOrder.begin(), comOrder.end());
  DISPPARAMS params{arguments.empty() ? nullptr : arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
  EXCEPINFO exception{};
  exception.scode = 0x1234;  // the server clears what the caller left
  Variant result;
  UINT argumentError = 0;
  const HRESULT hr =
      server.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, result.Receive(), &exception, &argumentError);
  const RawAnswer answer{hr, exception.scode, exception.bstrSource != nullptr};
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  return answer;
}

TEST_F(DispatchFaultTest, AFailingMemberIsReportedAsAnExceptionThatCarriesItsHresult) {
  for (const HRESULT member : {E_POINTER, E_NOINTERFACE, E_INVALIDARG, E_FAIL}) {
    server_->FailNextCalls(kAdd, 1, member);
    const RawAnswer answer = InvokeRaw(*server_, kAdd, {Variant::Bool(false), Variant::Int(1)});
    EXPECT_EQ(answer.invoke, DISP_E_EXCEPTION);
    EXPECT_EQ(answer.scode, member);
    EXPECT_TRUE(answer.source);
  }
  // The member's own answer travels the same way.
  Variant nullCode = Variant::IntRef(nullptr);
  const RawAnswer handler = InvokeRaw(*server_, kSetCode, {nullCode});
  EXPECT_EQ(handler.invoke, DISP_E_EXCEPTION);
  EXPECT_EQ(handler.scode, E_POINTER);
  // A success code is no exception; the dispatcher's checks answer directly.
  server_->FailNextCalls(kAdd, 1, S_FALSE);
  EXPECT_EQ(InvokeRaw(*server_, kAdd, {Variant::Bool(false), Variant::Int(1)}).invoke, S_FALSE);
  const RawAnswer unknown = InvokeRaw(*server_, kNotDefined, {});
  EXPECT_EQ(unknown.invoke, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(unknown.scode, 0);
  EXPECT_EQ(InvokeRaw(*server_, kAdd, {Variant::Int(1)}).invoke, DISP_E_BADPARAMCOUNT);
  // Without an exception to fill, the call still answers DISP_E_EXCEPTION.
  server_->FailNextCalls(kStored, 1, E_FAIL);
  DISPPARAMS none{};
  EXPECT_EQ(server_->Invoke(kStored, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
            DISP_E_EXCEPTION);
}

}  // namespace
}  // namespace sim::host
