// The ATL subset's IDispEventImpl: a sink whose map gives no descriptions
// converts each event's arguments as the source's registered type library
// describes them, answers S_OK without a description, and lets a function
// without parameters serve an event whatever its arguments.
#include <atlbase.h>
#include <atlcom.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../atl_test_support.h"
#include "../fake_event_source.h"
#include "zel/guid.h"
#include "zelwin/type_library.h"

namespace {

constexpr GUID kLibrary = zel::GuidFromString("58C2A7D0-1E4B-4F3A-8C6D-9E0F1A2B3C40");
constexpr IID kPartEvents = zel::GuidFromString("58C2A7D1-1E4B-4F3A-8C6D-9E0F1A2B3C40");

enum : DISPID { kOnSave = 0x200, kOnRename, kOnCount, kOnIgnored, kOnMisdescribed, kNotInLibrary, kNotInMap };

const zelwin::ParameterDescription kSave[] = {
    {VT_DISPATCH, PARAMFLAG_FIN, L"Document"},
    {VT_I4, PARAMFLAG_FIN, L"Timing"},
    {VT_BYREF | VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOUT, L"HandlingCode"},
};
const zelwin::ParameterDescription kRename[] = {
    {VT_BSTR, PARAMFLAG_FIN, L"OldName"},
    {VT_BYREF | VT_BSTR, PARAMFLAG_FIN | PARAMFLAG_FOUT, L"NewName"},
};
const zelwin::ParameterDescription kCount[] = {{VT_I4, PARAMFLAG_FIN, L"Count"}};
const zelwin::ParameterDescription kIgnored[] = {{VT_BSTR, PARAMFLAG_FIN, L"A"}, {VT_VARIANT, PARAMFLAG_FIN, L"B"}};
const zelwin::FunctionDescription kFunctions[] = {
    {kOnSave, L"OnSave", kSave, std::size(kSave)},
    {kOnRename, L"OnRename", kRename, std::size(kRename)},
    {kOnCount, L"OnCount", kCount, std::size(kCount)},
    {kOnIgnored, L"OnIgnored", kIgnored, std::size(kIgnored)},
    {kOnMisdescribed, L"OnMisdescribed", kRename, std::size(kRename)},
    {kNotInMap, L"OnNotInMap", kCount, std::size(kCount)},
};
const zelwin::DispatchDescription kTypes[] = {{&kPartEvents, L"PartEvents", kFunctions, std::size(kFunctions)}};
const zelwin::LibraryDescription kDescription = {&kLibrary, 1, 0, L"PartLibrary", kTypes, std::size(kTypes)};

HRESULT Unserved() { return E_NOTIMPL; }

class CPartSink;
using PartEventsPart = IDispEventImpl<0, CPartSink, &kPartEvents, &kLibrary, 1, 0>;

class ATL_NO_VTABLE CPartSink : public CComObjectRootEx<CComSingleThreadModel>,
                                public ITestThing,
                                public PartEventsPart {
 public:
  BEGIN_COM_MAP(CPartSink)
  COM_INTERFACE_ENTRY(ITestThing)
  END_COM_MAP()

  BEGIN_SINK_MAP(CPartSink)
  SINK_ENTRY_EX(0, kPartEvents, kOnSave, &CPartSink::OnSave)
  SINK_ENTRY_EX(0, kPartEvents, kOnRename, &CPartSink::OnRename)
  SINK_ENTRY_EX(0, kPartEvents, kOnCount, &CPartSink::OnCount)
  SINK_ENTRY_EX(0, kPartEvents, kOnIgnored, &Unserved)
  SINK_ENTRY_EX(0, kPartEvents, kOnMisdescribed, &CPartSink::OnCount)
  SINK_ENTRY_EX(0, kPartEvents, kNotInLibrary, &CPartSink::OnCount)
  END_SINK_MAP()

  STDMETHOD(Poke)() override { return S_OK; }

  HRESULT OnSave(IDispatch* document, LONG timing, LONG* handling) {
    log += "save " + std::to_string(timing) + (document != nullptr ? " with document;" : ";");
    *handling = 515;
    return S_OK;
  }
  HRESULT OnRename(BSTR oldName, BSTR* newName) {
    log += "rename " + std::string(oldName, oldName + SysStringLen(oldName)) + ";";
    SysFreeString(*newName);
    *newName = SysAllocString(L"renamed");
    return S_OK;
  }
  HRESULT OnCount(LONG n) {
    log += "count " + std::to_string(n) + ";";
    return S_FALSE;
  }

  std::string log;
};

class DispEventImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(zelwin::RegisterTypeLibrary(kDescription), S_OK);
    CComObject<CPartSink>* created = nullptr;
    ASSERT_EQ(CComObject<CPartSink>::CreateInstance(&created), S_OK);
    sink_ = created;
    ASSERT_EQ(sink_->DispEventAdvise(source_.unknown()), S_OK);
  }
  void TearDown() override {
    EXPECT_EQ(sink_->DispEventUnadvise(source_.unknown()), S_OK);
    sink_.Release();
    EXPECT_EQ(source_.references, 0);
    IGNORE_RESULT(zelwin::UnregisterTypeLibrary(kLibrary, 1, 0));
  }

  FakeEventSource source_{kPartEvents};
  CComPtr<CComObject<CPartSink>> sink_;
};

TEST_F(DispEventImplTest, TheEventPartKeepsItsLibraryAndInterface) {
  EXPECT_TRUE(IsEqualGUID(sink_->m_libid, kLibrary));
  EXPECT_EQ(sink_->m_wMajorVerNum, 1);
  EXPECT_EQ(sink_->m_wMinorVerNum, 0);
  EXPECT_TRUE(IsEqualIID(sink_->m_iid, kPartEvents));
}

TEST_F(DispEventImplTest, ConvertsArgumentsAsTheLibraryDescribesThem) {
  CountingObject document;
  LONG handling = 514;
  VARIANT handlingRef;
  handlingRef.vt = VT_BYREF | VT_I4;
  handlingRef.plVal = &handling;
  // The timing arrives as text and is converted to the described VT_I4.
  EXPECT_EQ(source_.Fire(kOnSave, {CComVariant(static_cast<IDispatch*>(&document)), CComVariant(L"4097"), handlingRef}),
            S_OK);
  EXPECT_EQ(handling, 515);

  CComBSTR name(L"before");
  VARIANT nameRef;
  nameRef.vt = VT_BYREF | VT_BSTR;
  nameRef.pbstrVal = &name.m_str;
  EXPECT_EQ(source_.Fire(kOnRename, {CComVariant(L"old"), nameRef}), S_OK);
  EXPECT_TRUE(name == L"renamed");

  EXPECT_EQ(source_.Fire(kOnCount, {CComVariant(7)}), S_FALSE) << "the handler's own answer";
  EXPECT_EQ(sink_->log, "save 4097 with document;rename old;count 7;");
  EXPECT_EQ(document.references(), 0);
}

TEST_F(DispEventImplTest, EventsWithoutDescriptionOrEntryAndUnservedEvents) {
  const CComVariant one(1);
  const struct {
    const char* name;
    DISPID event;
    std::vector<VARIANT> args;
    HRESULT expected;
  } cases[] = {
      {"described, not in the map", kNotInMap, {one}, S_OK},
      {"in the map, not described", kNotInLibrary, {one}, S_OK},
      {"served by a function that reads no argument", kOnIgnored, {one, one}, E_NOTIMPL},
      {"a description that does not fit the handler", kOnMisdescribed, {one, one}, DISP_E_BADVARTYPE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(source_.Fire(c.event, c.args), c.expected);
  }
  EXPECT_EQ(sink_->log, "");
}

TEST_F(DispEventImplTest, WithoutTheRegisteredLibraryEveryEventIsAnsweredSOkAndDoesNothing) {
  ASSERT_EQ(zelwin::UnregisterTypeLibrary(kLibrary, 1, 0), S_OK);
  LONG handling = 514;
  VARIANT handlingRef;
  handlingRef.vt = VT_BYREF | VT_I4;
  handlingRef.plVal = &handling;
  EXPECT_EQ(source_.Fire(kOnSave, {CComVariant(static_cast<IDispatch*>(nullptr)), CComVariant(4097), handlingRef}),
            S_OK);
  EXPECT_EQ(source_.Fire(kOnIgnored, {CComVariant(1), CComVariant(2)}), S_OK);
  EXPECT_EQ(handling, 514);
  EXPECT_EQ(sink_->log, "");
  // A library registered after the sink was made is read at the next event.
  ASSERT_EQ(zelwin::RegisterTypeLibrary(kDescription), S_OK);
  EXPECT_EQ(source_.Fire(kOnCount, {CComVariant(3)}), S_FALSE);
  EXPECT_EQ(sink_->log, "count 3;");
}

}  // namespace
