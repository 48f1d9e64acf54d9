// The ATL subset's event sinks: advising on a connection point and
// unadvising keep the cookie and the references right, and the sink map
// sends each event to its handler with the arguments its _ATL_FUNC_INFO
// describes, by-reference ones included.
#include <atlbase.h>
#include <atlcom.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "atl_test_support.h"
#include "fake_event_source.h"
#include "zel/guid.h"

namespace {

constexpr IID kDocumentEvents = zel::GuidFromString("3B0E7A40-5C1D-4F2E-9A8B-7C6D5E4F3A21");
constexpr IID kOtherEvents = zel::GuidFromString("3B0E7A41-5C1D-4F2E-9A8B-7C6D5E4F3A21");
constexpr DWORD kNotConnected = 0xFEFEFEFE;

enum : DISPID {
  kOnCount = 0x100,
  kOnSave,
  kOnRename,
  kOnContext,
  kOnClose,
  kOnUndescribed,
  kOnMisdescribed,
  kOnThrow,
  kNotInMap,
};

_ATL_FUNC_INFO kCountInfo = {CC_STDCALL, VT_EMPTY, 1, {VT_I4}};
_ATL_FUNC_INFO kSaveInfo = {CC_STDCALL, VT_EMPTY, 3, {VT_DISPATCH, VT_I4, VT_BYREF | VT_I4}};
_ATL_FUNC_INFO kRenameInfo = {CC_STDCALL, VT_EMPTY, 2, {VT_BSTR, VT_BYREF | VT_BSTR}};
_ATL_FUNC_INFO kContextInfo = {CC_STDCALL, VT_EMPTY, 1, {VT_BYREF | VT_VARIANT}};
_ATL_FUNC_INFO kNoArgumentsInfo = {CC_STDCALL, VT_EMPTY, 0, {}};

class CDocumentSink;
using DocumentPart = IDispEventSimpleImpl<0, CDocumentSink, &kDocumentEvents>;
using OtherPart = IDispEventSimpleImpl<1, CDocumentSink, &kOtherEvents>;

// A sink with two event parts, as an object that follows two host event
// interfaces has.
class ATL_NO_VTABLE CDocumentSink : public CComObjectRootEx<CComSingleThreadModel>,
                                    public ITestThing,
                                    public DocumentPart,
                                    public OtherPart {
 public:
  BEGIN_COM_MAP(CDocumentSink)
  COM_INTERFACE_ENTRY(ITestThing)
  END_COM_MAP()

  BEGIN_SINK_MAP(CDocumentSink)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnCount, &CDocumentSink::OnCount, &kCountInfo)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnSave, &CDocumentSink::OnSave, &kSaveInfo)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnRename, &CDocumentSink::OnRename, &kRenameInfo)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnContext, &CDocumentSink::OnContext, &kContextInfo)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnClose, &CDocumentSink::OnClose, &kNoArgumentsInfo)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnUndescribed, &CDocumentSink::OnClose, nullptr)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnMisdescribed, &CDocumentSink::OnCount, &kRenameInfo)
  SINK_ENTRY_INFO(0, kDocumentEvents, kOnThrow, &CDocumentSink::OnThrow, &kNoArgumentsInfo)
  SINK_ENTRY_INFO(1, kOtherEvents, kOnCount, &CDocumentSink::OnOtherCount, &kCountInfo)
  END_SINK_MAP()

  STDMETHOD(Poke)() override { return S_OK; }

  HRESULT OnCount(LONG n) {
    log += "count " + std::to_string(n) + ";";
    return S_OK;
  }
  HRESULT OnOtherCount(LONG n) {
    log += "other count " + std::to_string(n) + ";";
    return S_OK;
  }
  // The handling-code convention of the host's events: a missing code is
  // E_POINTER.
  HRESULT OnSave(IDispatch* document, LONG timing, LONG* handling) {
    log += "save " + std::to_string(timing) + (document != nullptr ? " with document;" : ";");
    if (handling == nullptr) return E_POINTER;
    *handling = 513;
    return S_OK;
  }
  HRESULT OnRename(BSTR oldName, BSTR* newName) {
    log += "rename " + std::string(oldName, oldName + SysStringLen(oldName)) + ";";
    SysFreeString(*newName);
    *newName = SysAllocString(L"renamed");
    return S_OK;
  }
  HRESULT OnContext(VARIANT* context) {
    IGNORE_RESULT(VariantClear(context));
    context->vt = VT_I4;
    context->lVal = 99;
    return S_OK;
  }
  void OnClose() { log += "close;"; }
  HRESULT OnThrow() { throw std::runtime_error("thrown by a handler"); }

  std::string log;
};

class SinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CComObject<CDocumentSink>* created = nullptr;
    ASSERT_EQ(CComObject<CDocumentSink>::CreateInstance(&created), S_OK);
    sink_ = created;
  }
  void TearDown() override {
    if (source_.connected()) IGNORE_RESULT(sink_->DocumentPart::DispEventUnadvise(source_.unknown()));
    sink_.Release();
    EXPECT_EQ(source_.references, 0);
  }

  DWORD& Cookie() { return sink_->DocumentPart::m_dwEventCookie; }
  HRESULT Advise() { return sink_->DocumentPart::DispEventAdvise(source_.unknown()); }

  FakeEventSource source_{kDocumentEvents};
  CComPtr<CComObject<CDocumentSink>> sink_;
};

TEST_F(SinkTest, AdvisesOnceAndUnadvisingResetsTheCookie) {
  EXPECT_EQ(Cookie(), kNotConnected);
  EXPECT_EQ(sink_->OtherPart::m_dwEventCookie, kNotConnected);

  ASSERT_EQ(Advise(), S_OK);
  EXPECT_EQ(Cookie(), 1u);
  EXPECT_EQ(sink_->m_dwRef, 2);  // the test's and the source's

  // A second advise would lose the first connection's cookie.
  EXPECT_EQ(Advise(), E_FAIL);
  EXPECT_EQ(source_.advises, 1);

  EXPECT_EQ(sink_->DocumentPart::DispEventUnadvise(source_.unknown()), S_OK);
  EXPECT_EQ(source_.unadvisedCookie, 1u);
  EXPECT_EQ(Cookie(), kNotConnected);
  EXPECT_EQ(sink_->m_dwRef, 1);

  EXPECT_EQ(sink_->DocumentPart::DispEventUnadvise(source_.unknown()), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(source_.unadvises, 1);
}

TEST_F(SinkTest, AFailedAdviseLeavesTheSinkNotConnected) {
  CountingObject noContainer;
  FakeEventSource otherInterface(kOtherEvents);
  FakeEventSource refusing(kDocumentEvents);
  refusing.adviseAnswer = CONNECT_E_ADVISELIMIT;
  const struct {
    const char* name;
    IUnknown* source;
    HRESULT expected;
  } cases[] = {
      {"no source", nullptr, E_INVALIDARG},
      {"a source without connection points", noContainer.identity(), E_NOINTERFACE},
      {"a source without this event interface", otherInterface.unknown(), CONNECT_E_NOCONNECTION},
      {"a source that refuses", refusing.unknown(), CONNECT_E_ADVISELIMIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sink_->DocumentPart::DispEventAdvise(c.source), c.expected);
    EXPECT_EQ(Cookie(), kNotConnected);
  }
  EXPECT_EQ(sink_->m_dwRef, 1);
  EXPECT_EQ(noContainer.references(), 0);
  EXPECT_EQ(otherInterface.references, 0);
  EXPECT_EQ(refusing.references, 0);
}

TEST_F(SinkTest, TheCookieIsResetEvenWhenTheSourceRefusesTheUnadvise) {
  ASSERT_EQ(Advise(), S_OK);
  source_.unadviseAnswer = RPC_E_DISCONNECTED;
  EXPECT_EQ(sink_->DocumentPart::DispEventUnadvise(source_.unknown()), RPC_E_DISCONNECTED);
  EXPECT_EQ(Cookie(), kNotConnected);
  source_.unadviseAnswer = S_OK;
  EXPECT_EQ(source_.Unadvise(1), S_OK);  // what the host does when it goes
}

TEST_F(SinkTest, EventsReachTheirHandlersWithByReferenceArguments) {
  ASSERT_EQ(Advise(), S_OK);
  CountingObject document;

  LONG handling = 514;
  VARIANT handlingRef;
  handlingRef.vt = VT_BYREF | VT_I4;
  handlingRef.plVal = &handling;
  EXPECT_EQ(source_.Fire(kOnSave, {CComVariant(static_cast<IDispatch*>(&document)), CComVariant(4097), handlingRef}),
            S_OK);
  EXPECT_EQ(handling, 513);

  CComBSTR name(L"before");
  VARIANT nameRef;
  nameRef.vt = VT_BYREF | VT_BSTR;
  nameRef.pbstrVal = &name.m_str;
  EXPECT_EQ(source_.Fire(kOnRename, {CComVariant(L"old"), nameRef}), S_OK);
  EXPECT_TRUE(name == L"renamed");

  CComVariant context(L"replaced");
  VARIANT contextRef;
  contextRef.vt = VT_BYREF | VT_VARIANT;
  contextRef.pvarVal = &context;
  EXPECT_EQ(source_.Fire(kOnContext, {contextRef}), S_OK);
  EXPECT_EQ(context.vt, VT_I4);
  EXPECT_EQ(context.lVal, 99);

  // Converted to the described type; a handler without a result answers
  // S_OK.
  EXPECT_EQ(source_.Fire(kOnCount, {CComVariant(L"5")}), S_OK);
  EXPECT_EQ(source_.Fire(kOnClose, {}), S_OK);

  EXPECT_EQ(sink_->log, "save 4097 with document;rename old;count 5;close;");
  EXPECT_EQ(document.references(), 0);
}

TEST_F(SinkTest, EventsTheMapDoesNotServeAndBadArgumentsGetTheirAnswers) {
  ASSERT_EQ(Advise(), S_OK);
  const CComVariant one(1), text(L"abc"), noDocument(static_cast<IDispatch*>(nullptr));
  VARIANT missing;
  VariantInit(&missing);
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  DISPID named = 0;
  const struct {
    const char* name;
    DISPID event;
    std::vector<VARIANT> args;
    DISPID* named;
    HRESULT hr;
    UINT argErr;
    const char* log;
  } cases[] = {
      {"an event not in the map", kNotInMap, {one}, nullptr, S_OK, 77, ""},
      {"an entry without description", kOnUndescribed, {}, nullptr, S_OK, 77, ""},
      {"a description that does not fit the handler", kOnMisdescribed, {one}, nullptr, DISP_E_BADVARTYPE, 77, ""},
      {"too few arguments", kOnSave, {one}, nullptr, DISP_E_BADPARAMCOUNT, 77, ""},
      {"an argument that does not convert", kOnSave, {noDocument, text, missing}, nullptr, DISP_E_TYPEMISMATCH, 1, ""},
      {"a by-value argument left out", kOnCount, {missing}, nullptr, DISP_E_PARAMNOTOPTIONAL, 0, ""},
      {"a by-reference argument left out", kOnSave, {noDocument, one, missing}, nullptr, E_POINTER, 77, "save 1;"},
      {"a named argument", kOnCount, {one}, &named, DISP_E_NONAMEDARGS, 77, ""},
      {"a handler that throws", kOnThrow, {}, nullptr, E_FAIL, 77, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_->log.clear();
    UINT argErr = 77;
    EXPECT_EQ(source_.Fire(c.event, c.args, &argErr, c.named), c.hr);
    EXPECT_EQ(argErr, c.argErr);
    EXPECT_EQ(sink_->log, c.log);
  }
}

TEST_F(SinkTest, EachEventPartServesOnlyItsOwnInterfacesEntries) {
  FakeEventSource other(kOtherEvents);
  ASSERT_EQ(Advise(), S_OK);
  ASSERT_EQ(sink_->OtherPart::DispEventAdvise(other.unknown()), S_OK);
  EXPECT_EQ(source_.Fire(kOnCount, {CComVariant(1)}), S_OK);
  EXPECT_EQ(other.Fire(kOnCount, {CComVariant(2)}), S_OK);
  EXPECT_EQ(other.Fire(kOnSave, {}), S_OK);  // not an entry of the other interface
  EXPECT_EQ(sink_->log, "count 1;other count 2;");
  EXPECT_EQ(sink_->OtherPart::DispEventUnadvise(other.unknown()), S_OK);
  EXPECT_EQ(other.references, 0);
}

TEST_F(SinkTest, TheEventPartAnswersItsInterfaceIDispatchAndIUnknownItself) {
  ASSERT_EQ(Advise(), S_OK);
  IDispatch* part = source_.sink();
  for (const IID* iid : {&kDocumentEvents, &__uuidof(IDispatch), &__uuidof(IUnknown)}) {
    void* answered = nullptr;
    EXPECT_EQ(part->QueryInterface(*iid, &answered), S_OK);
    EXPECT_EQ(answered, static_cast<void*>(part));
    part->Release();
  }
  // Not the object's COM map: its interfaces are not the event part's.
  void* refused = &refused;
  EXPECT_EQ(part->QueryInterface(__uuidof(ITestThing), &refused), E_NOINTERFACE);
  EXPECT_EQ(refused, nullptr);
  // The part's references are the object's.
  EXPECT_EQ(sink_->m_dwRef, 2);
  part->AddRef();
  EXPECT_EQ(sink_->m_dwRef, 3);
  part->Release();
}

}  // namespace
