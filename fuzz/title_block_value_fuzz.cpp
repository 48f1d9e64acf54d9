// The title-block reader over any entries a host could hand it: names and
// values of every VARIANT shape (texts, numbers, arrays of any element type,
// of one or two dimensions, by reference). It never reads a value as a type
// it is not, and it takes a key only from a "ZELD_TITLE" entry whose value
// is one dimension of two VARIANTs, a flag that reads as 1 and a text.
#include <atlbase.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lifecycle/base/TitleBlockReader.h"

namespace {

// Reads the fuzzer's bytes one at a time; 0 once they are used up.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Empty() const { return next_ >= size_; }
  uint8_t Next() { return next_ < size_ ? data_[next_++] : 0; }
  std::wstring Text() {
    std::wstring text;
    for (uint8_t length = Next() % 6; length > 0; --length) text.push_back(static_cast<wchar_t>(L'0' + Next() % 40));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
};

// A scalar VARIANT of a type the bytes choose.
void MakeScalar(Bytes& bytes, VARIANT& value) {
  VariantInit(&value);
  switch (bytes.Next() % 7) {
    case 0:
      break;
    case 1:
      value.vt = VT_I2;
      value.iVal = static_cast<SHORT>(bytes.Next() % 3);
      break;
    case 2:
      value.vt = VT_I4;
      value.lVal = bytes.Next() % 3;
      break;
    case 3:
      value.vt = VT_BSTR;
      value.bstrVal = SysAllocString(bytes.Text().c_str());
      break;
    case 4:
      value.vt = VT_R8;
      value.dblVal = bytes.Next() / 8.0;
      break;
    case 5:
      value.vt = VT_BOOL;
      value.boolVal = bytes.Next() % 2 ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    default:
      value.vt = VT_DISPATCH;
      value.pdispVal = nullptr;
      break;
  }
}

// An entry's value: a scalar, or an array of VARIANTs, texts or numbers.
void MakeValue(Bytes& bytes, CComVariant& value) {
  const uint8_t shape = bytes.Next() % 5;
  if (shape == 0) {
    MakeScalar(bytes, value);
    return;
  }
  const VARTYPE elementType = shape == 1 || shape == 4 ? VT_VARIANT : shape == 2 ? VT_BSTR : VT_I4;
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(bytes.Next() % 4), static_cast<LONG>(bytes.Next() % 3)},
                              {static_cast<ULONG>(bytes.Next() % 3), 0}};
  const UINT dimensions = bytes.Next() % 4 == 0 ? 2 : 1;
  SAFEARRAY* array = SafeArrayCreate(elementType, dimensions, bounds);
  if (array == nullptr) return;
  if (dimensions == 1) {
    for (ULONG i = 0; i < bounds[0].cElements; ++i) {
      LONG index = bounds[0].lLbound + static_cast<LONG>(i);
      CComVariant element;
      MakeScalar(bytes, element);
      if (elementType == VT_VARIANT) {
        SafeArrayPutElement(array, &index, &element);
      } else if (elementType == VT_BSTR) {
        CComBSTR text(bytes.Text().c_str());
        SafeArrayPutElement(array, &index, text.m_str);
      } else {
        LONG number = bytes.Next();
        SafeArrayPutElement(array, &index, &number);
      }
    }
  }
  value.vt = VT_ARRAY | elementType;
  value.parray = array;
}

// The host's objects, answered by hand: IDispatch without members.
template <class Interface>
class Fake : public Interface {
 public:
  STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IDispatch) && !Answers(iid)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
  STDMETHOD_(ULONG, Release)() override { return --references_; }
  STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  // The interface the object answers besides IUnknown and IDispatch.
  virtual bool Answers(REFIID) const { return false; }

 private:
  ULONG references_ = 1;
};

class FakeEntry : public Fake<IHostTitleBlockEntry> {
 public:
  std::wstring name;
  CComVariant value;
  // BYREF: the value is handed out by reference to this array.
  bool byReference = false;

  STDMETHOD(get_Name)(BSTR* text) override {
    *text = SysAllocString(name.c_str());
    return S_OK;
  }
  STDMETHOD(GetValues)(VARIANT* first, VARIANT* second) override {
    VariantInit(first);
    VariantInit(second);
    if (byReference && (value.vt & VT_ARRAY) != 0) {
      second->vt = static_cast<VARTYPE>(value.vt | VT_BYREF);
      second->pparray = &value.parray;
      return S_OK;
    }
    return VariantCopy(second, &value);
  }
};

class FakeEntries : public Fake<IHostTitleBlockEntries> {
 public:
  std::vector<FakeEntry>* entries = nullptr;
  STDMETHOD(get_Item)(VARIANT index, IHostTitleBlockEntry** entry) override {
    if (index.vt != VT_I4 || index.lVal < 0 || static_cast<size_t>(index.lVal) >= entries->size()) return E_INVALIDARG;
    *entry = &(*entries)[static_cast<size_t>(index.lVal)];
    (*entry)->AddRef();
    return S_OK;
  }
  STDMETHOD(get_Count)(LONG* count) override {
    *count = static_cast<LONG>(entries->size());
    return S_OK;
  }
};

class FakeTitleBlock : public Fake<IHostTitleBlock> {
 public:
  FakeEntries collection;
  bool Answers(REFIID iid) const override { return iid == __uuidof(IHostTitleBlock); }
  STDMETHOD(get_Entries)(IHostTitleBlockEntries** entries) override {
    *entries = &collection;
    collection.AddRef();
    return S_OK;
  }
};

// The key a usable entry carries; none for any other entry.
std::optional<std::wstring> UsableKey(const FakeEntry& entry) {
  if (entry.name != L"ZELD_TITLE" || entry.value.vt != (VT_ARRAY | VT_VARIANT)) return std::nullopt;
  SAFEARRAY* array = entry.value.parray;
  LONG lower = 0;
  LONG upper = 0;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper - lower + 1 != 2) {
    return std::nullopt;
  }
  CComVariant flag;
  CComVariant text;
  LONG index = lower;
  if (FAILED(SafeArrayGetElement(array, &index, &flag))) return std::nullopt;
  ++index;
  if (FAILED(SafeArrayGetElement(array, &index, &text))) return std::nullopt;
  if (FAILED(flag.ChangeType(VT_I2)) || flag.iVal != 1 || text.vt != VT_BSTR) return std::nullopt;
  return text.bstrVal != nullptr ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : std::wstring();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, size);
  std::vector<FakeEntry> entries(bytes.Next() % 4);
  for (FakeEntry& entry : entries) {
    const uint8_t naming = bytes.Next() % 3;
    entry.name = naming == 0 ? L"ZELD_TITLE" : naming == 1 ? L"zeld_title" : bytes.Text();
    MakeValue(bytes, entry.value);
    entry.byReference = bytes.Next() % 4 == 0;
  }
  FakeTitleBlock titleBlock;
  titleBlock.collection.entries = &entries;
  std::optional<std::wstring> expected;
  for (const FakeEntry& entry : entries) {
    if (const std::optional<std::wstring> key = UsableKey(entry)) expected = key;
  }

  // Found exactly when an entry is usable, with the last usable one's key.
  const CTitleBlockEntry read(&titleBlock);
  if ((read.IsFound() != 0) != expected.has_value()) std::abort();
  if (expected && std::wstring(read.GetValue().GetString(), read.GetValue().GetLength()) != *expected) std::abort();
  return 0;
}
