#include "sim/host/hresult_text.h"

#include <cwchar>

namespace sim::host {

std::wstring HResultText(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return L"S_OK";
    case S_FALSE:
      return L"S_FALSE";
    case E_NOTIMPL:
      return L"E_NOTIMPL";
    case E_INVALIDARG:
      return L"E_INVALIDARG";
    case E_NOINTERFACE:
      return L"E_NOINTERFACE";
    case E_POINTER:
      return L"E_POINTER";
    case E_FAIL:
      return L"E_FAIL";
    case CLASS_E_CLASSNOTAVAILABLE:
      return L"CLASS_E_CLASSNOTAVAILABLE";
    default: {
      wchar_t text[16];
      std::swprintf(text, sizeof text / sizeof text[0], L"0x%08X", static_cast<unsigned>(hr));
      return text;
    }
  }
}

}  // namespace sim::host
