#include "sim/pdm/dialog_answers.h"

#include <string>
#include <string_view>
#include <utility>

#include "sim/pdm/expression_evaluator.h"

namespace sim::pdm {
namespace {

constexpr LONG kRefused = -1;
constexpr std::wstring_view::size_type kNone = std::wstring_view::npos;

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool IsCancel(std::wstring_view answer) { return answer.empty() || answer.front() == L'!'; }

// What a set step's entry says: the text inside its quotes, or nullopt when
// its quotes do not hold it together as one entry.
std::optional<std::wstring> EntryContent(std::wstring_view entry) {
  if (entry.empty()) return std::nullopt;
  if (entry.front() == L'"') {
    if (entry.size() < 2 || entry.back() != L'"') return std::nullopt;
    const std::wstring_view inside = entry.substr(1, entry.size() - 2);
    if (inside.find(L'"') != kNone) return std::nullopt;
    return std::wstring(inside);
  }
  if (entry.front() == L'\'') {
    if (entry.size() < 2 || entry.back() != L'\'') return std::nullopt;
    const std::wstring_view inside = entry.substr(1, entry.size() - 2);
    std::wstring content;
    for (std::size_t i = 0; i < inside.size(); ++i) {
      content += inside[i];
      if (inside[i] != L'\'') continue;
      if (i + 1 >= inside.size() || inside[i + 1] != L'\'') return std::nullopt;
      ++i;
    }
    return content;
  }
  if (entry.find_first_of(L"\"'") != kNone) return std::nullopt;
  return std::wstring(entry);
}

std::optional<ModelAnswer> Value(LONG value) { return ModelAnswer{Reply::Value(value), {}}; }

std::optional<ModelAnswer> Start(PdmModel& model, const Request& request) {
  const bool copy = request.text == L"StartCopyModal" || request.text == L"StartNewVersionModal";
  if (request.arg1.empty()) return Value(kRefused);
  if (copy && model.FindRecord(Folder::kDocuments, request.arg1) == nullptr) return Value(kRefused);
  model.Dialogs().Start(DialogProtocol{request.text, request.arg1});
  return Value(0);
}

std::optional<ModelAnswer> Set(PdmModel& model, const Request& request) {
  DialogProtocol* open = model.Dialogs().Open();
  const bool attachmentVerb = request.text == L"SetNewAttachmentModal";
  if (open == nullptr || open->IsAttachment() != attachmentVerb) return Value(kRefused);
  constexpr std::wstring_view kSymbol = L"Symbol:";
  const std::wstring& entry = request.arg1;
  if (StartsWith(entry, kSymbol)) {
    const auto equals = entry.find(L'=');
    if (equals == std::wstring::npos || equals == kSymbol.size()) return Value(kRefused);
    open->setSteps.push_back(entry);
    model.SetSymbol(std::wstring_view(entry).substr(kSymbol.size(), equals - kSymbol.size()),
                    std::wstring_view(entry).substr(equals + 1));
    return Value(0);
  }
  const std::optional<std::wstring> content = EntryContent(entry);
  if (!content) return Value(kRefused);
  open->setSteps.push_back(entry);
  // An entry without a field name (a title) is kept only as a step.
  const auto equals = content->find(L'=');
  if (equals != std::wstring::npos && equals > 0)
    open->fields[content->substr(0, equals)] = content->substr(equals + 1);
  return Value(0);
}

// "db=Folder_All_Document ZELKEY=k UpdateUserDateAndName"
std::optional<ModelAnswer> UpdateUser(PdmModel& model, const Request& request) {
  constexpr std::wstring_view kHead = L"db=Folder_All_Document ZELKEY=";
  constexpr std::wstring_view kTail = L" UpdateUserDateAndName";
  const std::wstring_view argument(request.arg1);
  if (!StartsWith(argument, kHead) || argument.size() < kHead.size() + kTail.size() ||
      argument.substr(argument.size() - kTail.size()) != kTail)
    return std::nullopt;
  const std::wstring_view key = argument.substr(kHead.size(), argument.size() - kHead.size() - kTail.size());
  if (key.empty() || model.FindRecord(Folder::kDocuments, key) == nullptr) return Value(kRefused);
  model.PutDocument(key).fields[L"UPDATED_BY"] = model.Symbol(L"USERID").value_or(L"");
  return Value(0);
}

// The three double-quoted arguments of "@(=calldbpproc(\"p\", \"a\", \"s\"))".
struct DialogCall {
  std::wstring procedure;
  std::wstring arguments;
  std::wstring symbol;
};

std::optional<DialogCall> ParseDialogCall(std::wstring_view text) {
  constexpr std::wstring_view kHead = L"@(=calldbpproc(";
  constexpr std::wstring_view kTail = L"))";
  if (!StartsWith(text, kHead) || text.size() < kHead.size() + kTail.size() ||
      text.substr(text.size() - kTail.size()) != kTail)
    return std::nullopt;
  std::wstring_view rest = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
  std::wstring parts[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (!StartsWith(rest, L", ")) return std::nullopt;
      rest.remove_prefix(2);
    }
    if (rest.empty() || rest.front() != L'"') return std::nullopt;
    const auto close = rest.find(L'"', 1);
    if (close == kNone) return std::nullopt;
    parts[i] = std::wstring(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
  }
  if (!rest.empty()) return std::nullopt;
  return DialogCall{parts[0], parts[1], parts[2]};
}

// "'title' types": the title with its doubled apostrophes single again.
void ReadTitleAndTypes(std::wstring_view text, ShownDialog& dialog) {
  if (text.empty() || text.front() != L'\'') {
    dialog.types = std::wstring(text);
    return;
  }
  std::size_t i = 1;
  for (; i < text.size(); ++i) {
    if (text[i] != L'\'') {
      dialog.title += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == L'\'') {
      dialog.title += L'\'';
      ++i;
    } else {
      break;
    }
  }
  std::wstring_view types = i < text.size() ? text.substr(i + 1) : std::wstring_view();
  if (StartsWith(types, L" ")) types.remove_prefix(1);
  dialog.types = std::wstring(types);
}

ModelAnswer Unknown(const Request& request) { return ModelAnswer{Reply::Text(L""), {request.text}}; }

ModelAnswer Evaluated(const PdmModel& model, const std::wstring& symbol) {
  Evaluation evaluation = ExpressionEvaluator(model).Evaluate(symbol);
  return ModelAnswer{Reply::Text(std::move(evaluation.text)), std::move(evaluation.unknownForms)};
}

std::wstring NewKey(const PdmModel& model) {
  for (int key = 9001;; ++key) {
    const std::wstring text = std::to_wstring(key);
    if (model.FindRecord(Folder::kDocuments, text) == nullptr) return text;
  }
}

void CreateRecord(PdmModel& model, DialogProtocol& protocol, const std::wstring& path) {
  const std::wstring key = NewKey(model);
  DialogSymbols fields;
  if (protocol.IsCopy()) {
    if (const Record* source = model.FindRecord(Folder::kDocuments, protocol.argument)) {
      for (const auto& [name, value] : source->fields) fields[name] = value;
    }
    fields[protocol.start == L"StartNewVersionModal" ? L"VERSION_OF" : L"COPY_OF"] = protocol.argument;
  }
  if (!protocol.IsCopy()) {
    for (const auto& [name, value] : model.Dialogs().NewDocumentFields()) fields[name] = value;
  }
  for (const auto& [name, value] : protocol.fields) fields[name] = value;
  if (protocol.IsAttachment()) {
    fields[L"ATTACHMENT_PARENT"] = model.Symbol(L"attachment_parent_zelkey").value_or(L"");
    fields[L"ATTACHMENT_FOLDER"] = model.Symbol(L"folderAttachment").value_or(L"");
    if (const auto extension = model.Symbol(L"fileExt")) fields[L"FILE_EXT"] = *extension;
  }
  fields[L"DOCNAME0"] = path;
  Record& record = model.PutDocument(key);
  model.SetPath(record, path);
  for (const auto& [name, value] : fields) record.fields[name] = value;
  protocol.createdKey = key;
}

ShownDialog Showing(const PdmModel& model, std::wstring procedure) {
  ShownDialog dialog;
  dialog.procedure = std::move(procedure);
  for (const auto& [name, value] : model.Symbols()) dialog.symbols[name] = value;
  return dialog;
}

std::optional<ModelAnswer> Confirm(PdmModel& model, const Request& request, const DialogCall& call) {
  DialogProtocol* open = model.Dialogs().Open();
  const bool fits = open != nullptr && (call.procedure == L"SaveNewModalNoDialog" ||
                                        open->IsAttachment() == (call.procedure == L"ConfirmNewAttachmentModal"));
  if (!fits) return Unknown(request);
  std::optional<std::wstring> answer = model.Dialogs().TakeAnswer(call.procedure);
  if (!answer && call.procedure == L"ConfirmNewModal" && !open->IsCopy())
    answer = model.Dialogs().NameOfNewDocument(open->argument);
  if (!answer) return Unknown(request);
  ShownDialog dialog = Showing(model, call.procedure);
  dialog.answer = *answer;
  model.Dialogs().Record(std::move(dialog));
  if (!IsCancel(*answer)) CreateRecord(model, *open, *answer);
  open->closed = true;
  model.SetSymbol(call.arguments, *answer);
  return Evaluated(model, call.symbol);
}

// A selection: the chosen file lands in the symbol that the reference reads.
std::optional<ModelAnswer> Select(PdmModel& model, const Request& request, const DialogCall& call,
                                  const std::wstring& procedure, const std::wstring& key, std::wstring_view rest) {
  const std::optional<std::wstring> answer = model.Dialogs().TakeAnswer(procedure);
  if (!answer) return Unknown(request);
  ShownDialog dialog = Showing(model, procedure);
  dialog.key = key;
  ReadTitleAndTypes(rest, dialog);
  dialog.answer = *answer;
  model.Dialogs().Record(std::move(dialog));
  model.SetSymbol(L"choosenDocument", *answer);
  return Evaluated(model, call.symbol);
}

// "db=F ZELKEY=k PROC rest"
std::optional<ModelAnswer> DocumentDialog(PdmModel& model, const Request& request, const DialogCall& call) {
  const std::wstring_view argument(call.arguments);
  const auto zelkey = argument.find(L" ZELKEY=");
  if (!StartsWith(argument, L"db=") || zelkey == kNone) return Unknown(request);
  const auto keyStart = zelkey + 8;
  const auto keyEnd = argument.find(L' ', keyStart);
  if (keyEnd == kNone) return Unknown(request);
  const std::wstring key(argument.substr(keyStart, keyEnd - keyStart));
  const std::wstring_view procedure = argument.substr(keyEnd + 1);
  constexpr std::wstring_view kSelect = L"SelectAttachmentDocument ";
  if (StartsWith(procedure, kSelect))
    return Select(model, request, call, L"SelectAttachmentDocument", key, procedure.substr(kSelect.size()));
  if (procedure != L"ChangeModal" || model.FindRecord(Folder::kDocuments, key) == nullptr) return Unknown(request);
  ShownDialog dialog = Showing(model, L"ChangeModal");
  dialog.key = key;
  dialog.answer = model.Dialogs().TakeAnswer(L"ChangeModal").value_or(L"");
  model.Dialogs().Record(std::move(dialog));
  return Evaluated(model, call.symbol);
}

std::optional<ModelAnswer> CalledDialog(PdmModel& model, const Request& request, std::wstring_view text) {
  constexpr std::wstring_view kSelectItem = L"#(call SelectItem \"'";
  constexpr std::wstring_view kSelectItemTail = L"'\")";
  std::wstring procedure;
  std::wstring prompt;
  if (text == L"#(call OpenMissingItemDialog)") {
    procedure = L"OpenMissingItemDialog";
  } else if (StartsWith(text, kSelectItem) && text.size() >= kSelectItem.size() + kSelectItemTail.size() &&
             text.substr(text.size() - kSelectItemTail.size()) == kSelectItemTail) {
    procedure = L"SelectItem";
    ShownDialog parsed;
    ReadTitleAndTypes(text.substr(kSelectItem.size() - 1, text.size() - kSelectItem.size() - 1), parsed);
    prompt = parsed.title;
  } else {
    return std::nullopt;
  }
  const std::optional<std::wstring> answer = model.Dialogs().TakeAnswer(procedure);
  if (!answer) return Unknown(request);
  ShownDialog dialog = Showing(model, procedure);
  dialog.title = prompt;
  dialog.answer = *answer;
  model.Dialogs().Record(std::move(dialog));
  return ModelAnswer{Reply::Text(*answer), {}};
}

std::optional<ModelAnswer> SelectByProcedure(PdmModel& model, const Request& request, const DialogCall& call) {
  return Select(model, request, call, call.procedure, L"", call.arguments);
}

// The dialogs that an expression calls, one row per procedure: its name and
// what it shows and answers.
struct DialogExpression {
  std::wstring_view procedure;
  std::optional<ModelAnswer> (*run)(PdmModel& model, const Request& request, const DialogCall& call);
};

const DialogExpression kDialogExpressions[] = {
    {L"ConfirmNewModal", Confirm},
    {L"ConfirmNewAttachmentModal", Confirm},
    {L"SaveNewModalNoDialog", Confirm},
    {L"SelectDocument", SelectByProcedure},
    {L"SelectAttachmentDocument", SelectByProcedure},
    {L"SelectRelatedDrawing", SelectByProcedure},
    {L"SelectDocumentFromAll", SelectByProcedure},
    {L"___ForRela", DocumentDialog},
};

std::optional<ModelAnswer> AnswerDialogExpression(PdmModel& model, const Request& request) {
  const std::optional<DialogCall> call = ParseDialogCall(request.text);
  if (!call) return CalledDialog(model, request, request.text);
  for (const DialogExpression& row : kDialogExpressions) {
    if (row.procedure == call->procedure) return row.run(model, request, *call);
  }
  return Unknown(request);
}

// The steps of the dialog protocols that a Call names, one row per name.
struct DialogStep {
  std::wstring_view name;
  std::optional<ModelAnswer> (*run)(PdmModel& model, const Request& request);
};

const DialogStep kDialogSteps[] = {
    {L"StartNewModal", Start},   {L"StartNewAttachmentModal", Start},
    {L"StartCopyModal", Start},  {L"StartNewVersionModal", Start},
    {L"SetNewModal", Set},       {L"SetNewAttachmentModal", Set},
    {L"___ForRela", UpdateUser},
};

}  // namespace

std::optional<ModelAnswer> AnswerDialogRequest(PdmModel& model, const Request& request) {
  if (request.kind == RequestKind::kPrep) return AnswerDialogExpression(model, request);
  if (request.kind != RequestKind::kCall) return std::nullopt;
  for (const DialogStep& row : kDialogSteps) {
    if (row.name == request.text) return row.run(model, request);
  }
  return std::nullopt;
}

}  // namespace sim::pdm
