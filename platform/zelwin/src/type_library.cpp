// Registered type libraries (zelwin/type_library.h) and LoadRegTypeLib:
// ITypeLib and ITypeInfo that describe dispatch interfaces, over an owned
// copy of the registered description. What a program reads of a compiled
// library (attributes, function descriptions, names) is answered; what
// binds or calls through type information is not implemented.

#include <oleauto.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "guard.h"
#include "zelwin/type_library.h"

namespace {

using zelwin::detail::NoThrow;

struct Parameter {
  VARTYPE type;
  USHORT flags;
  std::wstring name;
};

struct Function {
  MEMBERID memid;
  std::wstring name;
  std::vector<Parameter> parameters;
};

struct DispatchType {
  IID iid;
  std::wstring name;
  std::vector<Function> functions;
};

struct Library {
  GUID libid;
  WORD majorVersion;
  WORD minorVersion;
  std::wstring name;
  std::vector<DispatchType> types;
};

using LibraryPtr = std::shared_ptr<const Library>;

std::wstring Text(const wchar_t* text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

HRESULT CopyDescription(const zelwin::LibraryDescription& source, Library& copy) {
  if (source.libid == nullptr || (source.typeCount != 0 && source.types == nullptr)) return E_INVALIDARG;
  copy.libid = *source.libid;
  copy.majorVersion = source.majorVersion;
  copy.minorVersion = source.minorVersion;
  copy.name = Text(source.name);
  for (std::size_t t = 0; t < source.typeCount; ++t) {
    const zelwin::DispatchDescription& type = source.types[t];
    if (type.iid == nullptr || (type.functionCount != 0 && type.functions == nullptr)) return E_INVALIDARG;
    DispatchType& typeCopy = copy.types.emplace_back(DispatchType{*type.iid, Text(type.name), {}});
    for (std::size_t f = 0; f < type.functionCount; ++f) {
      const zelwin::FunctionDescription& function = type.functions[f];
      if (function.parameterCount != 0 && function.parameters == nullptr) return E_INVALIDARG;
      Function& functionCopy = typeCopy.functions.emplace_back(Function{function.memid, Text(function.name), {}});
      for (std::size_t p = 0; p < function.parameterCount; ++p) {
        const zelwin::ParameterDescription& parameter = function.parameters[p];
        functionCopy.parameters.push_back(Parameter{parameter.type, parameter.flags, Text(parameter.name)});
      }
    }
  }
  return S_OK;
}

// The process's registered libraries.
class Registrations {
 public:
  void Put(LibraryPtr library) {
    std::lock_guard<std::mutex> lock(mutex_);
    Erase(library->libid, library->majorVersion, library->minorVersion);
    libraries_.push_back(std::move(library));
  }
  bool Remove(REFGUID libid, WORD major, WORD minor) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Erase(libid, major, minor);
  }
  // The highest minor version of `major` that is at least `minor`.
  LibraryPtr Find(REFGUID libid, WORD major, WORD minor) const {
    std::lock_guard<std::mutex> lock(mutex_);
    LibraryPtr best;
    for (const LibraryPtr& library : libraries_) {
      if (!IsEqualGUID(library->libid, libid) || library->majorVersion != major || library->minorVersion < minor) {
        continue;
      }
      if (!best || library->minorVersion > best->minorVersion) best = library;
    }
    return best;
  }

 private:
  bool Erase(REFGUID libid, WORD major, WORD minor) {
    const auto removed = std::remove_if(libraries_.begin(), libraries_.end(), [&](const LibraryPtr& library) {
      return IsEqualGUID(library->libid, libid) && library->majorVersion == major && library->minorVersion == minor;
    });
    const bool found = removed != libraries_.end();
    libraries_.erase(removed, libraries_.end());
    return found;
  }

  mutable std::mutex mutex_;
  std::vector<LibraryPtr> libraries_;
};

Registrations& TheRegistrations() {
  static Registrations* registrations = new Registrations();  // left for the process's end: no order at exit
  return *registrations;
}

BSTR CopyText(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) {
  if (b == nullptr) return false;
  std::size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return i == a.size() && b[i] == L'\0';
}

// Name, documentation string, help context and help file, as both kinds of
// type information answer them; only the name is described.
HRESULT AnswerDocumentation(const std::wstring& name, BSTR* nameOut, BSTR* docString, DWORD* helpContext,
                            BSTR* helpFile) {
  if (docString != nullptr) *docString = nullptr;
  if (helpContext != nullptr) *helpContext = 0;
  if (helpFile != nullptr) *helpFile = nullptr;
  if (nameOut != nullptr) {
    *nameOut = CopyText(name);
    if (*nameOut == nullptr) return E_OUTOFMEMORY;
  }
  return S_OK;
}

template <typename Interface>
class CountedObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, __uuidof(Interface))) return E_NOINTERFACE;
    *ppvObject = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~CountedObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

// One block per function description, released as one: the description,
// then its parameters, then the types their pointers point at.
FUNCDESC* NewFuncDesc(const Function& function) {
  const std::size_t count = function.parameters.size();
  const std::size_t size = sizeof(FUNCDESC) + count * (sizeof(ELEMDESC) + sizeof(TYPEDESC));
  void* block = ::operator new(size);
  std::memset(block, 0, size);
  FUNCDESC* desc = static_cast<FUNCDESC*>(block);
  ELEMDESC* parameters = reinterpret_cast<ELEMDESC*>(desc + 1);
  TYPEDESC* pointed = reinterpret_cast<TYPEDESC*>(parameters + count);
  desc->memid = function.memid;
  desc->lprgelemdescParam = count != 0 ? parameters : nullptr;
  desc->funckind = FUNC_DISPATCH;
  desc->invkind = INVOKE_FUNC;
  desc->callconv = CC_STDCALL;
  desc->cParams = static_cast<SHORT>(count);
  desc->elemdescFunc.tdesc.vt = VT_VOID;
  for (std::size_t i = 0; i < count; ++i) {
    const Parameter& parameter = function.parameters[i];
    parameters[i].paramdesc.wParamFlags = parameter.flags;
    if (parameter.type & VT_BYREF) {
      pointed[i].vt = static_cast<VARTYPE>(parameter.type & ~VT_BYREF);
      parameters[i].tdesc.vt = VT_PTR;
      parameters[i].tdesc.lptdesc = &pointed[i];
    } else {
      parameters[i].tdesc.vt = parameter.type;
    }
  }
  return desc;
}

class TypeLib;

class TypeInfo final : public CountedObject<ITypeInfo> {
 public:
  TypeInfo(LibraryPtr library, UINT index) : library_(std::move(library)), index_(index) {}

  HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) override {
    if (ppTypeAttr == nullptr) return E_INVALIDARG;
    *ppTypeAttr = nullptr;
    TYPEATTR* attr = new (std::nothrow) TYPEATTR{};
    if (attr == nullptr) return E_OUTOFMEMORY;
    attr->guid = Type().iid;
    attr->memidConstructor = MEMBERID_NIL;
    attr->memidDestructor = MEMBERID_NIL;
    attr->typekind = TKIND_DISPATCH;
    attr->cFuncs = static_cast<WORD>(Type().functions.size());
    attr->cbSizeVft = 7 * sizeof(void*);  // a dispatch interface's vtable is IDispatch's
    attr->cbAlignment = sizeof(void*);
    attr->wMajorVerNum = library_->majorVersion;
    attr->wMinorVerNum = library_->minorVersion;
    *ppTypeAttr = attr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override { return NotImplemented(ppTComp); }
  HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override {
    if (ppFuncDesc == nullptr) return E_INVALIDARG;
    *ppFuncDesc = nullptr;
    if (index >= Type().functions.size()) return TYPE_E_ELEMENTNOTFOUND;
    return NoThrow<HRESULT>(E_OUTOFMEMORY, [&] {
      *ppFuncDesc = NewFuncDesc(Type().functions[index]);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC** ppVarDesc) override {
    if (ppVarDesc == nullptr) return E_INVALIDARG;
    *ppVarDesc = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  // The function's name, then its parameters' names.
  HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override {
    if (pcNames == nullptr || (rgBstrNames == nullptr && cMaxNames != 0)) return E_INVALIDARG;
    *pcNames = 0;
    const Function* function = FunctionOf(memid);
    if (function == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    std::vector<const std::wstring*> names{&function->name};
    for (const Parameter& parameter : function->parameters) names.push_back(&parameter.name);
    const UINT count = std::min<UINT>(cMaxNames, static_cast<UINT>(names.size()));
    for (UINT i = 0; i < count; ++i) {
      rgBstrNames[i] = CopyText(*names[i]);
      if (rgBstrNames[i] == nullptr) {
        for (UINT j = 0; j < i; ++j) SysFreeString(rgBstrNames[j]);
        return E_OUTOFMEMORY;
      }
    }
    *pcNames = count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT, HREFTYPE* pRefType) override {
    if (pRefType != nullptr) *pRefType = 0;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT, INT* pImplTypeFlags) override {
    if (pImplTypeFlags != nullptr) *pImplTypeFlags = 0;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  // The member's id by its name, compared without regard to case;
  // parameter names are not bound.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override {
    if (rgszNames == nullptr || pMemId == nullptr || cNames == 0) return E_INVALIDARG;
    for (UINT i = 0; i < cNames; ++i) pMemId[i] = MEMBERID_NIL;
    for (const Function& function : Type().functions) {
      if (EqualsIgnoringCase(function.name, rgszNames[0])) {
        pMemId[0] = function.memid;
        return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(PVOID, MEMBERID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // MEMBERID_NIL documents the type itself.
  HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                             DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override {
    if (memid == MEMBERID_NIL) {
      return AnswerDocumentation(Type().name, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
    }
    const Function* function = FunctionOf(memid);
    if (function == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    return AnswerDocumentation(function->name, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
  }
  HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR* pBstrDllName, BSTR* pBstrName,
                                        WORD* pwOrdinal) override {
    if (pBstrDllName != nullptr) *pBstrDllName = nullptr;
    if (pBstrName != nullptr) *pBstrName = nullptr;
    if (pwOrdinal != nullptr) *pwOrdinal = 0;
    return TYPE_E_BADMODULEKIND;
  }
  // No described type refers to another.
  HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE, ITypeInfo** ppTInfo) override {
    if (ppTInfo == nullptr) return E_INVALIDARG;
    *ppTInfo = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv) override { return NotImplemented(ppv); }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID* ppvObj) override {
    if (ppvObj != nullptr) *ppvObj = nullptr;
    return TYPE_E_BADMODULEKIND;
  }
  HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* pBstrMops) override {
    if (pBstrMops != nullptr) *pBstrMops = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
  void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { delete pTypeAttr; }
  void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) override { ::operator delete(pFuncDesc); }
  void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

 private:
  template <typename T>
  static HRESULT NotImplemented(T** out) {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  const DispatchType& Type() const { return library_->types[index_]; }
  const Function* FunctionOf(MEMBERID memid) const {
    for (const Function& function : Type().functions) {
      if (function.memid == memid) return &function;
    }
    return nullptr;
  }

  LibraryPtr library_;
  UINT index_;
};

class TypeLib final : public CountedObject<ITypeLib> {
 public:
  explicit TypeLib(LibraryPtr library) : library_(std::move(library)) {}

  UINT STDMETHODCALLTYPE GetTypeInfoCount() override { return static_cast<UINT>(library_->types.size()); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override {
    if (ppTInfo == nullptr) return E_INVALIDARG;
    *ppTInfo = nullptr;
    if (index >= library_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *ppTInfo = new (std::nothrow) TypeInfo(library_, index);
    return *ppTInfo != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) override {
    if (pTKind == nullptr) return E_INVALIDARG;
    if (index >= library_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *pTKind = TKIND_DISPATCH;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override {
    if (ppTinfo == nullptr) return E_INVALIDARG;
    *ppTinfo = nullptr;
    for (UINT i = 0; i < library_->types.size(); ++i) {
      if (IsEqualGUID(library_->types[i].iid, guid)) return GetTypeInfo(i, ppTinfo);
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) override {
    if (ppTLibAttr == nullptr) return E_INVALIDARG;
    *ppTLibAttr =
        new (std::nothrow) TLIBATTR{library_->libid, 0, SYS_WIN64, library_->majorVersion, library_->minorVersion, 0};
    return *ppTLibAttr != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override {
    if (ppTComp != nullptr) *ppTComp = nullptr;
    return E_NOTIMPL;
  }
  // Index -1 documents the library itself.
  HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                             BSTR* pBstrHelpFile) override {
    if (index == -1)
      return AnswerDocumentation(library_->name, pBstrName, pBstrDocString, pdwHelpContext, pBstrHelpFile);
    if (index < 0 || static_cast<std::size_t>(index) >= library_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
    return AnswerDocumentation(library_->types[static_cast<std::size_t>(index)].name, pBstrName, pBstrDocString,
                               pdwHelpContext, pBstrHelpFile);
  }
  HRESULT STDMETHODCALLTYPE IsName(LPOLESTR, ULONG, BOOL* pfName) override {
    if (pfName != nullptr) *pfName = FALSE;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindName(LPOLESTR, ULONG, ITypeInfo** ppTInfo, MEMBERID*, USHORT* pcFound) override {
    if (ppTInfo != nullptr) *ppTInfo = nullptr;
    if (pcFound != nullptr) *pcFound = 0;
    return E_NOTIMPL;
  }
  void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { delete pTLibAttr; }

 private:
  LibraryPtr library_;
};

HRESULT STDMETHODCALLTYPE TypeInfo::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) {
  if (ppTLib == nullptr) return E_INVALIDARG;
  *ppTLib = new (std::nothrow) TypeLib(library_);
  if (*ppTLib == nullptr) return E_OUTOFMEMORY;
  if (pIndex != nullptr) *pIndex = index_;
  return S_OK;
}

}  // namespace

namespace zelwin {

HRESULT RegisterTypeLibrary(const LibraryDescription& library) {
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&] {
    auto copy = std::make_shared<Library>();
    const HRESULT hr = CopyDescription(library, *copy);
    if (FAILED(hr)) return hr;
    TheRegistrations().Put(std::move(copy));
    return S_OK;
  });
}

HRESULT UnregisterTypeLibrary(REFGUID libid, WORD majorVersion, WORD minorVersion) {
  return TheRegistrations().Remove(libid, majorVersion, minorVersion) ? S_OK : TYPE_E_LIBNOTREGISTERED;
}

}  // namespace zelwin

extern "C" {

HRESULT WINAPI LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID, ITypeLib** pptlib) {
  if (pptlib == nullptr) return E_INVALIDARG;
  *pptlib = nullptr;
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&] {
    LibraryPtr library = TheRegistrations().Find(rguid, wVerMajor, wVerMinor);
    if (!library) return TYPE_E_LIBNOTREGISTERED;
    *pptlib = new TypeLib(std::move(library));
    return S_OK;
  });
}

}  // extern "C"
