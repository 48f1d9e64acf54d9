#include "lifecycle/base/TitleBlockReader.h"

#include <atlbase.h>

#include "core/base/HostDispatch.h"
#include "core/base/MsgHandler.h"
#include "zel/result.h"

namespace {

constexpr DISPID kDrawingSource = 0x7000113;
constexpr LONG kTitleBlockItemType = 7;
constexpr wchar_t kTitleEntryName[] = L"ZELD_TITLE";

// The host's collections here may count from 0 or from 1: every index from
// 0 to count-1 is asked for, and a refused one is skipped.
CComVariant IndexOf(LONG index) { return CComVariant(index); }

SAFEARRAY* ArrayOf(const VARIANT& value) {
  if (value.vt == (VT_ARRAY | VT_VARIANT)) return value.parray;
  if (value.vt == (VT_BYREF | VT_ARRAY | VT_VARIANT) && value.pparray != nullptr) return *value.pparray;
  return nullptr;
}

void LogUnusableValue(VARTYPE type) {
  CMsgHandler::TheMsgHandler()->LogMessage(
      CMsgHandler::kError, L"Title block entry %s left out: its value (type %d) is not a flag and a text",
      kTitleEntryName, static_cast<int>(type));
}

}  // namespace

LONG CVariantArray::GetVariantCount() const {
  if (m_pArray == nullptr || SafeArrayGetDim(m_pArray) != 1) return -1;
  VARTYPE type = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(m_pArray, &type)) || type != VT_VARIANT) return -1;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(m_pArray, 1, &lower)) || FAILED(SafeArrayGetUBound(m_pArray, 1, &upper))) return -1;
  return upper - lower + 1;
}

VARIANT* CVariantArray::Lock() {
  if (m_pData == nullptr && m_pArray != nullptr) {
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(m_pArray, &data))) m_pData = static_cast<VARIANT*>(data);
  }
  return m_pData;
}

void CVariantArray::Clear() {
  if (m_pData != nullptr) IGNORE_RESULT(SafeArrayUnaccessData(m_pArray));
  m_pData = nullptr;
}

CTitleBlockEntry::CTitleBlockEntry(IHostTitleBlock* item) {
  if (item == nullptr) return;
  CComPtr<IHostTitleBlockEntries> entries;
  if (FAILED(item->get_Entries(&entries)) || !entries) return;
  LONG count = 0;
  if (FAILED(entries->get_Count(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    CComPtr<IHostTitleBlockEntry> entry;
    if (FAILED(entries->get_Item(IndexOf(i), &entry)) || !entry) continue;
    CComBSTR name;
    if (FAILED(entry->get_Name(&name)) || hostcall::TextOf(name) != kTitleEntryName) continue;
    CComVariant flag;
    CComVariant value;
    if (FAILED(entry->GetValues(&flag, &value))) continue;
    ReadValue(value);
  }
}

// The host's array is read only as what it says it is: one dimension of
// VARIANTs, a flag that converts to a 16-bit integer and a text. Anything
// else is logged and left out instead of being read as something it is not.
void CTitleBlockEntry::ReadValue(const VARIANT& value) {
  CVariantArray array(ArrayOf(value));
  const LONG count = array.GetVariantCount();
  if (count < 0) {
    LogUnusableValue(value.vt);
    return;
  }
  if (count != 2) return;
  VARIANT* elements = array.Lock();
  if (elements == nullptr) return;
  CComVariant flag;
  if (FAILED(VariantChangeType(&flag, &elements[0], 0, VT_I2)) || flag.iVal != 1) return;
  if (elements[1].vt != VT_BSTR) {
    LogUnusableValue(elements[1].vt);
    return;
  }
  m_strValue = hostcall::TextOf(elements[1].bstrVal);
  m_bFound = 1;
}

HRESULT CTitleBlockReader::ReadTitleEntries(IDispatch* drawing, CStringList& values) {
  if (drawing == nullptr) return E_FAIL;
  CComPtr<IDispatch> sourceObject;
  if (FAILED(hostcall::GetObject(drawing, kDrawingSource, sourceObject)) || !sourceObject) return E_FAIL;
  CComPtr<IHostDrawingSource> source;
  HRESULT hr = sourceObject->QueryInterface(__uuidof(IHostDrawingSource), reinterpret_cast<void**>(&source));
  if (FAILED(hr)) return hr;
  CComPtr<IHostDrawingSheets> sheets;
  hr = source->get_Sheets(&sheets);
  if (FAILED(hr) || !sheets) return FAILED(hr) ? hr : E_POINTER;
  LONG sheetCount = 0;
  hr = sheets->get_Count(&sheetCount);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < sheetCount; ++i) {
    CComPtr<IHostDrawingSheet> sheet;
    hr = sheets->get_Item(IndexOf(i), &sheet);
    if (FAILED(hr) || !sheet) continue;
    CComPtr<IHostSheetItems> items;
    hr = sheet->get_Items(&items);
    if (FAILED(hr) || !items) continue;
    LONG itemCount = 0;
    hr = items->get_Count(&itemCount);
    if (FAILED(hr)) continue;
    for (LONG j = 0; j < itemCount; ++j) {
      CComPtr<IHostSheetItem> item;
      hr = items->get_Item(IndexOf(j), &item);
      if (FAILED(hr) || !item) continue;
      // The type read is not one of the walk's calls: it does not decide
      // the result.
      LONG type = 0;
      if (FAILED(item->get_ItemType(&type)) || type != kTitleBlockItemType) continue;
      CComPtr<IHostTitleBlock> titleBlock;
      hr = item->QueryInterface(__uuidof(IHostTitleBlock), reinterpret_cast<void**>(&titleBlock));
      if (FAILED(hr)) continue;
      const CTitleBlockEntry entry(titleBlock);
      if (entry.IsFound()) values.AddTail(entry.GetValue());
    }
  }
  return hr;
}
