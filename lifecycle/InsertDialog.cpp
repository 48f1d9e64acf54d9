// The insert-file dialog of the host's place, insert and rule commands: the
// running command decides the PDM dialog and its caption, the designer
// chooses in the PDM, and around the choice the file gets what its command
// needs (a level of detail, the spreadsheet's options, a Varipiece member,
// named constraints, the tracker's record).
#include <algorithm>
#include <vector>

#include "components/ComponentManager.h"
#include "components/ModalWindowGuard.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/SharedFlags.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "lifecycle/ActiveCommand.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/IComponentManager.h"
#include "lifecycle/PlaceFromPDMState.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "lifecycle/base/PressButtonHook.h"
#include "pdm/KestranaApplication.h"
#include "ui/dialogs/ParaOptionDialog.h"

namespace {

constexpr DISPID kActiveCommandType = 0x3003302;
constexpr DISPID kNameValueMapAdd = 0x3004C01;
constexpr LONG kNamedCommand = 2048;
constexpr LONG kPlaceComponent = 2054;
constexpr LONG kInsertImage = 2109;
constexpr LONG kPlaceMarkupFree = 2170;
constexpr LONG kPlaceMarkupFreeToo = 2177;
constexpr LONG kInsertSpreadsheet = 2342;
constexpr wchar_t kNorthwestArrow[] = L"AppSelectNorthwestArrowCmd";
constexpr wchar_t kInsertImageCommand[] = L"AppInsertImageCmd";
constexpr wchar_t kMarkupTypes[] = L"DWF_MARKUP";
// The message of a command whose extension list says it (the northwest
// arrow), and the message that an empty list shows instead.
constexpr int kByExtensions = -1;
constexpr int kNoMessage = 0;

struct CommandTypeMessage {
  LONG type;
  int message;
};
constexpr CommandTypeMessage kTypeMessages[] = {
    {2054, 243}, {2074, 299}, {2109, 535}, {2129, 247}, {2170, 244}, {2177, 244},
    {2193, 246}, {2197, 245}, {2341, 569}, {2342, 242}, {2373, 299},
};

struct CommandNameMessage {
  const wchar_t* command;
  int message;
};
constexpr CommandNameMessage kNameMessages[] = {
    {L"AppInsertImageCmd", 535},
    {L"AppSelectNorthwestArrowCmd", kByExtensions},
    {L"AssemblyNewSubstituteSelectRepCommand", 650},
    {L"FabricationAssemblyClonekit", 780},
    {L"ClonekitAssemblyCopyCmd", 780},
    {L"Rulekit.PlaceComponent", 770},
    {L"FDBoltConButton", 792},
    {L"FDShaftButton", 792},
    {L"FDGearSpurButton", 792},
    {L"FDVBeltsButton", 792},
    {L"FDCamDiscButton", 792},
};
constexpr int kOtherNamedCommand = 299;

bool ContainsText(const CString& text, const wchar_t* part) { return text.Find(part) >= 0; }

// The northwest arrow's message by what the host's extension list holds;
// kNoMessage for an empty list. `markup` tells the markup selection.
int MessageOfExtensions(const CString& extensions, bool& markup) {
  markup = false;
  if (extensions.CompareNoCase(L"QPT") == 0) return 640;
  if (ContainsText(extensions, L"DWFX") || ContainsText(extensions, L"DWF")) {
    markup = true;
    return 630;
  }
  if (extensions.CompareNoCase(L"QAA") == 0) return 610;
  if (extensions.CompareNoCase(L"LST") == 0) return 611;
  if (extensions.CompareNoCase(L"QAM") == 0) return 246;
  if (extensions.IsEmpty()) return kNoMessage;
  if (ContainsText(extensions, L"TXT") && ContainsText(extensions, L"RULEKITVB") && ContainsText(extensions, L"VB"))
    return 772;
  if (extensions.CompareNoCase(L"XML") == 0) return 771;
  return 299;
}

// The list without its whole entries of the name: a type that only begins
// with it stays, and the first entry goes as well as any other.
CString WithoutEntry(const CString& types, const wchar_t* name) {
  CString kept;
  int position = 0;
  for (CString entry = types.Tokenize(L" ", position); position >= 0; entry = types.Tokenize(L" ", position)) {
    if (entry == name) continue;
    if (!kept.IsEmpty()) kept += L" ";
    kept += entry;
  }
  return kept;
}

void SetFileName(BSTR* fileName, const CString& name) {
  SysFreeString(*fileName);
  *fileName = name.AllocSysString();
}

// The spreadsheet's start cell and link mode into the host's options map;
// false when the map refuses them.
bool AddSpreadsheetOptions(IDispatch* options, const CParaOptionDialog& dialog) {
  CComVariant startCellName(L"StartCell");
  CComVariant startCell(dialog.GetStartCell());
  CComVariant embedName(L"Embed");
  CComVariant embed(static_cast<LONG>(dialog.GetLinkMode() == CParaOptionDialog::kLink ? 0 : 1));
  return SUCCEEDED(hostcall::Invoke(options, kNameValueMapAdd, DISPATCH_METHOD, {startCellName, startCell}, nullptr)) &&
         SUCCEEDED(hostcall::Invoke(options, kNameValueMapAdd, DISPATCH_METHOD, {embedName, embed}, nullptr));
}

}  // namespace

HRESULT CZELDFileUIEvents::OnInsertFileDialog(VARIANT fileTypes, LONG, LONG parentWindow, BSTR* fileName,
                                              BSTR* relativeFileName, VARIANT_BOOL* linkFile, IDispatch*,
                                              IDispatch* options, LONG* handlingCode) {
  if (fileName == nullptr || relativeFileName == nullptr || linkFile == nullptr || handlingCode == nullptr)
    return E_POINTER;
  CAddInCore* core = CAddInCore::GetInstance();
  IDispatch* application = core->GetApplication();
  if (application == nullptr) return E_POINTER;
  if (g_bButtonPressed == 1) {
    *handlingCode = CreateVaripieceMember(fileName);
    return S_OK;
  }
  const HWND parent = reinterpret_cast<HWND>(static_cast<LONG_PTR>(parentWindow));
  SAFEARRAY* filters = (fileTypes.vt == (VT_ARRAY | VT_BSTR)) ? fileTypes.parray : nullptr;

  // Without the command manager the command is unknown: the host's own
  // dialog serves it.
  CComPtr<IDispatch> commandManager;
  LONG commandType = 0;
  CString command;
  if (FAILED(hostcall::GetObject(application, hostid::kCommandManager, commandManager)) || !commandManager ||
      FAILED(hostcall::GetLong(commandManager, kActiveCommandType, commandType))) {
    *handlingCode = kNotHandled;
    return S_OK;
  }
  IGNORE_RESULT(filedialog::ReadActiveCommand(application, command));
  int message = kOtherNamedCommand;
  bool markup = false;
  if (commandType == kNamedCommand) {
    for (const CommandNameMessage& named : kNameMessages)
      if (command == named.command) message = named.message;
    if (message == kByExtensions) {
      CString extensions;
      IGNORE_RESULT(BuildDocTypeList(filters, extensions, FALSE, kExcludedOnOpen, 0));
      message = MessageOfExtensions(extensions, markup);
      if (message == kNoMessage) {
        CMsgHandler::TheMsgHandler()->ShowMessage(theKestranaApp.GetText(L"CRVT658", 0, CString()), 0,
                                                  theHostAppHelper.GetMainWindow());
        *handlingCode = kCancel;
        return S_OK;
      }
    }
  } else {
    const auto known = std::find_if(std::begin(kTypeMessages), std::end(kTypeMessages),
                                    [&](const CommandTypeMessage& entry) { return entry.type == commandType; });
    // A command the table does not know is the host's alone.
    if (known == std::end(kTypeMessages)) return S_OK;
    message = known->message;
  }

  CModalWindowGuard windows(application);
  *handlingCode = RunPreSelectionDialog(message, parent);
  if (*handlingCode != kHandled) return S_OK;
  CString caption;
  caption.Format(L"#Txcrvt%d", message);
  CString types;
  if (markup) {
    types = kMarkupTypes;
  } else if (commandType == kInsertSpreadsheet) {
    types = L"XLS QAM QPT";
  } else {
    IGNORE_RESULT(BuildDocTypeList(filters, types, TRUE, kExcludedOnInsert, 0));
    if (commandType == kPlaceComponent || commandType == kPlaceMarkupFree || commandType == kPlaceMarkupFreeToo)
      types = WithoutEntry(WithoutEntry(types, L"DWF_MARKUP"), L"DWF");
    if (commandType == kInsertImage || command == kInsertImageCommand) types += L" MISC";
  }

  CString file;
  int result = 0;
  if (ContainsText(types, L"XML")) {
    result = theKestranaApp.SelectDocumentFromAll(caption, types, file);
  } else if (ContainsText(types, L"QAA") || ContainsText(types, L"AVI") || ContainsText(types, L"LST")) {
    CComPtr<IDispatch> active;
    IGNORE_RESULT(core->GetActiveEditDocument(active));
    const CString key = active ? core->GetKeyForDocument(active) : CString();
    result = key.IsEmpty() ? -1 : theKestranaApp.SelectAttachmentDocument(caption, types, file, key);
  } else if (types.CompareNoCase(kMarkupTypes) == 0 && command == kNorthwestArrow) {
    CFileDialogState* state = CFileDialogState::GetInstance();
    result = state->SelectMarkupToOpen(caption, types, file);
    state->SetMarkupOpened(1);
  } else {
    result = theKestranaApp.SelectDocument(caption, types, file);
  }
  IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  if (result != 0) {
    *handlingCode = kNotHandled;
    return S_OK;
  }
  if (file.IsEmpty()) {
    *handlingCode = kCancel;
    return S_OK;
  }

  // Documents that the copy and rule commands open are the tracker's; the
  // rule's placement is its own, which the save, close and new-occurrence
  // handlers leave alone.
  const bool rulePlacement = command == L"Rulekit.PlaceComponent";
  if (command == L"FabricationAssemblyClonekit" || command == L"ClonekitAssemblyCopyCmd" || rulePlacement) {
    if (!core->IsActiveDocument(file)) IGNORE_RESULT(theIComponentManager.FindDocumentByPath(file));
    if (rulePlacement) GetPlaceFromPDMState()->m_bPlacingChosenFile = 1;
  }
  const CString key = theKestranaApp.FindKeyByPath(file);
  const CString pdmType = theKestranaApp.GetDocumentValue(key, L"#FILE_TYPE");
  if (commandType == kPlaceComponent && pdmType != L"VARIGROUP") core->SelectLODForPath(file);
  SetFileName(fileName, file);
  if (commandType == kInsertSpreadsheet) {
    CParaOptionDialog dialog(CWnd::FromHandle(parent));
    if (dialog.DoModal() != IDOK) {
      *handlingCode = kCancel;
    } else if (options == nullptr || !AddSpreadsheetOptions(options, dialog)) {
      // Without the host's map the options cannot go with the file: the
      // host asks for them itself.
      *handlingCode = kNotHandled;
    }
  } else if (pdmType == L"VARIPIECE") {
    IGNORE_RESULT(theVaripieceManager.SetInsertMode(theKestranaApp.GetDocumentValue(key, L"#SHORT_DESC")));
  } else if (commandType == kPlaceComponent && AskUseJoinpins(parent) &&
             SUCCEEDED(theComponentManager.PlaceComponentUsingJoinpins(file))) {
    *handlingCode = kCancel;
  }
  return S_OK;
}
