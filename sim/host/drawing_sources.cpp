/*
 * Serves a drawing's sheets, their items and title-block entries, and its external files as COM
 * objects. The source creates sheets, a sheet creates items and a title block holds entries, and
 * their collections share one first-index value, so a change of it reaches existing collections
 * too. The Add methods that return something lend a pointer, while the interface getters hand out
 * references and strings that the caller must release.
 */
#include "sim/host/drawing_sources.h"

namespace sim::host {
namespace {

constexpr wchar_t kTitleEntryName[] = L"ZELD_TITLE";
constexpr LONG kTitleBlockType = 7;

// Copies by length, so a null character inside the text survives. The caller frees the string.
BSTR Copy(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace

STDMETHODIMP TitleBlockEntry::get_Name(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = Copy(name_);
  return S_OK;
}

// The first value receives the entry's name, the second its stored value. Both are initialised
// without being cleared, so they must not own anything on entry. If the copy fails, the first
// already holds a string that the caller has to clear.
STDMETHODIMP TitleBlockEntry::GetValues(VARIANT* first, VARIANT* second) {
  if (first == nullptr || second == nullptr) return E_POINTER;
  VariantInit(first);
  first->vt = VT_BSTR;
  first->bstrVal = Copy(name_);
  VariantInit(second);
  return VariantCopy(second, &value_);
}

SheetItem::SheetItem(LONG type, bool titleBlock, IndexBase base)
    : type_(type), titleBlock_(titleBlock), entries_(Make<TitleBlockEntries>(std::move(base))) {}

// Builds the array with the flag at index 0 and the text at index 1, so TitleValue(1, "K") holds
// the short 1 and the string "K".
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
  // SafeArrayPutElement stores a copy, so textValue still frees its own string at the end of the
  // method.
  SafeArrayPutElement(array, &position, const_cast<Variant*>(&textValue));
  Variant value;
  // The array is handed to value without copying, which makes value its owner.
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
  // Both base interfaces derive from IDispatch. Answering with the same one each time keeps the
  // object's identity, since COM clients compare IUnknown pointers to tell whether two objects are
  // the same.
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

SheetItem* DrawingSheet::AddItem(LONG type, bool titleBlock) {
  // The flag alone is not enough: AddItem(3) leaves titleBlock at true, yet the item refuses the
  // title-block interface because its type is not 7.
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

// The shared first index must exist before the collections that copy its pointer. It starts at 0;
// after SetFirstIndex(1), index 1 leads to position 0 and index 0 is refused.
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
  // Only failure codes divert the answer; a success code such as S_FALSE still yields the sheets.
  // The out pointer is null by then, so a failing call leaves no stale value.
  if (FAILED(sheetsFault_)) return sheetsFault_;
  *sheets = sheets_.get();
  (*sheets)->AddRef();
  return S_OK;
}

}  // namespace sim::host
