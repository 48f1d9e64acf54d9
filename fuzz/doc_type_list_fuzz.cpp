// The document-type list that the file-dialog sink builds from the host's
// file-type filters: any filters, one per line of the input, give a list of
// upper-case entries without the filters' separators, and leave the host's
// array unlocked.
#include <atlbase.h>
#include <atlcom.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "lifecycle/ZELDFileUIEvents.h"

namespace {

SAFEARRAY* FiltersOf(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (const wchar_t unit : text) {
    if (unit == L'\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(unit);
    }
  }
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    BSTR line = SysAllocStringLen(lines[i].data(), static_cast<UINT>(lines[i].size()));
    SafeArrayPutElement(array, &index, line);
    SysFreeString(line);
  }
  return array;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CComObject<CZELDFileUIEvents>* sink = nullptr;
  if (FAILED(CComObject<CZELDFileUIEvents>::CreateInstance(&sink))) std::abort();
  sink->AddRef();
  SAFEARRAY* filters = FiltersOf(fuzzinput::Utf16Units(data, size));
  CString types;
  if (sink->BuildDocTypeList(filters, types, FALSE, CZELDFileUIEvents::kExcludedOnOpen, 0) != S_OK) std::abort();
  for (int i = 0; i < types.GetLength(); ++i) {
    const wchar_t unit = types[i];
    if (unit == L'|' || unit == L';' || (unit >= L'a' && unit <= L'z')) std::abort();
  }
  if (FAILED(SafeArrayDestroy(filters))) std::abort();  // unlocked: the host can free it
  sink->Release();
  return 0;
}
