// Marshalling an interface for another thread: the stream carries the
// marshalled reference (see apartment_proxies.cpp) from one apartment to the
// other, and nothing else.

#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <new>
#include <utility>

#include "apartments.h"
#include "guard.h"

namespace {

using zelwin::detail::ExportedReference;
using zelwin::detail::NoThrow;

// A stream released without being unmarshalled leaves its reference with
// the object's apartment until that ends, as Windows keeps the marshalled
// data of a stream that nobody read.
class MarshalStream final : public IStream {
 public:
  explicit MarshalStream(ExportedReference reference) : reference_(std::move(reference)) {}
  MarshalStream(const MarshalStream&) = delete;
  MarshalStream& operator=(const MarshalStream&) = delete;

  // The reference, for the one unmarshalling; empty after that.
  ExportedReference Take() { return std::exchange(reference_, ExportedReference{}); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ISequentialStream) && !IsEqualIID(riid, IID_IStream)) {
      return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override {
    if (ppstm) *ppstm = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~MarshalStream() = default;

  std::atomic<ULONG> references_{1};
  ExportedReference reference_;
};

}  // namespace

extern "C" {

HRESULT WINAPI CoMarshalInterThreadInterfaceInStream(REFIID riid, LPUNKNOWN pUnk, LPSTREAM* ppStm) {
  if (!ppStm) return E_INVALIDARG;
  *ppStm = nullptr;
  if (!pUnk) return E_INVALIDARG;
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&] {
    ExportedReference reference;
    const HRESULT marshalled = zelwin::detail::Marshal(pUnk, riid, reference);
    if (FAILED(marshalled)) return marshalled;
    MarshalStream* stream = new (std::nothrow) MarshalStream(std::move(reference));
    if (!stream) {
      zelwin::detail::GiveBack(reference);
      return E_OUTOFMEMORY;
    }
    *ppStm = stream;
    return S_OK;
  });
}

// The stream is released whatever the outcome, as on Windows.
// NOTE: only the runtime's own streams can be unmarshalled (E_INVALIDARG for
// any other).
HRESULT WINAPI CoGetInterfaceAndReleaseStream(LPSTREAM pStm, REFIID iid, LPVOID* ppv) {
  if (!pStm) return E_INVALIDARG;
  if (!ppv) {
    pStm->Release();
    return E_INVALIDARG;
  }
  *ppv = nullptr;
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&] {
    auto* stream = dynamic_cast<MarshalStream*>(pStm);
    ExportedReference reference = stream ? stream->Take() : ExportedReference{};
    pStm->Release();
    if (!stream) return E_INVALIDARG;
    if (!reference.object) return CO_E_OBJNOTCONNECTED;  // unmarshalled before
    return zelwin::detail::Unmarshal(reference, iid, ppv);
  });
}

}  // extern "C"
