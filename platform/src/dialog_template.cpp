// The Linux side of the dialog descriptions: each becomes the DLGTEMPLATEEX
// that the resource compiler would write for its DIALOGEX statement
// (zel/dialog_rc.h), registered as the module's RT_DIALOG resource. The
// Windows build takes the templates from the module's .rc instead.

#include "zel/dialog_description.h"

#include "zel/config.h"

#if ZEL_WINDOWS

namespace zel {

struct DialogTemplateRegistration::Registered {};

DialogTemplateRegistration::DialogTemplateRegistration(const DialogDescription&, const DialogControlDescription*,
                                                       std::size_t) {}

DialogTemplateRegistration::~DialogTemplateRegistration() = default;

}  // namespace zel

#else

#include <string_view>
#include <vector>

#include "zel/module_resources.h"
#include "zel/utf16.h"

namespace zel {
namespace {

constexpr WORD kDialogType = 5;  // RT_DIALOG
constexpr WORD kFontPoints = 8;  // as zel/dialog_rc.h writes the FONT statement
constexpr WORD kFontWeight = 400;
constexpr BYTE kFontCharset = 1;  // DEFAULT_CHARSET
constexpr wchar_t kFontFace[] = L"MS Shell Dlg";

// The class ordinals that the resource compiler writes for the system's
// control classes.
WORD ClassOrdinal(std::wstring_view name) {
  constexpr struct {
    std::wstring_view name;
    WORD ordinal;
  } kClasses[] = {{L"Button", 0x80},  {L"Edit", 0x81},      {L"Static", 0x82},
                  {L"ListBox", 0x83}, {L"ScrollBar", 0x84}, {L"ComboBox", 0x85}};
  for (const auto& known : kClasses) {
    if (known.name == name) return known.ordinal;
  }
  return 0;
}

class TemplateWriter {
 public:
  void Word(WORD value) { Put(&value, sizeof value); }
  void Dword(DWORD value) { Put(&value, sizeof value); }
  void Short(short value) { Put(&value, sizeof value); }
  void Byte(BYTE value) { bytes_.push_back(value); }

  // UTF-16 with its terminating zero; wchar_t is 32 bits on Linux.
  void Text(std::wstring_view text) {
    for (const char16_t unit : zel::ToUtf16(text)) Word(unit);
    Word(0);
  }

  void AlignToDword() {
    while (bytes_.size() % sizeof(DWORD)) bytes_.push_back(0);
  }

  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  void Put(const void* value, std::size_t size) {
    const auto* data = static_cast<const BYTE*>(value);
    bytes_.insert(bytes_.end(), data, data + size);
  }

  std::vector<BYTE> bytes_;
};

std::vector<BYTE> BuildTemplate(const DialogDescription& dialog, const DialogControlDescription* controls,
                                std::size_t count) {
  TemplateWriter out;
  out.Word(1);                   // dlgVer
  out.Word(0xFFFF);              // signature: DLGTEMPLATEEX
  out.Dword(dialog.templateId);  // helpID: the template id, see zel/dialog_description.h
  out.Dword(0);                  // exStyle
  out.Dword(dialog.style);
  out.Word(static_cast<WORD>(count));
  out.Short(dialog.x);
  out.Short(dialog.y);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.Word(0);  // no menu
  out.Word(0);  // the system's dialog class
  out.Text(dialog.caption);
  out.Word(kFontPoints);
  out.Word(kFontWeight);
  out.Byte(0);  // not italic
  out.Byte(kFontCharset);
  out.Text(kFontFace);
  for (std::size_t i = 0; i < count; ++i) {
    const DialogControlDescription& control = controls[i];
    out.AlignToDword();
    out.Dword(0);  // helpID
    out.Dword(0);  // exStyle
    out.Dword(control.style);
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.cx);
    out.Short(control.cy);
    out.Dword(static_cast<DWORD>(control.id));
    if (const WORD ordinal = ClassOrdinal(control.className); ordinal != 0) {
      out.Word(0xFFFF);
      out.Word(ordinal);
    } else {
      out.Text(control.className);
    }
    out.Text(control.text);
    out.Word(0);  // no creation data
  }
  return out.Bytes();
}

}  // namespace

struct DialogTemplateRegistration::Registered {
  ModuleResourceRegistration registration;
};

DialogTemplateRegistration::DialogTemplateRegistration(const DialogDescription& dialog,
                                                       const DialogControlDescription* controls, std::size_t count) {
  const std::vector<BYTE> bytes = BuildTemplate(dialog, controls, count);
  const ModuleResource entry{nullptr, kDialogType, dialog.templateId, bytes.data(), static_cast<DWORD>(bytes.size())};
  m_registered.reset(new Registered{ModuleResourceRegistration(&entry, 1, nullptr)});
}

// Withdrawing a registration withdraws all of the module's resources: the
// templates go with the module, after its other registrations or before.
DialogTemplateRegistration::~DialogTemplateRegistration() = default;

}  // namespace zel

#endif
