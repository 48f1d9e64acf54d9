#include "sim/host/file_dialogs.h"

#include <string_view>

#include "zel/utf16.h"

namespace sim::host {
namespace {

struct Control {
  std::wstring_view text;
  int id;
  WORD classOrdinal;  // 0x80 Button, 0x81 Edit, 0x82 Static, 0x85 ComboBox
  DWORD style;
  short x, y, cx, cy;
};

// A DLGTEMPLATEEX in memory, as the resource compiler writes it.
class TemplateWriter {
 public:
  void Word(WORD value) { Put(&value, sizeof value); }
  void Dword(DWORD value) { Put(&value, sizeof value); }
  void Text(std::wstring_view text) {
    for (const char16_t unit : zel::ToUtf16(text)) Word(unit);
    Word(0);
  }
  void Align() {
    while (bytes_.size() % sizeof(DWORD)) bytes_.push_back(0);
  }
  std::vector<DWORD> Aligned() const {
    std::vector<DWORD> words((bytes_.size() + sizeof(DWORD) - 1) / sizeof(DWORD));
    std::copy(bytes_.begin(), bytes_.end(), reinterpret_cast<BYTE*>(words.data()));
    return words;
  }

 private:
  void Put(const void* value, std::size_t size) {
    const auto* data = static_cast<const BYTE*>(value);
    bytes_.insert(bytes_.end(), data, data + size);
  }
  std::vector<BYTE> bytes_;
};

std::vector<DWORD> BuildTemplate(int templateId, std::wstring_view caption, short cx, short cy,
                                 const std::vector<Control>& controls) {
  TemplateWriter out;
  out.Word(1);
  out.Word(0xFFFF);
  out.Dword(static_cast<DWORD>(templateId));
  out.Dword(0);
  out.Dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  out.Word(static_cast<WORD>(controls.size()));
  for (short value : {short{0}, short{0}, cx, cy}) out.Word(static_cast<WORD>(value));
  out.Word(0);
  out.Word(0);
  out.Text(caption);
  out.Word(8);
  out.Word(400);
  out.Word(0x0100);  // not italic, the default character set
  out.Text(L"MS Shell Dlg");
  for (const Control& control : controls) {
    out.Align();
    out.Dword(0);
    out.Dword(0);
    out.Dword(WS_CHILD | WS_VISIBLE | control.style);
    for (short value : {control.x, control.y, control.cx, control.cy}) out.Word(static_cast<WORD>(value));
    out.Dword(static_cast<DWORD>(control.id));
    out.Word(0xFFFF);
    out.Word(control.classOrdinal);
    out.Text(control.text);
    out.Word(0);
  }
  return out.Aligned();
}

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::wstring EntryOf(HWND list, int index) {
  const auto length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The extension of a "Text (*.ext)" entry, with its dot; empty without one.
std::wstring ExtensionOf(const std::wstring& entry) {
  const auto start = entry.find(L"(*.");
  if (start == std::wstring::npos) return {};
  const auto end = entry.find_first_of(L";)", start + 2);
  return end == std::wstring::npos ? std::wstring() : entry.substr(start + 2, end - start - 2);
}

std::wstring WithExtension(const std::wstring& name, const std::wstring& extension) {
  const auto dot = name.rfind(L'.');
  return (dot == std::wstring::npos ? name : name.substr(0, dot)) + extension;
}

struct SaveDialogState {
  const std::vector<std::wstring>* types;
  std::wstring proposed;
  SaveDialogResult result;
};

INT_PTR CALLBACK SaveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<SaveDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<SaveDialogState*>(lParam);
      HWND list = GetDlgItem(dialog, kSaveTypeList);
      for (const std::wstring& type : *state->types)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.c_str()));
      SendMessageW(list, CB_SETCURSEL, 0, 0);
      SetDlgItemTextW(dialog, kSaveNameField, state->proposed.c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      HWND list = GetDlgItem(dialog, kSaveTypeList);
      if (id == kSaveTypeList && HIWORD(wParam) == CBN_SELCHANGE) {
        // The host gives its own name the type's extension.
        const int type = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        const std::wstring shown = TextOf(GetDlgItem(dialog, kSaveNameField));
        SetDlgItemTextW(dialog, kSaveNameField, WithExtension(shown, ExtensionOf(EntryOf(list, type))).c_str());
        return TRUE;
      }
      if (id == IDOK) {
        state->result.type = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        state->result.fileName = TextOf(GetDlgItem(dialog, kSaveNameField));
        state->result.title = TextOf(dialog);
        state->result.ok = true;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

struct NewComponentState {
  int majorVersion;
  const std::vector<std::wstring>* types;
  std::wstring name;
  std::wstring folder;
  NewComponentDialogResult result;
};

constexpr UINT kFillTypes = WM_APP + 0x5A;

int TypeListId(const NewComponentState& state) {
  return state.majorVersion >= 10 ? kNewComponentTypeList : kNewComponentOldTypeList;
}

INT_PTR CALLBACK NewComponentDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<NewComponentState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<NewComponentState*>(lParam);
      SetDlgItemTextW(dialog, kNewComponentFolder, state->folder.c_str());
      // The types come once the dialog runs.
      PostMessageW(dialog, kFillTypes, 0, 0);
      return TRUE;
    case kFillTypes: {
      HWND list = GetDlgItem(dialog, TypeListId(*state));
      for (const std::wstring& type : *state->types)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type.c_str()));
      if (SendMessageW(list, CB_GETCURSEL, 0, 0) == CB_ERR) SendMessageW(list, CB_SETCURSEL, 0, 0);
      // The host proposes the name of the type it shows.
      SendMessageW(list, CB_GETCURSEL, 0, 0);
      SetDlgItemTextW(dialog, kNewComponentName, state->name.c_str());
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      HWND list = GetDlgItem(dialog, TypeListId(*state));
      if (id == TypeListId(*state) && HIWORD(wParam) == CBN_SELCHANGE) {
        // Another type: the host proposes its own name again.
        SetDlgItemTextW(dialog, kNewComponentName, state->name.c_str());
        return TRUE;
      }
      if (id == IDOK) {
        state->result.name = TextOf(GetDlgItem(dialog, kNewComponentName));
        state->result.folder = TextOf(GetDlgItem(dialog, kNewComponentFolder));
        state->result.type = EntryOf(list, static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0)));
        state->result.ok = true;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

constexpr WORD kButton = 0x80;
constexpr WORD kEdit = 0x81;
constexpr WORD kStatic = 0x82;
constexpr WORD kComboBox = 0x85;

}  // namespace

SaveDialogResult RunSaveDialog(HWND owner, const std::vector<std::wstring>& types, const std::wstring& proposed) {
  const std::vector<DWORD> dialog =
      BuildTemplate(kSaveDialogTemplate, L"Save As", 260, 90,
                    {{L"File name:", kSaveNameLabel, kStatic, SS_LEFT, 7, 9, 50, 10},
                     {L"", kSaveNameField, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 7, 193, 12},
                     {L"", kSaveTypeList, kComboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 25, 193, 80},
                     {L"Save", IDOK, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 69, 50, 14},
                     {L"Cancel", IDCANCEL, kButton, BS_PUSHBUTTON | WS_TABSTOP, 203, 69, 50, 14}});
  SaveDialogState state{&types, proposed, {}};
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), owner,
                          SaveDialogProc, reinterpret_cast<LPARAM>(&state));
  return state.result;
}

NewComponentDialogResult RunNewComponentDialog(HWND owner, int majorVersion, const std::vector<std::wstring>& types,
                                               const std::wstring& name, const std::wstring& folder) {
  const int typeList = majorVersion >= 10 ? kNewComponentTypeList : kNewComponentOldTypeList;
  const std::vector<DWORD> dialog =
      BuildTemplate(kNewComponentDialogTemplate, L"Create In-Place Component", 260, 100,
                    {{L"", typeList, kComboBox, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 7, 246, 80},
                     {L"", kNewComponentName, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 25, 246, 12},
                     {L"", kNewComponentFolder, kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 43, 246, 12},
                     {L"Browse...", kNewComponentTemplate, kButton, BS_PUSHBUTTON | WS_TABSTOP, 7, 61, 60, 14},
                     {L"OK", IDOK, kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 146, 79, 50, 14},
                     {L"Cancel", IDCANCEL, kButton, BS_PUSHBUTTON | WS_TABSTOP, 203, 79, 50, 14}});
  NewComponentState state{majorVersion, &types, name, folder, {}};
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), owner,
                          NewComponentDialogProc, reinterpret_cast<LPARAM>(&state));
  return state.result;
}

}  // namespace sim::host
