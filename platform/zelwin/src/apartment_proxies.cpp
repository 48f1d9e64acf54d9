// The proxies of the COM runtime: which factory builds the proxy of an
// interface, the proxies alive in each apartment with the reference that
// each holds to its object, and what a proxy asks of the runtime.
//
// A proxy's reference is the runtime's, not the proxy's: the runtime gives
// it back in the object's apartment when the proxy's last reference goes,
// and the object's apartment releases it when it ends first. Marshalling a
// proxy hands on a new reference to the object itself, so that a proxy of a
// proxy calls the object's apartment directly, as on Windows.

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apartments.h"
#include "guard.h"
#include "zelwin/apartment.h"

namespace {

using zelwin::detail::ApartmentPtr;
using zelwin::detail::ExportedReference;
using zelwin::detail::NoThrow;
using zelwin::detail::NoThrowVoid;

class UnknownProxy final : public zelwin::ApartmentProxy<IUnknown> {
 public:
  using ApartmentProxy::ApartmentProxy;
};

class DispatchObjectProxy final : public zelwin::DispatchProxy<IDispatch> {
 public:
  using DispatchProxy::DispatchProxy;
};

HRESULT MakeUnknownProxy(IUnknown* object, DWORD, REFIID, void** proxy) {
  return zelwin::CreateProxy<UnknownProxy>(object, proxy);
}

HRESULT MakeDispatchProxy(IUnknown* object, DWORD, REFIID, void** proxy) {
  return zelwin::CreateProxy<DispatchObjectProxy>(object, proxy);
}

struct LiveProxy {
  ExportedReference reference;  // the object that the proxy calls
  ApartmentPtr client;          // the apartment that received the proxy
};

struct Proxies {
  std::mutex guard;
  std::vector<std::pair<IID, zelwin::ProxyFactory>> factories;
  std::unordered_map<IUnknown*, LiveProxy> live;
};

Proxies& TheProxies() {
  static Proxies& proxies = *new Proxies;  // outlives every module's static destructors
  return proxies;
}

zelwin::ProxyFactory FactoryOf(REFIID iid) {
  if (IsEqualIID(iid, IID_IUnknown)) return MakeUnknownProxy;
  if (IsEqualIID(iid, IID_IDispatch)) return MakeDispatchProxy;
  Proxies& proxies = TheProxies();
  std::lock_guard<std::mutex> lock(proxies.guard);
  const auto it = std::find_if(proxies.factories.begin(), proxies.factories.end(),
                               [&](const auto& entry) { return IsEqualIID(entry.first, iid); });
  return it == proxies.factories.end() ? nullptr : it->second;
}

IUnknown* Key(const IUnknown* proxy) { return const_cast<IUnknown*>(proxy); }

// The object behind a proxy as the calling thread may use it: the proxy works
// only in the apartment that received it, and only while that lasts.
struct Target {
  ApartmentPtr apartment;
  IUnknown* object;
};

HRESULT TargetOf(const IUnknown* proxy, Target& target) {
  const ApartmentPtr own = zelwin::detail::CurrentApartment();
  Proxies& proxies = TheProxies();
  std::lock_guard<std::mutex> lock(proxies.guard);
  const auto it = proxies.live.find(Key(proxy));
  if (it == proxies.live.end()) return CO_E_OBJNOTCONNECTED;  // not one of the runtime's proxies
  if (zelwin::detail::HasEnded(*it->second.client)) return CO_E_OBJNOTCONNECTED;
  if (it->second.client != own) return RPC_E_WRONG_THREAD;
  target = Target{it->second.reference.apartment, it->second.reference.object};
  return S_OK;
}

// The proxy of the reference in the client apartment, which takes the
// reference over. A single-threaded apartment that holds a proxy of the
// same interface of the same object already gets that one again, so that
// identity holds there. (A proxy in the multithreaded apartment may lose its
// last reference on another thread at any moment; those are not shared.)
HRESULT ProxyFor(const ApartmentPtr& client, ExportedReference&& reference, IUnknown** proxy) {
  *proxy = nullptr;
  if (!zelwin::detail::IsMultithreaded(*client)) {
    Proxies& proxies = TheProxies();
    std::unique_lock<std::mutex> lock(proxies.guard);
    for (const auto& [live, entry] : proxies.live) {
      if (entry.client != client || entry.reference.apartment != reference.apartment ||
          entry.reference.identity != reference.identity || !IsEqualIID(entry.reference.iid, reference.iid)) {
        continue;
      }
      live->AddRef();
      *proxy = live;
      break;
    }
    lock.unlock();
    if (*proxy) {
      zelwin::detail::GiveBack(reference);
      return S_OK;
    }
  }
  const zelwin::ProxyFactory factory = FactoryOf(reference.iid);
  void* made = nullptr;
  const HRESULT built =
      factory ? factory(reference.object, zelwin::detail::ThreadOf(*reference.apartment), reference.iid, &made)
              : E_NOINTERFACE;
  if (FAILED(built) || !made) {
    zelwin::detail::GiveBack(reference);
    return FAILED(built) ? built : E_UNEXPECTED;
  }
  auto* madeProxy = static_cast<IUnknown*>(made);
  {
    Proxies& proxies = TheProxies();
    std::lock_guard<std::mutex> lock(proxies.guard);
    proxies.live.emplace(madeProxy, LiveProxy{std::move(reference), client});
  }
  *proxy = madeProxy;
  return S_OK;
}

}  // namespace

namespace zelwin::detail {

HRESULT Marshal(IUnknown* object, REFIID iid, ExportedReference& reference) {
  const ApartmentPtr own = CurrentApartment();
  if (!own) return CO_E_NOTINITIALIZED;
  if (!FactoryOf(iid)) return E_NOINTERFACE;
  IUnknown* asked = nullptr;
  HRESULT result = object->QueryInterface(iid, reinterpret_cast<void**>(&asked));
  if (FAILED(result)) return result;
  std::optional<LiveProxy> proxy;
  {
    Proxies& proxies = TheProxies();
    std::lock_guard<std::mutex> lock(proxies.guard);
    const auto it = proxies.live.find(asked);
    if (it != proxies.live.end()) proxy = it->second;
  }
  if (!proxy) {
    result = Export(own, asked, iid, reference);
  } else if (proxy->client != own) {
    result = RPC_E_WRONG_THREAD;
  } else {
    result = Export(proxy->reference.apartment, proxy->reference.object, iid, reference);
  }
  asked->Release();
  return result;
}

HRESULT Unmarshal(ExportedReference& reference, REFIID iid, void** ppv) {
  *ppv = nullptr;
  const ApartmentPtr own = CurrentApartment();
  if (!own) {
    // The reference stays with the object's apartment until that ends, as
    // on Windows: giving it back would call an apartment that may not be
    // dispatching messages now.
    reference = ExportedReference{};
    return CO_E_NOTINITIALIZED;
  }
  if (HasEnded(*reference.apartment)) {
    reference = ExportedReference{};  // released at that end
    return RPC_E_DISCONNECTED;
  }
  if (reference.apartment == own) {
    const HRESULT found = reference.object->QueryInterface(iid, ppv);
    GiveBack(reference);
    return found;
  }
  IUnknown* proxy = nullptr;
  const HRESULT built = ProxyFor(own, std::move(reference), &proxy);
  reference = ExportedReference{};
  if (FAILED(built)) return built;
  const HRESULT found = proxy->QueryInterface(iid, ppv);
  proxy->Release();
  return found;
}

HRESULT CallThroughProxy(const IUnknown* proxy, const std::function<HRESULT()>& call) {
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&] {
    Target target;
    const HRESULT usable = TargetOf(proxy, target);
    return FAILED(usable) ? usable : CallIn(target.apartment, call);
  });
}

HRESULT QueryThroughProxy(const IUnknown* proxy, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    Target target;
    HRESULT result = TargetOf(proxy, target);
    if (FAILED(result)) return result;
    // An interface without a proxy cannot reach this apartment, whether the
    // object has it or not.
    if (!FactoryOf(iid)) return E_NOINTERFACE;
    ExportedReference reference;
    result = Export(target.apartment, target.object, iid, reference);
    if (FAILED(result)) return result;
    IUnknown* made = nullptr;
    result = ProxyFor(CurrentApartment(), std::move(reference), &made);
    if (SUCCEEDED(result)) *object = made;
    return result;
  });
}

void ForgetProxy(const IUnknown* proxy) {
  NoThrowVoid([&] {
    std::optional<ExportedReference> reference;
    {
      Proxies& proxies = TheProxies();
      std::lock_guard<std::mutex> lock(proxies.guard);
      const auto it = proxies.live.find(Key(proxy));
      if (it == proxies.live.end()) return;
      reference = std::move(it->second.reference);
      proxies.live.erase(it);
    }
    GiveBack(*reference);
  });
}

}  // namespace zelwin::detail

namespace zelwin {

void RegisterProxyFactory(REFIID iid, ProxyFactory factory) {
  detail::NoThrowVoid([&] {
    Proxies& proxies = TheProxies();
    std::lock_guard<std::mutex> lock(proxies.guard);
    const auto it = std::find_if(proxies.factories.begin(), proxies.factories.end(),
                                 [&](const auto& entry) { return IsEqualIID(entry.first, iid); });
    if (it != proxies.factories.end()) {
      it->second = factory;
    } else {
      proxies.factories.emplace_back(iid, factory);
    }
  });
}

void UnregisterProxyFactory(REFIID iid) {
  detail::NoThrowVoid([&] {
    Proxies& proxies = TheProxies();
    std::lock_guard<std::mutex> lock(proxies.guard);
    std::erase_if(proxies.factories, [&](const auto& entry) { return IsEqualIID(entry.first, iid); });
  });
}

}  // namespace zelwin
