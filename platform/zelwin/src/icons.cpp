// Icons loaded from a module's resources and the OLE pictures made of them.
// An icon resource is stored as the resource compiler stores it: a group
// (RT_GROUP_ICON) whose directory lists one RT_ICON image per size. An icon
// handle stands for the image chosen and the size asked; nothing is drawn
// on Linux, so the handle carries no pixels.

#include <olectl.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string_view>

#include "guard.h"
#include "text.h"
#include "zelwin/desktop.h"

namespace {

using zelwin::detail::EqualsIgnoringCase;
using zelwin::detail::NoThrow;

struct LoadedIcon {
  int width;
  int height;
};

struct IconTable {
  std::mutex guard;
  std::map<ULONG_PTR, LoadedIcon> icons;
  ULONG_PTR next = 0;
};

IconTable& TheIcons() {
  static IconTable& table = *new IconTable;  // outlives every module's static destructors
  return table;
}

// Icon handles stay below 2^31, as window handles do: automation carries
// them in a VT_I4.
constexpr ULONG_PTR kFirstIconHandle = 0x30000000;

HICON AddIcon(LoadedIcon icon) {
  IconTable& table = TheIcons();
  std::lock_guard<std::mutex> lock(table.guard);
  const ULONG_PTR handle = kFirstIconHandle + 4 * ++table.next;
  table.icons.emplace(handle, icon);
  return reinterpret_cast<HICON>(handle);
}

bool FindIcon(HICON handle, LoadedIcon& icon) {
  IconTable& table = TheIcons();
  std::lock_guard<std::mutex> lock(table.guard);
  const auto it = table.icons.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == table.icons.end()) return false;
  icon = it->second;
  return true;
}

WORD ReadWord(const BYTE* data) {
  WORD value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// The group directory: a 6-byte header (reserved, type 1, count), then one
// 14-byte entry per image: width, height (0 stands for 256), colours,
// reserved, planes, bit count, bytes, and the image's RT_ICON id.
constexpr std::size_t kGroupHeader = 6;
constexpr std::size_t kGroupEntry = 14;

int ImageSide(BYTE stored) { return stored == 0 ? 256 : stored; }

// The RT_ICON id of the image closest to the size asked; 0 when the group
// is malformed or empty.
WORD ChooseImage(const BYTE* group, DWORD size, int cx, int cy) {
  if (size < kGroupHeader || ReadWord(group + 2) != 1) return 0;
  const WORD count = ReadWord(group + 4);
  if (size < kGroupHeader + count * kGroupEntry) return 0;
  WORD chosen = 0;
  int best = 0;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = group + kGroupHeader + i * kGroupEntry;
    const int distance = std::abs(ImageSide(entry[0]) - cx) + std::abs(ImageSide(entry[1]) - cy);
    if (chosen == 0 || distance < best) {
      chosen = ReadWord(entry + 12);
      best = distance;
    }
  }
  return chosen;
}

constexpr int kDefaultIconSide = 32;  // SM_CXICON, SM_CYICON

HANDLE LoadIconResource(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags) {
  if (cx == 0) cx = kDefaultIconSide;
  if (cy == 0) cy = kDefaultIconSide;
  static_cast<void>(flags);
  HRSRC groupInfo = FindResourceW(module, name, RT_GROUP_ICON);
  if (groupInfo == nullptr) return nullptr;  // FindResourceW set the error
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, groupInfo)));
  const WORD imageId = group ? ChooseImage(group, SizeofResource(module, groupInfo), cx, cy) : 0;
  if (imageId == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HRSRC imageInfo = FindResourceW(module, MAKEINTRESOURCEW(imageId), RT_ICON);
  if (imageInfo == nullptr) return nullptr;
  constexpr DWORD kBitmapHeader = 40;  // an image starts with its BITMAPINFOHEADER
  if (SizeofResource(module, imageInfo) < kBitmapHeader) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return AddIcon(LoadedIcon{cx, cy});
}

// HIMETRIC units (0.01 mm) of a side in pixels at 96 dots per inch, as a
// picture reports its size.
LONG Himetric(int pixels) { return static_cast<LONG>((pixels * 2540 + 48) / 96); }

class IconPicture final : public IPictureDisp {
 public:
  IconPicture(HICON icon, LoadedIcon size, BOOL own) : icon_(icon), size_(size), own_(own) {}

  STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IPictureDisp)) {
      *object = static_cast<IPictureDisp*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHOD_(ULONG, AddRef)() override { return ++references_; }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG left = --references_;
    if (left == 0) {
      if (own_) DestroyIcon(icon_);
      delete this;
    }
    return left;
  }

  STDMETHOD(GetTypeInfoCount)(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return DISP_E_BADINDEX;
  }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (names == nullptr || ids == nullptr) return E_POINTER;
    struct Name {
      const wchar_t* text;
      DISPID id;
    };
    static constexpr Name kNames[] = {{L"Handle", DISPID_PICT_HANDLE},
                                      {L"hPal", DISPID_PICT_HPAL},
                                      {L"Type", DISPID_PICT_TYPE},
                                      {L"Width", DISPID_PICT_WIDTH},
                                      {L"Height", DISPID_PICT_HEIGHT}};
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (const Name& name : kNames) {
        if (names[i] != nullptr && EqualsIgnoringCase(names[i], name.text)) ids[i] = name.id;
      }
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  STDMETHOD(Invoke)
  (DISPID id, REFIID, LCID, WORD kind, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
    if ((kind & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (params != nullptr && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    if (result == nullptr) return E_POINTER;
    VariantInit(result);
    switch (id) {
      case DISPID_PICT_HANDLE:
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(reinterpret_cast<ULONG_PTR>(icon_));
        return S_OK;
      case DISPID_PICT_HPAL:
        result->vt = VT_I4;
        result->lVal = 0;
        return S_OK;
      case DISPID_PICT_TYPE:
        result->vt = VT_I2;
        result->iVal = PICTYPE_ICON;
        return S_OK;
      case DISPID_PICT_WIDTH:
        result->vt = VT_I4;
        result->lVal = Himetric(size_.width);
        return S_OK;
      case DISPID_PICT_HEIGHT:
        result->vt = VT_I4;
        result->lVal = Himetric(size_.height);
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  ~IconPicture() = default;

  HICON icon_;
  LoadedIcon size_;
  BOOL own_;
  ULONG references_ = 1;
};

}  // namespace

EXTERN_C HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  return NoThrow<HANDLE>(nullptr, [&]() -> HANDLE {
    if (type != IMAGE_ICON || name == nullptr || (fuLoad & LR_SHARED) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return LoadIconResource(hInst, name, cx, cy, fuLoad);
  });
}

EXTERN_C BOOL WINAPI DestroyIcon(HICON hIcon) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    IconTable& table = TheIcons();
    std::lock_guard<std::mutex> lock(table.guard);
    if (table.icons.erase(reinterpret_cast<ULONG_PTR>(hIcon)) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);  // ERROR_INVALID_CURSOR_HANDLE on Windows; both fail
      return FALSE;
    }
    return TRUE;
  });
}

EXTERN_C HRESULT WINAPI OleCreatePictureIndirect(LPPICTDESC lpPictDesc, REFIID riid, BOOL fOwn, LPVOID* lplpvObj) {
  return NoThrow<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    if (lplpvObj == nullptr) return E_POINTER;
    *lplpvObj = nullptr;
    if (lpPictDesc == nullptr) return E_INVALIDARG;
    LoadedIcon size{};
    if (lpPictDesc->picType != PICTYPE_ICON || !FindIcon(lpPictDesc->icon.hicon, size)) return E_INVALIDARG;
    auto* picture = new IconPicture(lpPictDesc->icon.hicon, size, fOwn);
    const HRESULT hr = picture->QueryInterface(riid, lplpvObj);
    picture->Release();
    return hr;
  });
}

// The system's icons stand apart from the loaded ones: shared, never
// destroyed and not counted among the live icons.
EXTERN_C HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  return NoThrow<HICON>(nullptr, [&]() -> HICON {
    constexpr ULONG_PTR kSystemIconBase = 0x2FF00000;
    const auto id = reinterpret_cast<ULONG_PTR>(lpIconName);
    if (hInstance != nullptr || !IS_INTRESOURCE(lpIconName) || id < 32512 || id > 32516) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return reinterpret_cast<HICON>(kSystemIconBase + 4 * id);
  });
}

namespace zelwin {

std::size_t LiveIconCountForTesting() {
  IconTable& table = TheIcons();
  std::lock_guard<std::mutex> lock(table.guard);
  return table.icons.size();
}

}  // namespace zelwin
