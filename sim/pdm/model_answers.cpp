/*
 * Answers one client request from the model. Dialog requests are tried first; the rest go by kind
 * to the expression evaluator, the procedure table or the message texts. Procedure handlers share
 * one convention: nullopt means the argument is not of their form, so another row may take it,
 * while a number is the final answer. Handlers that write to a document look its key up with
 * FindRecord first, because PutDocument would create a missing one.
 */
#include "sim/pdm/model_answers.h"

#include <optional>
#include <string_view>

#include "sim/pdm/collecting_procedures.h"
#include "sim/pdm/dialog_answers.h"
#include "sim/pdm/expression_evaluator.h"
#include "sim/pdm/procedure_table.h"
#include "sim/pdm/record_procedures.h"

namespace sim::pdm {
namespace {

// The answer to an argument that a handler recognises but cannot carry out. Unlike nullopt it
// counts as answered, so the command is not reported as unknown.
constexpr LONG kRefused = -1;

LONG SetEnvironment(PdmModel& model, const std::wstring& assignment) {
  // The first "=" splits, so "A=b=c" sets A to "b=c". An empty name is refused, an empty value is
  // passed on and clears the symbol.
  const auto equals = assignment.find(L'=');
  if (equals == std::wstring::npos || equals == 0) return kRefused;
  model.SetSymbol(std::wstring_view(assignment).substr(0, equals), std::wstring_view(assignment).substr(equals + 1));
  return 0;
}

// "section key value": the value is all that follows the key's blank.
LONG WriteConfiguration(PdmModel& model, const std::wstring& argument) {
  const auto first = argument.find(L' ');
  // Without a first blank the npos is handed on, since npos + 1 would wrap to 0 and search from
  // the start. "sec key a b" has its blanks at 3 and 7, which leaves "a b" as the value; a value
  // may be empty, a section or key may not.
  const auto second = first == std::wstring::npos ? first : argument.find(L' ', first + 1);
  if (first == 0 || second == std::wstring::npos || second == first + 1) return kRefused;
  const std::wstring_view text(argument);
  model.SetConfiguration(text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1));
  return 0;
}

// "key NAME \"value\"" or "key NAME 'value'" (apostrophes doubled inside)
// writes the document's property NAME.
LONG SetProperty(PdmModel& model, const std::wstring& argument) {
  const auto first = argument.find(L' ');
  const auto second = first == std::wstring::npos ? first : argument.find(L' ', first + 1);
  // The size check makes room for two separate quotes, so that a single one cannot serve as both
  // opening and closing. In k N "" the second blank is at 3 and the size is 6, just enough for an
  // empty value.
  if (second == std::wstring::npos || second == first + 1 || argument.size() < second + 3) return kRefused;
  const wchar_t quote = argument[second + 1];
  if ((quote != L'"' && quote != L'\'') || argument.back() != quote) return kRefused;
  const std::wstring key = argument.substr(0, first);
  // Must come before PutDocument, which would add a document under an unknown key.
  if (model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
  const std::wstring quoted = argument.substr(second + 2, argument.size() - second - 3);
  std::wstring value;
  // Between double quotes every character is taken as it stands. Between apostrophes the ++i steps
  // over the second of a pair, so it''s becomes it's, and a lone one refuses the request before
  // the model is changed.
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    value += quoted[i];
    if (quote != L'\'') continue;
    // Inside apostrophes an apostrophe stands doubled, never alone.
    if (quoted[i] == L'\'' && (i + 1 >= quoted.size() || quoted[++i] != L'\'')) return kRefused;
  }
  model.PutDocument(key).fields[argument.substr(first + 1, second - first - 1)] = value;
  return 0;
}

// "db=Folder_EngineeringDocument ZELKEY=key ___JobCreate name -Silent" adds
// the job's name to the document's field JOBS, a ";"-list.
std::optional<LONG> CreateJob(PdmModel& model, const std::wstring& argument) {
  constexpr std::wstring_view kHead = L"db=Folder_EngineeringDocument ZELKEY=";
  constexpr std::wstring_view kCreate = L" ___JobCreate ";
  constexpr std::wstring_view kTail = L" -Silent";
  // An argument of another shape answers nullopt, which leaves it to the later ___ForRela rows.
  if (argument.compare(0, kHead.size(), kHead) != 0) return std::nullopt;
  const auto create = argument.find(kCreate, kHead.size());
  // kCreate ends and kTail begins with a blank, and the size check keeps them from sharing one.
  // Without it "___JobCreate -Silent" would pass, and the unsigned length of the job's name below
  // would wrap.
  if (create == std::wstring::npos || argument.size() < create + kCreate.size() + kTail.size() ||
      argument.compare(argument.size() - kTail.size(), kTail.size(), kTail) != 0)
    return std::nullopt;
  const std::wstring key = argument.substr(kHead.size(), create - kHead.size());
  const std::wstring job =
      argument.substr(create + kCreate.size(), argument.size() - kTail.size() - create - kCreate.size());
  if (job.empty() || model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
  std::wstring& jobs = model.PutDocument(key).fields[L"JOBS"];
  // The list gets no leading separator: "A" and then "B" gives "A;B". A name already in the list
  // is added again.
  jobs += jobs.empty() ? job : L";" + job;
  return 0;
}

// "___ChangeField 'NAME=value'": the entry between the apostrophes, its
// doubled apostrophes single again.
std::optional<std::wstring> ChangedField(const std::wstring& procedure) {
  constexpr std::wstring_view kChange = L"___ChangeField '";
  // The size check matters when the text ends at the opening apostrophe: that one would also pass
  // as the closing one, and the length below would wrap.
  if (procedure.compare(0, kChange.size(), kChange) != 0 || procedure.size() <= kChange.size() ||
      procedure.back() != L'\'')
    return std::nullopt;
  std::wstring entry;
  const std::wstring_view quoted =
      std::wstring_view(procedure).substr(kChange.size(), procedure.size() - kChange.size() - 1);
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    entry += quoted[i];
    // NOTE=it''s yields NOTE=it's. A lone apostrophe makes the whole text unrecognised, where
    // SetProperty refuses it.
    if (quoted[i] == L'\'') {
      if (i + 1 >= quoted.size() || quoted[i + 1] != L'\'') return std::nullopt;
      ++i;
    }
  }
  return entry;
}

// "___ChangeField 'NAME=value'" writes the document's field.
std::optional<LONG> ChangeField(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  const auto entry = ChangedField(procedure);
  if (!entry) return std::nullopt;
  if (model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
  const auto equals = entry->find(L'=');
  // An empty value is stored as such: "NOTE=" leaves the field present and empty, unlike a symbol,
  // which is cleared.
  if (equals == std::wstring::npos || equals == 0) return kRefused;
  model.PutDocument(key).fields[entry->substr(0, equals)] = entry->substr(equals + 1);
  return 0;
}

// "___Lock" (or "LockOnOpen") reserves the document for the client's user,
// "___UnLock" releases it: another user's reservation stays.
// "ApplForceUnlockDocument" releases it whoever holds it.
std::optional<LONG> Reserve(PdmModel& model, const std::wstring& key, bool lock, bool force) {
  // The shared work of the three lock handlers, which differ only in the two flags. A missing
  // LockUser and an empty one both count as free.
  if (model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
  Record& document = model.PutDocument(key);
  const std::wstring user = model.Symbol(L"USERID").value_or(L"");
  const std::wstring holder = document.Field(L"LockUser").value_or(L"");
  // With U1 as holder, a request by U2 is refused unless forced, while U1 may lock again or
  // release. The names are compared with regard to case.
  if (!force && !holder.empty() && holder != user) return kRefused;
  if (lock) {
    document.fields[L"LockUser"] = user;
  } else {
    // Erased rather than emptied, so that the field reads as absent again.
    document.fields.erase(L"LockUser");
  }
  return 0;
}

std::optional<LONG> Lock(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  // The whole text must match. The table found this row by the first word alone, so "___Lock x"
  // also arrives here and is declined.
  if (procedure != L"___Lock" && procedure != L"LockOnOpen") return std::nullopt;
  return Reserve(model, key, true, false);
}

std::optional<LONG> Unlock(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  if (procedure != L"___UnLock") return std::nullopt;
  return Reserve(model, key, false, false);
}

std::optional<LONG> ForceUnlock(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  if (procedure != L"ApplForceUnlockDocument") return std::nullopt;
  return Reserve(model, key, false, true);
}

// The PDM procedure leaves the highest version's revision in a symbol.
std::optional<LONG> HighestVersion(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  // The comparison is exact, down to the trailing blank.
  if (procedure != L"GetHighestVersion \"tempRevision\" ") return std::nullopt;
  const Record* document = model.FindRecord(Folder::kDocuments, key);
  if (document == nullptr) return kRefused;
  // A document without HighestRevision passes an empty value, which clears the symbol, so no
  // revision of an earlier document is left to be read.
  model.SetSymbol(L"tempRevision", document->Field(L"HighestRevision").value_or(L""));
  return 0;
}

// Client utilities on a document: the transcript keeps them.
std::optional<LONG> DocumentUtility(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  // Nothing is written; only the key is checked.
  if (procedure != L"ShowElementDetails" && procedure != L"m_ReportObsoleteDocuments") return std::nullopt;
  return model.FindRecord(Folder::kDocuments, key) != nullptr ? 0 : kRefused;
}

const DocumentProcedure kDocumentProcedures[] = {
    {L"___ChangeField", ChangeField},
    {L"___Lock", Lock},
    {L"LockOnOpen", Lock},
    {L"___UnLock", Unlock},
    {L"ApplForceUnlockDocument", ForceUnlock},
    {L"GetHighestVersion", HighestVersion},
    {L"ShowElementDetails", DocumentUtility},
    {L"m_ReportObsoleteDocuments", DocumentUtility},
    {L"BomStart", RunBomRecord},
    {L"BomElementStart", RunBomRecord},
    {L"BomElementInfo", RunBomRecord},
    {L"BomElementEnd", RunBomRecord},
    {L"BomEnd", RunBomRecord},
    {L"NewExternBom", RegisterExternBom},
    {L"NewAttachmentFile", RegisterAttachment},
    {L"PreCheckMarkupFile", CheckMarkupFile},
};

// "db=Folder_All_Document ZELKEY=key <procedure>": the row of the
// procedure's first word.
std::optional<LONG> RunDocumentProcedure(PdmModel& model, const std::wstring& argument) {
  constexpr std::wstring_view kHead = L"db=Folder_All_Document ZELKEY=";
  if (argument.compare(0, kHead.size(), kHead) != 0) return std::nullopt;
  // For "ZELKEY=D1 ___ChangeField 'A=b c'" the first blank after the head ends the key D1, and the
  // rest, later blanks included, is the procedure.
  const auto blank = argument.find(L' ', kHead.size());
  if (blank == std::wstring::npos || blank == kHead.size()) return std::nullopt;
  const std::wstring key = argument.substr(kHead.size(), blank - kHead.size());
  const std::wstring procedure = argument.substr(blank + 1);
  // A procedure without a blank gives npos, and substr then takes the whole text as the word.
  const std::wstring_view word = std::wstring_view(procedure).substr(0, procedure.find(L' '));
  // Each word has one row here, so that row's answer is final, nullopt included. The handler gets
  // the full procedure text, not just what follows the word.
  for (const DocumentProcedure& row : kDocumentProcedures) {
    if (row.word == word) return row.run(model, key, procedure);
  }
  return std::nullopt;
}

// Answers 0 whatever the argument holds, without reading it or touching the model.
std::optional<LONG> Accept(PdmModel&, const std::wstring&) { return 0; }

// Fits a handler with a plain LONG result to the table's signature. Its result is never nullopt,
// so a malformed argument ends as kRefused and is not passed to another row.
template <LONG (*Run)(PdmModel&, const std::wstring&)>
std::optional<LONG> Always(PdmModel& model, const std::wstring& argument) {
  return Run(model, argument);
}

// A row hands over only the model and the argument, so the procedure's name is supplied here; the
// same goes for CollectForAllRela.
std::optional<LONG> CollectForRela(PdmModel& model, const std::wstring& argument) {
  return RunCollectingProcedure(model, L"___ForRela", argument);
}

std::optional<LONG> CollectForAllRela(PdmModel& model, const std::wstring& argument) {
  return RunCollectingProcedure(model, L"___ForAllRela", argument);
}

// Every procedure the client runs from its model, in the order rows of one
// name are tried.
const Procedure kProcedures[] = {
    {L"___Environment", Always<SetEnvironment>},
    {L"___WriteConfiguration", Always<WriteConfiguration>},
    {L"___ForRela", CollectForRela},
    {L"___ForAllRela", CollectForAllRela},
    {L"___ForRela", CreateJob},
    {L"___ForRela", AssignAutomatically},
    {L"___ForRela", RunDocumentProcedure},
    // Client utilities whose effect lies outside the model: the transcript keeps them.
    {L"___DbUtils", Accept},
    {L"___Shell", Accept},
    {L"ApplCall", Accept},
    {L"m_ReportObsoleteDocuments", Accept},
    {L"SetProperty", Always<SetProperty>},
    {L"DocumentStructureStart", StartStructure},
    {L"DocumentStructureElement", AddStructureElement},
    {L"DocumentStructureEnd", EndStructure},
    {L"FillMissingItemLinkMap", NoteMissingItem},
    // Notifications of the host's saves and closes: the transcript keeps them.
    {L"OnAppSaveFile", Accept},
    {L"OnAppCloseFile", Accept},
};

// A refusal by a row and a command that no row answers both reply -1; only the second lists the
// command's name among the unknown forms.
ModelAnswer RunProcedure(PdmModel& model, const Request& request) {
  if (const auto result = RunFirstAnswering(kProcedures, model, request.text, request.arg1))
    return {Reply::Value(*result), {}};
  return {Reply::Value(kRefused), {request.text}};
}

}  // namespace

ModelAnswer AnswerFromModel(PdmModel& model, const Request& request) {
  // Comes before the switch, so a dialog's answer wins over the expression, procedure or text that
  // the same request would otherwise reach.
  if (std::optional<ModelAnswer> dialog = AnswerDialogRequest(model, request)) return std::move(*dialog);
  switch (request.kind) {
    case RequestKind::kPrep: {
      Evaluation evaluation = ExpressionEvaluator(model).Evaluate(request.text);
      // The unknown forms met before the evaluation gave up are still reported with the failure.
      if (evaluation.tooDeep) return {Reply::Failure(kNestedTooDeep), std::move(evaluation.unknownForms)};
      return {Reply::Text(std::move(evaluation.text)), std::move(evaluation.unknownForms)};
    }
    case RequestKind::kCall:
      return RunProcedure(model, request);
    case RequestKind::kUtex:
      if (auto text = model.Text(request.text)) return {Reply::Text(std::move(*text)), {}};
      // The key doubles as the reply's text, and listing it as unknown is what tells this case
      // from a stored text equal to its key.
      return {Reply::Text(request.text), {request.text}};
  }
  // Reached only by a kind that no case above handles.
  return {Reply::Failure(E_UNEXPECTED), {}};
}

}  // namespace sim::pdm
