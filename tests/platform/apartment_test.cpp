// Single-threaded apartments and the marshalling of an automation object
// between them: the calls run in the object's apartment, which receives them
// while it dispatches messages.

#include <ole2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "apartment_support.h"

namespace {

using apartment_support::kPatience;
using apartment_support::PumpingApartment;
using apartment_support::RunInNewApartment;
using apartment_support::StartThread;
using apartment_support::WaitDispatching;

constexpr LONG kValue = 42;

// An interface that nobody registered a proxy for, which the object has.
constexpr IID kUnregisteredIid = {0x6A1E4C1D, 0x5B0F, 0x4C8E, {0x9D, 0x3A, 0x2F, 0x17, 0xB0, 0xC4, 0xE9, 0x10}};

// An automation object whose value property (DISPID_VALUE) is a VT_I4 and
// that notes the thread of each call. Its references are counted without a
// lock: a proxy touches them only in the object's apartment.
class ThreadNotingDispatch : public IDispatch {
 public:
  ULONG references() const { return references_; }
  DWORD invokedOn() const { return invokedOn_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) && !IsEqualIID(riid, kUnregisteredIid)) {
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS*, VARIANT* pVarResult,
                                   EXCEPINFO*, UINT*) override {
    invokedOn_ = GetCurrentThreadId();
    if (dispIdMember != DISPID_VALUE || !(wFlags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (!pVarResult) return E_POINTER;
    VariantInit(pVarResult);
    pVarResult->vt = VT_I4;
    pVarResult->lVal = kValue;
    return S_OK;
  }

 private:
  ULONG references_ = 1;
  DWORD invokedOn_ = 0;
};

// Reads the value property; the value, or -1 with the failure in result.
LONG ReadValue(IDispatch* object, HRESULT& result) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT value;
  VariantInit(&value);
  result = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                          nullptr);
  const LONG read = SUCCEEDED(result) && value.vt == VT_I4 ? value.lVal : -1;
  VariantClear(&value);
  return read;
}

// The test thread is a single-threaded apartment: the object's home.
class ApartmentTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
  void TearDown() override {
    apartment_support::DispatchWaiting();
    CoUninitialize();
  }

  IStream* Marshal(IUnknown* object) {
    IStream* stream = nullptr;
    EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, object, &stream), S_OK);
    return stream;
  }

  ThreadNotingDispatch object_;
};

TEST_F(ApartmentTest, AnotherApartmentCallsTheObjectInItsOwnApartment) {
  IStream* stream = Marshal(&object_);
  ASSERT_NE(stream, nullptr);
  DWORD calledFrom = 0;
  HRESULT invoked = E_FAIL;
  LONG value = 0;
  const HRESULT ran = RunInNewApartment([&]() -> HRESULT {
    calledFrom = GetCurrentThreadId();
    IDispatch* proxy = nullptr;
    const HRESULT unmarshalled =
        CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&proxy));
    if (FAILED(unmarshalled)) return unmarshalled;
    if (proxy == &object_) return E_UNEXPECTED;  // another apartment needs a proxy
    value = ReadValue(proxy, invoked);
    proxy->Release();
    return S_OK;
  });
  ASSERT_EQ(ran, S_OK);
  EXPECT_EQ(invoked, S_OK);
  EXPECT_EQ(value, kValue);
  EXPECT_EQ(object_.invokedOn(), GetCurrentThreadId());  // the apartment's thread, while it dispatched
  EXPECT_NE(object_.invokedOn(), calledFrom);
  EXPECT_EQ(object_.references(), 1u);  // the proxy gave its reference back
}

TEST_F(ApartmentTest, TheObjectsOwnApartmentGetsTheObjectItself) {
  IStream* stream = Marshal(&object_);
  ASSERT_NE(stream, nullptr);
  IDispatch* unmarshalled = nullptr;
  ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&unmarshalled)), S_OK);
  EXPECT_EQ(unmarshalled, static_cast<IDispatch*>(&object_));
  unmarshalled->Release();
  EXPECT_EQ(object_.references(), 1u);
}

// A proxy marshalled on reaches the object itself: the apartment that passed
// it on is blocked (it dispatches nothing) while the third one calls.
TEST_F(ApartmentTest, AProxyPassedOnCallsTheObjectDirectly) {
  IStream* first = Marshal(&object_);
  ASSERT_NE(first, nullptr);
  IStream* second = nullptr;
  HANDLE passedOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE middle = StartThread([&]() -> DWORD {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    IDispatch* proxy = nullptr;
    HRESULT result = CoGetInterfaceAndReleaseStream(first, IID_IDispatch, reinterpret_cast<void**>(&proxy));
    if (SUCCEEDED(result)) result = CoMarshalInterThreadInterfaceInStream(IID_IDispatch, proxy, &second);
    SetEvent(passedOn);
    WaitForSingleObject(finish, kPatience);  // blocked: no call can reach this apartment
    if (proxy) proxy->Release();
    CoUninitialize();
    return SUCCEEDED(result) ? 0 : 2;
  });
  ASSERT_NE(middle, nullptr);
  ASSERT_EQ(WaitDispatching(passedOn), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_NE(second, nullptr);

  HRESULT invoked = E_FAIL;
  LONG value = 0;
  EXPECT_EQ(RunInNewApartment([&]() -> HRESULT {
              IDispatch* proxy = nullptr;
              const HRESULT result =
                  CoGetInterfaceAndReleaseStream(second, IID_IDispatch, reinterpret_cast<void**>(&proxy));
              if (FAILED(result)) return result;
              value = ReadValue(proxy, invoked);
              proxy->Release();
              return S_OK;
            }),
            S_OK);
  EXPECT_EQ(invoked, S_OK);
  EXPECT_EQ(value, kValue);
  EXPECT_EQ(object_.invokedOn(), GetCurrentThreadId());

  SetEvent(finish);
  EXPECT_EQ(WaitDispatching(middle), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD exitCode = 1;
  EXPECT_TRUE(GetExitCodeThread(middle, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(object_.references(), 1u);
  CloseHandle(middle);
  CloseHandle(passedOn);
  CloseHandle(finish);
}

// The object lives in an apartment on another thread that pumps messages;
// the test thread calls it through its proxy.
TEST_F(ApartmentTest, AnApartmentThatPumpsMessagesAnswersCalls) {
  PumpingApartment home;
  ASSERT_TRUE(home.started());
  ThreadNotingDispatch remote;
  IStream* stream = nullptr;
  ASSERT_TRUE(home.Run([&] { CoMarshalInterThreadInterfaceInStream(IID_IDispatch, &remote, &stream); }));
  ASSERT_NE(stream, nullptr);
  IDispatch* proxy = nullptr;
  ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&proxy)), S_OK);
  HRESULT invoked = E_FAIL;
  EXPECT_EQ(ReadValue(proxy, invoked), kValue);
  EXPECT_EQ(invoked, S_OK);
  EXPECT_EQ(remote.invokedOn(), home.threadId());
  proxy->Release();
  home.Stop();
  EXPECT_EQ(remote.references(), 1u);
}

TEST_F(ApartmentTest, AnInterfaceWithoutProxyCannotBeMarshalled) {
  IStream* stream = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(kUnregisteredIid, &object_, &stream), E_NOINTERFACE);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(object_.references(), 1u);
}

TEST_F(ApartmentTest, AThreadOutsideEveryApartmentCannotUnmarshal) {
  IStream* stream = Marshal(&object_);
  ASSERT_NE(stream, nullptr);
  HRESULT unmarshalled = S_OK;
  IDispatch* proxy = nullptr;
  std::thread([&] {
    unmarshalled = CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&proxy));
  }).join();
  EXPECT_EQ(unmarshalled, CO_E_NOTINITIALIZED);
  EXPECT_EQ(proxy, nullptr);
}

// The proxy belongs to the apartment that unmarshalled it (which stays
// alive, blocked, meanwhile): no other thread may call through it, not even
// the object's own.
TEST_F(ApartmentTest, AProxyWorksOnlyInTheApartmentThatReceivedIt) {
  IStream* stream = Marshal(&object_);
  ASSERT_NE(stream, nullptr);
  IDispatch* proxy = nullptr;
  HANDLE received = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE owner = StartThread([&]() -> DWORD {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&proxy));
    SetEvent(received);
    WaitForSingleObject(finish, kPatience);
    if (proxy) proxy->Release();
    CoUninitialize();
    return 0;
  });
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(WaitDispatching(received), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_NE(proxy, nullptr);

  HRESULT fromAnotherApartment = S_OK;
  EXPECT_EQ(RunInNewApartment([&] {
              ReadValue(proxy, fromAnotherApartment);
              return S_OK;
            }),
            S_OK);
  HRESULT fromNoApartment = S_OK;
  std::thread([&] { ReadValue(proxy, fromNoApartment); }).join();
  HRESULT fromTheObjectsApartment = S_OK;
  ReadValue(proxy, fromTheObjectsApartment);
  EXPECT_EQ(fromAnotherApartment, RPC_E_WRONG_THREAD);
  EXPECT_EQ(fromNoApartment, RPC_E_WRONG_THREAD);
  EXPECT_EQ(fromTheObjectsApartment, RPC_E_WRONG_THREAD);
  EXPECT_EQ(object_.invokedOn(), 0u);

  SetEvent(finish);
  EXPECT_EQ(WaitDispatching(owner), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(object_.references(), 1u);
  CloseHandle(owner);
  CloseHandle(received);
  CloseHandle(finish);
}

TEST_F(ApartmentTest, AProxyOfAnApartmentThatEndedIsNotConnected) {
  IStream* stream = Marshal(&object_);
  ASSERT_NE(stream, nullptr);
  IDispatch* proxy = nullptr;
  ASSERT_EQ(RunInNewApartment([&] {
              return CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&proxy));
            }),
            S_OK);
  ASSERT_NE(proxy, nullptr);
  HRESULT invoked = S_OK;
  ReadValue(proxy, invoked);
  EXPECT_EQ(invoked, CO_E_OBJNOTCONNECTED);
  proxy->Release();
}

TEST_F(ApartmentTest, TheEndOfTheObjectsApartmentDisconnectsItsProxies) {
  PumpingApartment home;
  ASSERT_TRUE(home.started());
  ThreadNotingDispatch remote;
  IStream* stream = nullptr;
  ASSERT_TRUE(home.Run([&] { CoMarshalInterThreadInterfaceInStream(IID_IDispatch, &remote, &stream); }));
  ASSERT_NE(stream, nullptr);
  IDispatch* proxy = nullptr;
  ASSERT_EQ(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&proxy)), S_OK);
  HRESULT invoked = E_FAIL;
  EXPECT_EQ(ReadValue(proxy, invoked), kValue);
  home.Stop();
  EXPECT_EQ(remote.references(), 1u);  // the apartment's end released what it held for the proxy
  // The failure differs between runtimes (Wine: RPC_S_UNKNOWN_IF); the Linux
  // stand-in's, RPC_E_DISCONNECTED, is checked among its own cases.
  EXPECT_EQ(ReadValue(proxy, invoked), -1);
  EXPECT_TRUE(FAILED(invoked)) << std::hex << invoked;
  proxy->Release();
}

}  // namespace
