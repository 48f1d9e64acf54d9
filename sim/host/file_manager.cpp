#include "sim/host/file_manager.h"

#include <algorithm>
#include <cwctype>

#include "sim/host/host_ids.h"

namespace sim::host {

bool FileManager::NoCaseLess::operator()(const std::wstring& left, const std::wstring& right) const {
  return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                      [](wchar_t a, wchar_t b) { return std::towlower(a) < std::towlower(b); });
}

FileManager::FileManager() {
  DefineMethod(ids::kLevelOfDetailNames, {Param{VT_BSTR}}, [this](const Arguments& arguments, Variant& result) {
    result.Clear();
    result.vt = VT_ARRAY | VT_BSTR;
    result.parray = nullptr;
    const auto found = levels_.find(arguments.Text(0));
    if (found == levels_.end()) return S_OK;
    const std::vector<std::wstring>& names = found->second;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
      BSTR name = SysAllocStringLen(names[i].data(), static_cast<UINT>(names[i].size()));
      // SafeArrayPutElement copies the string.
      const HRESULT hr = SafeArrayPutElement(array, &i, name);
      SysFreeString(name);
      if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
      }
    }
    result.parray = array;
    return S_OK;
  });
  DefineMethod(ids::kLastActiveLevelOfDetail, {Param{VT_BSTR}}, [this](const Arguments& arguments, Variant& result) {
    const auto found = lastActive_.find(arguments.Text(0));
    result = Variant::String(found == lastActive_.end() ? std::wstring() : found->second);
    return S_OK;
  });
  DefineMethod(ids::kFileOperation, {Param{VT_BSTR}, Param{VT_I4}}, [this](const Arguments& arguments, Variant&) {
    fileOperations_.emplace_back(arguments.Text(0), arguments.Int(1));
    return S_OK;
  });
  DefineMethod(ids::kMasterDocumentName, {Param{VT_BSTR}}, [this](const Arguments& arguments, Variant& result) {
    const std::wstring name = arguments.Text(0);
    const auto found = masters_.find(name);
    result = Variant::String(found == masters_.end() ? name : found->second);
    return S_OK;
  });
}

void FileManager::SetLevelsOfDetail(std::wstring_view path, std::vector<std::wstring> names) {
  levels_[std::wstring(path)] = std::move(names);
}

void FileManager::SetLastActiveLevelOfDetail(std::wstring_view path, std::wstring_view name) {
  lastActive_[std::wstring(path)] = std::wstring(name);
}

void FileManager::SetMasterDocumentName(std::wstring_view documentName, std::wstring_view masterName) {
  masters_[std::wstring(documentName)] = std::wstring(masterName);
}

}  // namespace sim::host
