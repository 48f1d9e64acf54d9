// A host object as Corvael exposes it: IDispatch answered by dispatch id, with
// the checks of a real dispatch server, a reference count that tests read and
// fault knobs per dispatch id. Objects of the simulated host derive from it
// or are built from it by defining members. Not thread safe: like every
// Corvael object it lives on the host's user-interface thread.
#pragma once

#include <oaidl.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/host/variant.h"

namespace sim::host {

// A parameter as the member declares it. `type` is what a by-value argument
// is coerced to (VT_VARIANT takes any value as it comes); VT_BYREF|<type>
// declares an in/out argument that the caller must pass with exactly that
// type. An optional parameter may be left out, at the end or as
// VT_ERROR/DISP_E_PARAMNOTFOUND.
struct Param {
  VARTYPE type;
  bool optional = false;
};
constexpr Param Optional(VARTYPE type) { return Param{type, true}; }

// The arguments of one call, in the caller's order (the first listed is 0).
class Arguments {
 public:
  explicit Arguments(std::vector<Variant> values, std::vector<bool> missing)
      : values_(std::move(values)), missing_(std::move(missing)) {}

  std::size_t Count() const { return values_.size(); }
  // An optional argument that the caller left out.
  bool IsMissing(std::size_t index) const { return missing_.at(index); }
  // By value: the argument coerced to its declared type. By reference: the
  // caller's VARIANT, pointing at the caller's storage.
  const Variant& At(std::size_t index) const { return values_.at(index); }

  LONG Int(std::size_t index) const { return At(index).lVal; }
  bool Bool(std::size_t index) const { return At(index).boolVal != VARIANT_FALSE; }
  std::wstring Text(std::size_t index) const { return At(index).Text(); }
  // DOES NOT AddRef.
  IDispatch* Object(std::size_t index) const { return At(index).pdispVal; }

  // The caller's storage of a by-reference argument; may be null when the
  // caller passed a null reference.
  LONG* IntRef(std::size_t index) const { return At(index).plVal; }
  VARIANT_BOOL* BoolRef(std::size_t index) const { return At(index).pboolVal; }
  BSTR* StringRef(std::size_t index) const { return At(index).pbstrVal; }
  VARIANT* VariantRef(std::size_t index) const { return At(index).pvarVal; }
  // Replaces the caller's string of a VT_BYREF|VT_BSTR argument; false for a
  // null reference.
  bool SetStringRef(std::size_t index, std::wstring_view text) const;

 private:
  std::vector<Variant> values_;
  std::vector<bool> missing_;
};

// A member's implementation. `result` starts empty; what the handler leaves
// in it goes to the caller. Returns the call's HRESULT.
using Handler = std::function<HRESULT(const Arguments& arguments, Variant& result)>;

// Whether a stored property can be written through IDispatch.
enum class Access { kRead, kReadWrite };

class DispatchObject : public IDispatch {
 public:
  DispatchObject();
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;

  // IUnknown: answers IUnknown, IDispatch and the interfaces named by
  // AnswerInterface, all with the same pointer.
  STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
  STDMETHOD_(ULONG, AddRef)() override;
  STDMETHOD_(ULONG, Release)() override;

  // IDispatch. The simulator publishes no type information and no names.
  // A member that fails answers DISP_E_EXCEPTION with its HRESULT as the
  // exception's scode; a success code other than S_OK comes back directly.
  STDMETHOD(GetTypeInfoCount)(UINT* count) override;
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override;
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  STDMETHOD(Invoke)
  (DISPID id, REFIID iid, LCID lcid, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
   UINT* argumentError) override;

  // --- Building the object --------------------------------------------------

  // Defines one way of calling `id`: the invoke kinds it answers (any of
  // DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT,
  // DISPATCH_PROPERTYPUTREF), its parameters in the caller's order (for a
  // put, the value is the last) and its handler. A dispid may have several,
  // for different kinds.
  void Define(DISPID id, WORD kinds, std::vector<Param> params, Handler handler);
  void DefineMethod(DISPID id, std::vector<Param> params, Handler handler) {
    Define(id, DISPATCH_METHOD, std::move(params), std::move(handler));
  }
  void DefineGetter(DISPID id, Handler handler) { Define(id, DISPATCH_PROPERTYGET, {}, std::move(handler)); }
  // Defines `id` anew: the ways of calling it defined before are dropped
  // (a kind of object that answers an inherited member its own way).
  void Redefine(DISPID id, WORD kinds, std::vector<Param> params, Handler handler);

  // A property whose value the object keeps: get answers a copy (the same
  // interface pointer each time for an object), put coerces to `type` and
  // stores. VT_DISPATCH properties are put with DISPATCH_PROPERTYPUTREF too.
  void DefineProperty(DISPID id, VARTYPE type, Access access, Variant initial = Variant());
  // Host-side write of a stored property, without the caller's checks.
  void SetProperty(DISPID id, Variant value);
  // The stored value; empty for a dispid without one.
  const Variant& Property(DISPID id) const;

  // QueryInterface answers `iid` with this object's IDispatch: the host's
  // object interfaces serve only as type tests and for identity.
  void AnswerInterface(const IID& iid);

  // --- Faults and inspection -----------------------------------------------

  // The next `count` calls of `id` that pass the argument checks answer `hr`
  // instead of running. A success code runs the member and replaces its
  // success result (a host that answers S_FALSE with a value).
  void FailNextCalls(DISPID id, int count, HRESULT hr);
  void FailAlways(DISPID id, HRESULT hr);
  // Every call of every member answers `hr`: an object whose host side is gone.
  void FailEveryCall(HRESULT hr);
  void ClearFaults();
  // Runs `action` once, before the next call of `id` that passes the
  // argument checks: the host changing under the caller (a document closed
  // by someone else just before the caller's next call).
  void RunBeforeNextCall(DISPID id, std::function<void()> action);

  ULONG RefCountForTesting() const { return references_.load(); }
  // Calls of `id` that passed the argument checks, faulted or not.
  int CallCountForTesting(DISPID id) const;

 protected:
  virtual ~DispatchObject();

 private:
  struct Accessor {
    WORD kinds;
    std::vector<Param> params;
    Handler handler;
  };
  struct Fault {
    HRESULT hr;
    int remaining;  // < 0: always
  };

  // The dispatcher's own checks answer their DISP_E_ codes directly; a
  // member that fails is reported in `exception` and answers
  // DISP_E_EXCEPTION, as a dispatcher driven by a type library reports it.
  HRESULT InvokeChecked(DISPID id, REFIID iid, WORD kind, const DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError);
  const Accessor* FindAccessor(DISPID id, WORD kind) const;
  // The fault that answers this call instead of the member, if any; consumes one.
  bool TakeFault(DISPID id, HRESULT* hr);

  std::atomic<ULONG> references_{1};
  std::map<DISPID, std::vector<Accessor>> members_;
  std::map<DISPID, Variant> properties_;
  std::vector<IID> interfaces_;
  std::map<DISPID, Fault> faults_;
  std::map<DISPID, std::function<void()>> beforeCalls_;
  HRESULT everyCallFault_ = S_OK;
  std::map<DISPID, int> calls_;
};

}  // namespace sim::host
