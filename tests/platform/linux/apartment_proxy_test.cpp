// The Linux COM runtime's own side of apartments: proxies from registered
// factories, the calls into an apartment (CallInApartment) with the
// re-entrancy of a waiting caller, and the end of an apartment.

#include <ole2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "../apartment_support.h"
#include "zelwin/apartment.h"

// Interfaces of the cases, declared where the IID declarations must stand.
// {6A1E4C1D-5B0F-4C8E-9D3A-2F17B0C4E901}
MIDL_INTERFACE("6A1E4C1D-5B0F-4C8E-9D3A-2F17B0C4E901")
ITestCounter : public IUnknown { virtual HRESULT STDMETHODCALLTYPE Increment(LONG * value) = 0; };
__CRT_UUID_DECL(ITestCounter, 0x6A1E4C1D, 0x5B0F, 0x4C8E, 0x9D, 0x3A, 0x2F, 0x17, 0xB0, 0xC4, 0xE9, 0x01)

// {6A1E4C1D-5B0F-4C8E-9D3A-2F17B0C4E902}: an interface nobody can marshal.
MIDL_INTERFACE("6A1E4C1D-5B0F-4C8E-9D3A-2F17B0C4E902")
ITestUnmarshallable : public IUnknown{};
__CRT_UUID_DECL(ITestUnmarshallable, 0x6A1E4C1D, 0x5B0F, 0x4C8E, 0x9D, 0x3A, 0x2F, 0x17, 0xB0, 0xC4, 0xE9, 0x02)

namespace {

using apartment_support::kPatience;
using apartment_support::PumpingApartment;

// A counter that is also an automation object and has ITestUnmarshallable; it
// notes the thread of each increment. Only its apartment touches its
// reference count.
class Counter : public ITestCounter, public IDispatch, public ITestUnmarshallable {
 public:
  ULONG references() const { return references_; }
  DWORD incrementedOn() const { return incrementedOn_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(ITestCounter))) {
      *ppv = static_cast<ITestCounter*>(this);
    } else if (IsEqualIID(riid, IID_IDispatch)) {
      *ppv = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(riid, __uuidof(ITestUnmarshallable))) {
      *ppv = static_cast<ITestUnmarshallable*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE Increment(LONG* value) override {
    incrementedOn_ = GetCurrentThreadId();
    *value = ++count_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  ULONG references_ = 1;
  LONG count_ = 0;
  DWORD incrementedOn_ = 0;
};

class CounterProxy final : public zelwin::ApartmentProxy<ITestCounter> {
 public:
  using ApartmentProxy::ApartmentProxy;
  HRESULT STDMETHODCALLTYPE Increment(LONG* value) override {
    return Forward([&] { return Object()->Increment(value); });
  }
};

std::atomic<int> proxiesMade{0};

HRESULT MakeCounterProxy(IUnknown* object, DWORD, REFIID, void** proxy) {
  ++proxiesMade;
  return zelwin::CreateProxy<CounterProxy>(object, proxy);
}

// The counter lives in an apartment on its own thread; the test thread is a
// single-threaded apartment that receives proxies.
class ApartmentProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_TRUE(home_.started());
    zelwin::RegisterProxyFactory(__uuidof(ITestCounter), MakeCounterProxy);
    proxiesMade = 0;
  }
  void TearDown() override {
    zelwin::UnregisterProxyFactory(__uuidof(ITestCounter));
    home_.Stop();
    EXPECT_EQ(counter_.references(), 1u) << "every reference that the runtime took is given back";
    apartment_support::DispatchWaiting();
    CoUninitialize();
  }

  // Marshals the counter's iid interface in its home apartment.
  HRESULT MarshalAtHome(REFIID iid, IStream** stream) {
    HRESULT marshalled = E_FAIL;
    EXPECT_TRUE(home_.Run([&] { marshalled = CoMarshalInterThreadInterfaceInStream(iid, AsCounter(), stream); }));
    return marshalled;
  }

  template <typename Interface>
  Interface* UnmarshalHere(REFIID iid) {
    IStream* stream = nullptr;
    if (FAILED(MarshalAtHome(iid, &stream))) return nullptr;
    Interface* proxy = nullptr;
    EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, iid, reinterpret_cast<void**>(&proxy)), S_OK);
    return proxy;
  }

  ITestCounter* AsCounter() { return &counter_; }

  PumpingApartment home_;
  Counter counter_;
};

TEST_F(ApartmentProxyTest, ARegisteredFactoryBuildsTheProxyThatCallsTheHomeApartment) {
  ITestCounter* proxy = UnmarshalHere<ITestCounter>(__uuidof(ITestCounter));
  ASSERT_NE(proxy, nullptr);
  EXPECT_NE(proxy, AsCounter());
  EXPECT_EQ(proxiesMade, 1);
  LONG value = 0;
  EXPECT_EQ(proxy->Increment(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(counter_.incrementedOn(), home_.threadId());
  proxy->Release();
}

TEST_F(ApartmentProxyTest, WithoutItsFactoryTheInterfaceCannotBeMarshalled) {
  zelwin::UnregisterProxyFactory(__uuidof(ITestCounter));
  IStream* stream = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(MarshalAtHome(__uuidof(ITestCounter), &stream), E_NOINTERFACE);
  EXPECT_EQ(stream, nullptr);
}

TEST_F(ApartmentProxyTest, TheSameObjectUnmarshalledTwiceInOneApartmentIsOneProxy) {
  ITestCounter* first = UnmarshalHere<ITestCounter>(__uuidof(ITestCounter));
  ITestCounter* second = UnmarshalHere<ITestCounter>(__uuidof(ITestCounter));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(proxiesMade, 1);
  second->Release();
  LONG value = 0;
  EXPECT_EQ(first->Increment(&value), S_OK);  // the first reference still holds it
  first->Release();
}

TEST_F(ApartmentProxyTest, AnotherInterfaceOfTheObjectIsAskedInItsApartment) {
  IDispatch* dispatch = UnmarshalHere<IDispatch>(IID_IDispatch);
  ASSERT_NE(dispatch, nullptr);
  ITestCounter* counter = nullptr;
  ASSERT_EQ(dispatch->QueryInterface(__uuidof(ITestCounter), reinterpret_cast<void**>(&counter)), S_OK);
  LONG value = 0;
  EXPECT_EQ(counter->Increment(&value), S_OK);
  EXPECT_EQ(counter_.incrementedOn(), home_.threadId());
  IUnknown* unmarshallable = nullptr;
  EXPECT_EQ(dispatch->QueryInterface(__uuidof(ITestUnmarshallable), reinterpret_cast<void**>(&unmarshallable)),
            E_NOINTERFACE);
  EXPECT_EQ(unmarshallable, nullptr);
  IUnknown* missing = nullptr;
  EXPECT_EQ(dispatch->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&missing)), E_NOINTERFACE);
  counter->Release();
  dispatch->Release();
}

// The reference stays with the object's apartment, whose end releases it
// (TearDown checks that).
TEST_F(ApartmentProxyTest, AStreamReleasedUnreadLeavesItsReferenceToTheApartment) {
  IStream* stream = nullptr;
  ASSERT_EQ(MarshalAtHome(__uuidof(ITestCounter), &stream), S_OK);
  stream->Release();
  ULONG held = 0;
  ASSERT_TRUE(home_.Run([&] { held = counter_.references(); }));
  EXPECT_EQ(held, 2u);
}

TEST_F(ApartmentProxyTest, TheEndOfTheHomeApartmentDisconnectsItsProxies) {
  ITestCounter* proxy = UnmarshalHere<ITestCounter>(__uuidof(ITestCounter));
  ASSERT_NE(proxy, nullptr);
  home_.Stop();
  LONG value = 0;
  EXPECT_EQ(proxy->Increment(&value), RPC_E_DISCONNECTED);
  EXPECT_EQ(counter_.incrementedOn(), 0u);
  proxy->Release();
}

// The test thread's apartment holds the object that an apartment on another
// thread calls through a proxy marshalled there.
TEST_F(ApartmentProxyTest, MarshallingAProxyOnHandsOnTheObjectItself) {
  ITestCounter* proxy = UnmarshalHere<ITestCounter>(__uuidof(ITestCounter));
  ASSERT_NE(proxy, nullptr);
  IStream* stream = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(__uuidof(ITestCounter), proxy, &stream), S_OK);
  // The home apartment unmarshals the proxy of its own object: the object.
  ITestCounter* atHome = nullptr;
  ASSERT_TRUE(home_.Run(
      [&] { CoGetInterfaceAndReleaseStream(stream, __uuidof(ITestCounter), reinterpret_cast<void**>(&atHome)); }));
  EXPECT_EQ(atHome, AsCounter());
  ASSERT_TRUE(home_.Run([&] { atHome->Release(); }));
  proxy->Release();
}

// Calls into an apartment directly: the home apartment on its thread, the
// test thread's own apartment as the caller that waits.
class CallInApartmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_TRUE(home_.started());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = NotingProc;
    windowClass.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    dispatched_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  void TearDown() override {
    home_.Stop();
    DestroyWindow(window_);
    UnregisterClassW(kClassName, nullptr);
    CloseHandle(dispatched_);
    apartment_support::DispatchWaiting();
    CoUninitialize();
  }

  // The window sets the event when it receives kNote.
  static LRESULT CALLBACK NotingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNote) return SetEvent(reinterpret_cast<HANDLE>(lParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  static constexpr const wchar_t* kClassName = L"ZelwinCallInApartmentTest";
  static constexpr UINT kNote = WM_APP + 5;

  PumpingApartment home_;
  HWND window_ = nullptr;
  HANDLE dispatched_ = nullptr;
};

TEST_F(CallInApartmentTest, TheCallRunsOnTheApartmentsThread) {
  DWORD ranOn = 0;
  EXPECT_EQ(zelwin::CallInApartment(home_.threadId(),
                                    [&] {
                                      ranOn = GetCurrentThreadId();
                                      return S_FALSE;
                                    }),
            S_FALSE);
  EXPECT_EQ(ranOn, home_.threadId());
  EXPECT_EQ(zelwin::CallInApartment(GetCurrentThreadId(),
                                    [&] {
                                      ranOn = GetCurrentThreadId();
                                      return S_OK;
                                    }),
            S_OK);
  EXPECT_EQ(ranOn, GetCurrentThreadId());  // the caller's own apartment: at once
}

TEST_F(CallInApartmentTest, TheWaitingCallerDispatchesAMessagePostedToIt) {
  // The call waits until the caller's window has received the message: it
  // ends only because the caller dispatches while it waits.
  const HRESULT result = zelwin::CallInApartment(home_.threadId(), [&] {
    PostMessageW(window_, kNote, 0, reinterpret_cast<LPARAM>(dispatched_));
    return WaitForSingleObject(dispatched_, kPatience) == WAIT_OBJECT_0 ? S_OK : E_FAIL;
  });
  EXPECT_EQ(result, S_OK);
}

TEST_F(CallInApartmentTest, TheWaitingCallerRunsACallBackIntoItsApartment) {
  const DWORD caller = GetCurrentThreadId();
  DWORD nestedOn = 0;
  const HRESULT result = zelwin::CallInApartment(home_.threadId(), [&] {
    return zelwin::CallInApartment(caller, [&] {
      nestedOn = GetCurrentThreadId();
      return S_OK;
    });
  });
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(nestedOn, caller);
}

TEST_F(CallInApartmentTest, AQuitTakenWhileWaitingIsPostedAgain) {
  PostQuitMessage(3);
  EXPECT_EQ(zelwin::CallInApartment(home_.threadId(), [] { return S_OK; }), S_OK);
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
}

TEST_F(CallInApartmentTest, ACallThatThrowsIsAServerFault) {
  EXPECT_EQ(zelwin::CallInApartment(home_.threadId(), []() -> HRESULT { throw std::runtime_error("lost"); }),
            RPC_E_SERVERFAULT);
}

TEST_F(CallInApartmentTest, AnEndedApartmentIsDisconnected) {
  const DWORD ended = home_.threadId();
  home_.Stop();
  bool ran = false;
  EXPECT_EQ(zelwin::CallInApartment(ended,
                                    [&] {
                                      ran = true;
                                      return S_OK;
                                    }),
            RPC_E_DISCONNECTED);
  EXPECT_FALSE(ran);
}

// The apartment ends while the call waits in it: the end answers the call.
TEST_F(CallInApartmentTest, ACallWaitingWhenTheApartmentEndsIsDisconnected) {
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD threadId = 0;
  HANDLE thread = apartment_support::StartThread(
      [&]() -> DWORD {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        SetEvent(entered);
        WaitForSingleObject(dispatched_, kPatience);  // dispatches nothing meanwhile
        CoUninitialize();
        return 0;
      },
      0, &threadId);
  ASSERT_EQ(WaitForSingleObject(entered, kPatience), static_cast<DWORD>(WAIT_OBJECT_0));
  // Dispatched by the waiting caller, the message lets the apartment end.
  ASSERT_TRUE(PostMessageW(window_, kNote, 0, reinterpret_cast<LPARAM>(dispatched_)));
  bool ran = false;
  EXPECT_EQ(zelwin::CallInApartment(threadId,
                                    [&] {
                                      ran = true;
                                      return S_OK;
                                    }),
            RPC_E_DISCONNECTED);
  EXPECT_FALSE(ran);
  EXPECT_EQ(WaitForSingleObject(thread, kPatience), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(thread);
  CloseHandle(entered);
}

// A caller outside every single-threaded apartment just waits.
TEST_F(CallInApartmentTest, ACallerWithoutApartmentWaitsForTheAnswer) {
  HRESULT result = E_FAIL;
  DWORD ranOn = 0;
  std::thread([&] {
    result = zelwin::CallInApartment(home_.threadId(), [&] {
      ranOn = GetCurrentThreadId();
      return S_OK;
    });
  }).join();
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(ranOn, home_.threadId());
}

}  // namespace
