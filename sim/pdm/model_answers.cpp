#include "sim/pdm/model_answers.h"

#include <optional>
#include <string_view>

#include "sim/pdm/collecting_procedures.h"
#include "sim/pdm/dialog_answers.h"
#include "sim/pdm/expression_evaluator.h"
#include "sim/pdm/record_procedures.h"

namespace sim::pdm {
namespace {

constexpr LONG kRefused = -1;

LONG SetEnvironment(PdmModel& model, const std::wstring& assignment) {
  const auto equals = assignment.find(L'=');
  if (equals == std::wstring::npos || equals == 0) return kRefused;
  model.SetSymbol(std::wstring_view(assignment).substr(0, equals), std::wstring_view(assignment).substr(equals + 1));
  return 0;
}

// "section key value": the value is all that follows the key's blank.
LONG WriteConfiguration(PdmModel& model, const std::wstring& argument) {
  const auto first = argument.find(L' ');
  const auto second = first == std::wstring::npos ? first : argument.find(L' ', first + 1);
  if (first == 0 || second == std::wstring::npos || second == first + 1) return kRefused;
  const std::wstring_view text(argument);
  model.SetConfiguration(text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1));
  return 0;
}

// "key NAME \"value\"" writes the document's property NAME.
LONG SetProperty(PdmModel& model, const std::wstring& argument) {
  const auto first = argument.find(L' ');
  const auto second = first == std::wstring::npos ? first : argument.find(L' ', first + 1);
  if (second == std::wstring::npos || second == first + 1 || argument.size() < second + 3 ||
      argument[second + 1] != L'"' || argument.back() != L'"')
    return kRefused;
  const std::wstring key = argument.substr(0, first);
  if (model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
  model.PutDocument(key).fields[argument.substr(first + 1, second - first - 1)] =
      argument.substr(second + 2, argument.size() - second - 3);
  return 0;
}

// "db=Folder_EngineeringDocument ZELKEY=key ___JobCreate name -Silent" adds
// the job's name to the document's field JOBS, a ";"-list.
std::optional<LONG> CreateJob(PdmModel& model, const std::wstring& argument) {
  constexpr std::wstring_view kHead = L"db=Folder_EngineeringDocument ZELKEY=";
  constexpr std::wstring_view kCreate = L" ___JobCreate ";
  constexpr std::wstring_view kTail = L" -Silent";
  if (argument.compare(0, kHead.size(), kHead) != 0) return std::nullopt;
  const auto create = argument.find(kCreate, kHead.size());
  if (create == std::wstring::npos || argument.size() < create + kCreate.size() + kTail.size() ||
      argument.compare(argument.size() - kTail.size(), kTail.size(), kTail) != 0)
    return std::nullopt;
  const std::wstring key = argument.substr(kHead.size(), create - kHead.size());
  const std::wstring job =
      argument.substr(create + kCreate.size(), argument.size() - kTail.size() - create - kCreate.size());
  if (job.empty() || model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
  std::wstring& jobs = model.PutDocument(key).fields[L"JOBS"];
  jobs += jobs.empty() ? job : L";" + job;
  return 0;
}

// "___ChangeField 'NAME=value'": the entry between the apostrophes, its
// doubled apostrophes single again.
std::optional<std::wstring> ChangedField(const std::wstring& procedure) {
  constexpr std::wstring_view kChange = L"___ChangeField '";
  if (procedure.compare(0, kChange.size(), kChange) != 0 || procedure.size() <= kChange.size() ||
      procedure.back() != L'\'')
    return std::nullopt;
  std::wstring entry;
  const std::wstring_view quoted =
      std::wstring_view(procedure).substr(kChange.size(), procedure.size() - kChange.size() - 1);
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    entry += quoted[i];
    if (quoted[i] == L'\'') {
      if (i + 1 >= quoted.size() || quoted[i + 1] != L'\'') return std::nullopt;
      ++i;
    }
  }
  return entry;
}

// "db=Folder_All_Document ZELKEY=key ___ChangeField 'NAME=value'" writes the
// document's field.
// "db=Folder_All_Document ZELKEY=key ___Lock" (or "LockOnOpen") reserves the
// document for the client's user, "___UnLock" releases it: another user's
// reservation stays. "ApplForceUnlockDocument" releases it whoever holds it.
std::optional<LONG> RunDocumentProcedure(PdmModel& model, const std::wstring& argument) {
  constexpr std::wstring_view kHead = L"db=Folder_All_Document ZELKEY=";
  if (argument.compare(0, kHead.size(), kHead) != 0) return std::nullopt;
  const auto blank = argument.find(L' ', kHead.size());
  if (blank == std::wstring::npos || blank == kHead.size()) return std::nullopt;
  const std::wstring key = argument.substr(kHead.size(), blank - kHead.size());
  const std::wstring procedure = argument.substr(blank + 1);
  if (const auto entry = ChangedField(procedure)) {
    if (model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
    const auto equals = entry->find(L'=');
    if (equals == std::wstring::npos || equals == 0) return kRefused;
    model.PutDocument(key).fields[entry->substr(0, equals)] = entry->substr(equals + 1);
    return 0;
  }
  const bool lock = procedure == L"___Lock" || procedure == L"LockOnOpen";
  const bool force = procedure == L"ApplForceUnlockDocument";
  // The PDM procedure leaves the highest version's revision in a symbol.
  if (procedure == L"GetHighestVersion \"tempRevision\" ") {
    const Record* document = model.FindRecord(Folder::kDocuments, key);
    if (document == nullptr) return kRefused;
    model.SetSymbol(L"tempRevision", document->Field(L"HighestRevision").value_or(L""));
    return 0;
  }
  if (procedure == L"ShowElementDetails" || procedure == L"m_ReportObsoleteDocuments")
    return model.FindRecord(Folder::kDocuments, key) != nullptr ? 0 : kRefused;
  if (!lock && !force && procedure != L"___UnLock") return std::nullopt;
  if (model.FindRecord(Folder::kDocuments, key) == nullptr) return kRefused;
  Record& document = model.PutDocument(key);
  const std::wstring user = model.Symbol(L"USERID").value_or(L"");
  const std::wstring holder = document.Field(L"LockUser").value_or(L"");
  if (!force && !holder.empty() && holder != user) return kRefused;
  if (lock) {
    document.fields[L"LockUser"] = user;
  } else {
    document.fields.erase(L"LockUser");
  }
  return 0;
}

ModelAnswer RunProcedure(PdmModel& model, const Request& request) {
  if (request.text == L"___Environment") return {Reply::Value(SetEnvironment(model, request.arg1)), {}};
  if (request.text == L"___WriteConfiguration") return {Reply::Value(WriteConfiguration(model, request.arg1)), {}};
  if (const auto result = RunCollectingProcedure(model, request.text, request.arg1)) return {Reply::Value(*result), {}};
  if (request.text == L"___ForRela") {
    if (const auto result = CreateJob(model, request.arg1)) return {Reply::Value(*result), {}};
  }
  // Client utilities whose effect lies outside the model: the transcript keeps them.
  if (request.text == L"___DbUtils" || request.text == L"___Shell" || request.text == L"ApplCall" ||
      request.text == L"m_ReportObsoleteDocuments")
    return {Reply::Value(0), {}};
  if (request.text == L"SetProperty") return {Reply::Value(SetProperty(model, request.arg1)), {}};
  if (const auto result = RunRecordProcedure(model, request)) return {Reply::Value(*result), {}};
  // Notifications of the host's saves and closes: the transcript keeps them.
  if (request.text == L"OnAppSaveFile" || request.text == L"OnAppCloseFile") return {Reply::Value(0), {}};
  if (request.text == L"___ForRela") {
    if (const auto result = RunDocumentProcedure(model, request.arg1)) return {Reply::Value(*result), {}};
  }
  return {Reply::Value(kRefused), {request.text}};
}

}  // namespace

ModelAnswer AnswerFromModel(PdmModel& model, const Request& request) {
  if (std::optional<ModelAnswer> dialog = AnswerDialogRequest(model, request)) return std::move(*dialog);
  switch (request.kind) {
    case RequestKind::kPrep: {
      Evaluation evaluation = ExpressionEvaluator(model).Evaluate(request.text);
      if (evaluation.tooDeep) return {Reply::Failure(kNestedTooDeep), std::move(evaluation.unknownForms)};
      return {Reply::Text(std::move(evaluation.text)), std::move(evaluation.unknownForms)};
    }
    case RequestKind::kCall:
      return RunProcedure(model, request);
    case RequestKind::kUtex:
      if (auto text = model.Text(request.text)) return {Reply::Text(std::move(*text)), {}};
      return {Reply::Text(request.text), {request.text}};
  }
  return {Reply::Failure(E_UNEXPECTED), {}};
}

}  // namespace sim::pdm
