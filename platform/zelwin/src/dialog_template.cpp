#include "dialog_template.h"

#include <cstring>

#include "text.h"

namespace zelwin::detail {
namespace {

constexpr WORD kOrdinal = 0xFFFF;
constexpr WORD kExtendedSignature = 0xFFFF;

// The predefined control classes, by the ordinal a template gives them.
const wchar_t* PredefinedClass(WORD ordinal) {
  switch (ordinal) {
    case 0x0080:
      return L"Button";
    case 0x0081:
      return L"Edit";
    case 0x0082:
      return L"Static";
    case 0x0083:
      return L"ListBox";
    case 0x0084:
      return L"ScrollBar";
    case 0x0085:
      return L"ComboBox";
    default:
      return L"";
  }
}

// Walks the template; its fields are little-endian and may be unaligned.
class Cursor {
 public:
  explicit Cursor(const BYTE* start) : start_(start), at_(start) {}

  WORD Word() { return Read<WORD>(); }
  DWORD Dword() { return Read<DWORD>(); }
  short Short() { return Read<short>(); }
  void Skip(std::size_t bytes) { at_ += bytes; }

  // A UTF-16 text up to its terminating zero.
  std::wstring Text() {
    std::u16string units;
    for (WORD unit = Word(); unit != 0; unit = Word()) units += static_cast<char16_t>(unit);
    return FromUtf16(units);
  }

  // A name or an ordinal (0xFFFF and a number); 0x0000 alone is no name.
  std::wstring NameOrOrdinal(WORD& ordinal) {
    ordinal = 0;
    WORD first;
    std::memcpy(&first, at_, sizeof first);
    if (first == kOrdinal) {
      Skip(sizeof(WORD));
      ordinal = Word();
      return std::wstring();
    }
    return Text();
  }

  // Items start on a DWORD boundary from the template's start.
  void AlignToDword() {
    while ((at_ - start_) % sizeof(DWORD)) ++at_;
  }

 private:
  template <typename T>
  T Read() {
    T value;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }

  const BYTE* start_;
  const BYTE* at_;
};

TemplateControl ReadControl(Cursor& cursor, bool extended) {
  TemplateControl control;
  cursor.AlignToDword();
  if (extended) {
    control.helpId = cursor.Dword();
    control.exStyle = cursor.Dword();
    control.style = cursor.Dword();
  } else {
    control.style = cursor.Dword();
    control.exStyle = cursor.Dword();
  }
  control.x = cursor.Short();
  control.y = cursor.Short();
  control.cx = cursor.Short();
  control.cy = cursor.Short();
  // A DIALOG item's id is a WORD; IDC_STATIC (-1) then reads as 0xFFFF on
  // Windows too.
  control.id = extended ? static_cast<int>(cursor.Dword()) : static_cast<int>(cursor.Word());
  WORD classOrdinal;
  control.className = cursor.NameOrOrdinal(classOrdinal);
  if (classOrdinal != 0) control.className = PredefinedClass(classOrdinal);
  WORD textOrdinal;
  control.text = cursor.NameOrOrdinal(textOrdinal);
  cursor.Skip(cursor.Word());  // creation data
  return control;
}

}  // namespace

bool ReadDialogTemplate(const BYTE* data, TemplateDialog& dialog) {
  Cursor cursor(data);
  WORD version;
  std::memcpy(&version, data, sizeof version);
  WORD signature;
  std::memcpy(&signature, data + sizeof(WORD), sizeof signature);
  const bool extended = signature == kExtendedSignature;
  if (extended && version != 1) return false;
  if (extended) {
    cursor.Skip(2 * sizeof(WORD));
    dialog.helpId = cursor.Dword();
    dialog.exStyle = cursor.Dword();
    dialog.style = cursor.Dword();
  } else {
    dialog.style = cursor.Dword();
    dialog.exStyle = cursor.Dword();
  }
  const WORD count = cursor.Word();
  dialog.x = cursor.Short();
  dialog.y = cursor.Short();
  dialog.cx = cursor.Short();
  dialog.cy = cursor.Short();
  WORD ordinal;
  cursor.NameOrOrdinal(ordinal);  // NOTE: the stand-in shows no menu bar
  dialog.className = cursor.NameOrOrdinal(ordinal);
  dialog.title = cursor.Text();
  if (dialog.style & DS_SETFONT) {
    cursor.Word();  // points
    if (extended) {
      cursor.Word();   // weight
      cursor.Skip(2);  // italic, character set
    }
    cursor.Text();  // NOTE: the stand-in draws no text, so the font has no effect
  }
  for (WORD i = 0; i < count; ++i) dialog.controls.push_back(ReadControl(cursor, extended));
  return true;
}

}  // namespace zelwin::detail
