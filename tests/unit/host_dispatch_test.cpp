// The late-bound call helpers against the simulated host's dispatcher: a
// member that fails reaches the caller as its own HRESULT, although the
// dispatcher reports it as an exception, so the add-in can tell a missing
// object from a refused argument; a success code comes back from the call as
// it is, with the value; the dispatcher's own refusals come back unchanged;
// a text arrives by its length.
#include "core/base/HostDispatch.h"

#include <gtest/gtest.h>

#include <atlbase.h>

#include <string>

#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace {

using sim::host::Access;
using sim::host::DispatchObject;
using sim::host::Ref;
using sim::host::Variant;

constexpr DISPID kCount = 0x7F000006;
constexpr DISPID kName = 0x3000201;
constexpr DISPID kItem = 0x0;
constexpr DISPID kNotAMember = 0x3009999;

struct FailureCase {
  const char* name;
  HRESULT member;
};

class HostDispatchTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  HostDispatchTest() {
    host_->DefineProperty(kCount, VT_I4, Access::kRead, Variant::Int(3));
    host_->DefineProperty(kName, VT_BSTR, Access::kReadWrite, Variant::String(L"Part1"));
    host_->DefineMethod(kItem, {sim::host::Param{VT_I4}},
                        [this](const sim::host::Arguments&, Variant&) { return itemAnswer_; });
  }

  IDispatch* Host() { return host_.get(); }
  Ref<DispatchObject> host_ = sim::host::Make<DispatchObject>();
  HRESULT itemAnswer_ = S_OK;
};

TEST_P(HostDispatchTest, AFailingMemberArrivesAsItsOwnHresult) {
  const HRESULT member = GetParam().member;
  host_->FailNextCalls(kCount, 1, member);
  LONG count = 99;
  EXPECT_EQ(hostcall::GetLong(Host(), kCount, count), member);

  host_->FailNextCalls(kName, 1, member);
  EXPECT_EQ(hostcall::PutProperty(Host(), kName, CComVariant(L"Part2")), member);

  itemAnswer_ = member;  // the member's own answer, not a fault knob
  CComPtr<IDispatch> item;
  EXPECT_EQ(hostcall::InvokeObject(Host(), kItem, DISPATCH_METHOD, {CComVariant(1)}, item), member);
  EXPECT_EQ(item, nullptr);
}

INSTANTIATE_TEST_SUITE_P(TheCodesTheCallersTellApart, HostDispatchTest,
                         ::testing::Values(FailureCase{"missing_object", E_POINTER},
                                           FailureCase{"not_that_kind", E_NOINTERFACE},
                                           FailureCase{"refused_argument", E_INVALIDARG},
                                           FailureCase{"failed", E_FAIL}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(HostDispatchTest, ASuccessCodeComesBackDirectlyWithTheValue) {
  host_->FailNextCalls(kCount, 1, S_FALSE);
  CComVariant count;
  EXPECT_EQ(hostcall::Invoke(Host(), kCount, DISPATCH_PROPERTYGET, {}, &count), S_FALSE);
  EXPECT_EQ(count.vt, VT_I4);
  EXPECT_EQ(count.lVal, 3);
}

TEST_F(HostDispatchTest, TheDispatchersOwnRefusalsComeBackUnchanged) {
  LONG count = 0;
  EXPECT_EQ(hostcall::GetLong(Host(), kNotAMember, count), DISP_E_MEMBERNOTFOUND);
  CComVariant value;
  EXPECT_EQ(hostcall::InvokeAs(Host(), kItem, DISPATCH_METHOD, {}, VT_DISPATCH, value), DISP_E_BADPARAMCOUNT);
}

// A host's text arrives whole, by its length: a NUL inside stays in it, so
// that the checks where it is used see it; a failed read leaves "".
TEST_F(HostDispatchTest, ATextArrivesByItsLengthWithANulInside) {
  const std::wstring withNul(L"Part1\0.old", 10);
  host_->SetProperty(kName, Variant::String(withNul));
  CString name = L"stale";
  ASSERT_EQ(hostcall::GetText(Host(), kName, name), S_OK);
  EXPECT_EQ(name.GetLength(), 10);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(name), 10), withNul);

  host_->FailNextCalls(kName, 1, E_FAIL);
  EXPECT_EQ(hostcall::GetText(Host(), kName, name), E_FAIL);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(hostcall::TextOf(nullptr).IsEmpty());
}

}  // namespace
