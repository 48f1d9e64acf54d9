// A drawing's title-block and external-file source (property 0x7000113 of a
// drawing), answered early-bound through the interfaces of
// zel/host_drawing_sources.h as Corvael answers them: sheets with their
// items, title-block items (type 7) with their entries, each entry with a
// name and a value array, and the drawing's external files.
//
// Choices where Corvael leaves room: the collections count from 0 unless
// the source is told to count from 1 (SetFirstIndex), and an index outside
// the collection answers E_INVALIDARG; GetValues hands out a copy of the
// entry's value, which the caller owns.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/ref.h"
#include "sim/host/variant.h"
#include "zel/host_drawing_sources.h"

namespace sim::host {

// IUnknown with a counted reference, and IDispatch without members: these
// objects are reached through their function tables only.
template <class Interface>
class EarlyBoundObject : public Interface {
 public:
  EarlyBoundObject(const EarlyBoundObject&) = delete;
  EarlyBoundObject& operator=(const EarlyBoundObject&) = delete;

  STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IDispatch) && !Answers(iid)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    if (count != nullptr) *count = 0;
    return E_NOTIMPL;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

  ULONG RefCountForTesting() const { return references_.load(); }

 protected:
  EarlyBoundObject() = default;
  virtual ~EarlyBoundObject() = default;
  // The interface this object answers besides IUnknown and IDispatch.
  virtual bool Answers(REFIID) const { return false; }

 private:
  std::atomic<ULONG> references_{1};
};

// How the source's collections count: 0 or 1 for their first item.
using IndexBase = std::shared_ptr<LONG>;

// A collection of the source: items by a VT_I4 index counted from the
// source's first index, E_INVALIDARG for any other index.
template <class Collection, class ItemInterface, class Item>
class EarlyBoundList : public EarlyBoundObject<Collection> {
 public:
  explicit EarlyBoundList(IndexBase base) : base_(std::move(base)) {}
  void Add(Item* item) { items_.emplace_back(item); }

  STDMETHOD(get_Item)(VARIANT index, ItemInterface** item) override {
    if (item == nullptr) return E_POINTER;
    *item = nullptr;
    if (index.vt != VT_I4) return E_INVALIDARG;
    const LONG position = index.lVal - *base_;
    if (position < 0 || position >= static_cast<LONG>(items_.size())) return E_INVALIDARG;
    *item = static_cast<ItemInterface*>(items_[static_cast<std::size_t>(position)].get());
    (*item)->AddRef();
    return S_OK;
  }
  STDMETHOD(get_Count)(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    *count = static_cast<LONG>(items_.size());
    return S_OK;
  }

 private:
  IndexBase base_;
  std::vector<Ref<Item>> items_;
};

class TitleBlockEntry : public EarlyBoundObject<IHostTitleBlockEntry> {
 public:
  TitleBlockEntry(std::wstring_view name, const VARIANT& value) : name_(name), value_(value) {}

  STDMETHOD(get_Name)(BSTR* name) override;
  STDMETHOD(GetValues)(VARIANT* first, VARIANT* second) override;

 private:
  const std::wstring name_;
  Variant value_;
};

using TitleBlockEntries = EarlyBoundList<IHostTitleBlockEntries, IHostTitleBlockEntry, TitleBlockEntry>;

// An item on a sheet. A title block (type 7 as Corvael makes it) also
// answers IHostTitleBlock with its entries.
class SheetItem : public EarlyBoundObject<IHostSheetItem>, public IHostTitleBlock {
 public:
  SheetItem(LONG type, bool titleBlock, IndexBase base);

  // A value as Corvael stores it: an array of two VARIANTs, the flag
  // (VT_I2) and the text (VT_BSTR).
  static Variant TitleValue(SHORT flag, std::wstring_view text);
  // Adds an entry with the value as given (any VARIANT).
  void AddEntry(std::wstring_view name, const VARIANT& value);

  STDMETHOD(QueryInterface)(REFIID iid, void** object) override;
  STDMETHOD_(ULONG, AddRef)() override { return EarlyBoundObject::AddRef(); }
  STDMETHOD_(ULONG, Release)() override { return EarlyBoundObject::Release(); }
  STDMETHOD(GetTypeInfoCount)(UINT* count) override { return EarlyBoundObject::GetTypeInfoCount(count); }
  STDMETHOD(GetTypeInfo)(UINT index, LCID lcid, ITypeInfo** info) override {
    return EarlyBoundObject::GetTypeInfo(index, lcid, info);
  }
  STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    return EarlyBoundObject::GetIDsOfNames(iid, names, count, lcid, ids);
  }
  STDMETHOD(Invoke)
  (DISPID id, REFIID iid, LCID lcid, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
   UINT* argumentError) override {
    return EarlyBoundObject::Invoke(id, iid, lcid, kind, params, result, exception, argumentError);
  }

  STDMETHOD(get_ItemType)(LONG* type) override;
  STDMETHOD(get_Entries)(IHostTitleBlockEntries** entries) override;

 private:
  const LONG type_;
  const bool titleBlock_;
  Ref<TitleBlockEntries> entries_;
};

using SheetItems = EarlyBoundList<IHostSheetItems, IHostSheetItem, SheetItem>;

class DrawingSheet : public EarlyBoundObject<IHostDrawingSheet> {
 public:
  explicit DrawingSheet(IndexBase base) : base_(base), items_(Make<SheetItems>(std::move(base))) {}

  // DOES NOT AddRef: the sheet holds the item. `titleBlock` false makes a
  // type-7 item that refuses the title-block interface.
  SheetItem* AddItem(LONG type, bool titleBlock = true);
  // A title block with one "ZELD_TITLE" entry of the key, usable (flag 1).
  SheetItem* AddTitleBlock(std::wstring_view key);

  STDMETHOD(get_Items)(IHostSheetItems** items) override;

 private:
  IndexBase base_;
  Ref<SheetItems> items_;
};

using DrawingSheets = EarlyBoundList<IHostDrawingSheets, IHostDrawingSheet, DrawingSheet>;

class ExternalFile : public EarlyBoundObject<IHostExternalFile> {
 public:
  ExternalFile(std::wstring_view path, bool linked) : path_(path), linked_(linked) {}

  STDMETHOD(get_IsLinked)(VARIANT_BOOL* linked) override;
  STDMETHOD(get_FullPath)(BSTR* path) override;

 private:
  const std::wstring path_;
  const bool linked_;
};

using ExternalFiles = EarlyBoundList<IHostExternalFiles, IHostExternalFile, ExternalFile>;

class DrawingSource : public EarlyBoundObject<IHostDrawingSource> {
 public:
  DrawingSource();

  // DOES NOT AddRef: the source holds the sheet.
  DrawingSheet* AddSheet();
  void AddExternalFile(std::wstring_view path, bool linked);
  // 1: every collection of this source counts from 1, as some hosts do.
  void SetFirstIndex(LONG first) { *base_ = first; }
  // The sheets' collection answers this failure instead of itself.
  void FailSheets(HRESULT hr) { sheetsFault_ = hr; }

  STDMETHOD(get_ExternalFiles)(IHostExternalFiles** files) override;
  STDMETHOD(get_Sheets)(IHostDrawingSheets** sheets) override;

 protected:
  bool Answers(REFIID iid) const override { return iid == __uuidof(IHostDrawingSource); }

 private:
  IndexBase base_;
  Ref<DrawingSheets> sheets_;
  Ref<ExternalFiles> externalFiles_;
  HRESULT sheetsFault_ = S_OK;
};

}  // namespace sim::host
