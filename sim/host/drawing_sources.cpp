#include "sim/host/drawing_sources.h"

namespace sim::host {
namespace {

constexpr wchar_t kTitleEntryName[] = L"ZELD_TITLE";
constexpr LONG kTitleBlockType = 7;

// The 0-based position of a VT_I4 index in a collection that counts from
// `base`; -1 when the index is none of its items.
template <class Items>
LONG PositionOf(const VARIANT& index, const IndexBase& base, const Items& items) {
  if (index.vt != VT_I4) return -1;
  const LONG position = index.lVal - *base;
  return position >= 0 && position < static_cast<LONG>(items.size()) ? position : -1;
}

template <class Out, class Items>
HRESULT ItemOf(const VARIANT& index, const IndexBase& base, const Items& items, Out** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  const LONG position = PositionOf(index, base, items);
  if (position < 0) return E_INVALIDARG;
  *out = items[static_cast<std::size_t>(position)].get();
  (*out)->AddRef();
  return S_OK;
}

template <class Items>
HRESULT CountOf(const Items& items, LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = static_cast<LONG>(items.size());
  return S_OK;
}

BSTR Copy(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace

STDMETHODIMP TitleBlockEntry::get_Name(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = Copy(name_);
  return S_OK;
}

STDMETHODIMP TitleBlockEntry::GetValues(VARIANT* first, VARIANT* second) {
  if (first == nullptr || second == nullptr) return E_POINTER;
  VariantInit(first);
  first->vt = VT_BSTR;
  first->bstrVal = Copy(name_);
  VariantInit(second);
  return VariantCopy(second, &value_);
}

STDMETHODIMP TitleBlockEntries::get_Item(VARIANT index, IHostTitleBlockEntry** entry) {
  return ItemOf(index, base_, entries_, entry);
}

STDMETHODIMP TitleBlockEntries::get_Count(LONG* count) { return CountOf(entries_, count); }

SheetItem::SheetItem(LONG type, bool titleBlock, IndexBase base)
    : type_(type), titleBlock_(titleBlock), entries_(Make<TitleBlockEntries>(std::move(base))) {}

Variant SheetItem::TitleValue(SHORT flag, std::wstring_view text) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  LONG position = 0;
  VARIANT element;
  VariantInit(&element);
  element.vt = VT_I2;
  element.iVal = flag;
  SafeArrayPutElement(array, &position, &element);
  const Variant textValue = Variant::String(text);
  position = 1;
  SafeArrayPutElement(array, &position, const_cast<Variant*>(&textValue));
  Variant value;
  value.vt = VT_ARRAY | VT_VARIANT;
  value.parray = array;
  return value;
}

void SheetItem::AddEntry(std::wstring_view name, const VARIANT& value) {
  entries_->Add(Make<TitleBlockEntry>(name, value).get());
}

STDMETHODIMP SheetItem::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch)) {
    *object = static_cast<IHostSheetItem*>(this);
  } else if (titleBlock_ && iid == __uuidof(IHostTitleBlock)) {
    *object = static_cast<IHostTitleBlock*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP SheetItem::get_ItemType(LONG* type) {
  if (type == nullptr) return E_POINTER;
  *type = type_;
  return S_OK;
}

STDMETHODIMP SheetItem::get_Entries(IHostTitleBlockEntries** entries) {
  if (entries == nullptr) return E_POINTER;
  *entries = entries_.get();
  (*entries)->AddRef();
  return S_OK;
}

STDMETHODIMP SheetItems::get_Item(VARIANT index, IHostSheetItem** item) {
  if (item == nullptr) return E_POINTER;
  *item = nullptr;
  const LONG position = PositionOf(index, base_, items_);
  if (position < 0) return E_INVALIDARG;
  *item = static_cast<IHostSheetItem*>(items_[static_cast<std::size_t>(position)].get());
  (*item)->AddRef();
  return S_OK;
}

STDMETHODIMP SheetItems::get_Count(LONG* count) { return CountOf(items_, count); }

SheetItem* DrawingSheet::AddItem(LONG type, bool titleBlock) {
  const Ref<SheetItem> item = Make<SheetItem>(type, titleBlock && type == kTitleBlockType, base_);
  items_->Add(item.get());
  return item.get();
}

SheetItem* DrawingSheet::AddTitleBlock(std::wstring_view key) {
  SheetItem* item = AddItem(kTitleBlockType);
  item->AddEntry(kTitleEntryName, SheetItem::TitleValue(1, key));
  return item;
}

STDMETHODIMP DrawingSheet::get_Items(IHostSheetItems** items) {
  if (items == nullptr) return E_POINTER;
  *items = items_.get();
  (*items)->AddRef();
  return S_OK;
}

STDMETHODIMP DrawingSheets::get_Item(VARIANT index, IHostDrawingSheet** sheet) {
  return ItemOf(index, base_, sheets_, sheet);
}

STDMETHODIMP DrawingSheets::get_Count(LONG* count) { return CountOf(sheets_, count); }

STDMETHODIMP ExternalFile::get_IsLinked(VARIANT_BOOL* linked) {
  if (linked == nullptr) return E_POINTER;
  *linked = linked_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

STDMETHODIMP ExternalFile::get_FullPath(BSTR* path) {
  if (path == nullptr) return E_POINTER;
  *path = Copy(path_);
  return S_OK;
}

STDMETHODIMP ExternalFiles::get_Item(VARIANT index, IHostExternalFile** file) {
  return ItemOf(index, base_, files_, file);
}

STDMETHODIMP ExternalFiles::get_Count(LONG* count) { return CountOf(files_, count); }

DrawingSource::DrawingSource()
    : base_(std::make_shared<LONG>(0)),
      sheets_(Make<DrawingSheets>(base_)),
      externalFiles_(Make<ExternalFiles>(base_)) {}

DrawingSheet* DrawingSource::AddSheet() {
  const Ref<DrawingSheet> sheet = Make<DrawingSheet>(base_);
  sheets_->Add(sheet.get());
  return sheet.get();
}

void DrawingSource::AddExternalFile(std::wstring_view path, bool linked) {
  externalFiles_->Add(Make<ExternalFile>(path, linked).get());
}

STDMETHODIMP DrawingSource::get_ExternalFiles(IHostExternalFiles** files) {
  if (files == nullptr) return E_POINTER;
  *files = externalFiles_.get();
  (*files)->AddRef();
  return S_OK;
}

STDMETHODIMP DrawingSource::get_Sheets(IHostDrawingSheets** sheets) {
  if (sheets == nullptr) return E_POINTER;
  *sheets = nullptr;
  if (FAILED(sheetsFault_)) return sheetsFault_;
  *sheets = sheets_.get();
  (*sheets)->AddRef();
  return S_OK;
}

}  // namespace sim::host
