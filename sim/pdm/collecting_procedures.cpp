#include "sim/pdm/collecting_procedures.h"

#include <string_view>
#include <vector>

#include "sim/pdm/expression_evaluator.h"
#include "sim/pdm/text_compare.h"

namespace sim::pdm {
namespace {

constexpr LONG kRefused = -1;
constexpr std::wstring_view kDatabase = L"db=";
constexpr std::wstring_view kEnvironment = L" ___Environment ";

std::optional<std::vector<Record>> RecordsOf(const PdmModel& model, std::wstring_view folderName) {
  if (EqualsIgnoringCase(folderName, L"Folder_xref_Parent_EngineeringDocument")) return model.ParentReferences();
  const auto folder = PdmModel::FolderNamed(folderName);
  if (!folder) return std::nullopt;
  return model.Records(*folder);
}

}  // namespace

std::optional<LONG> RunCollectingProcedure(PdmModel& model, const std::wstring& command, const std::wstring& argument) {
  if (command != L"___ForRela" && command != L"___ForAllRela") return std::nullopt;
  const std::wstring_view text(argument);
  const auto environment = text.find(kEnvironment);
  if (text.substr(0, kDatabase.size()) != kDatabase || environment == std::wstring_view::npos) return std::nullopt;
  const std::wstring_view head = text.substr(kDatabase.size(), environment - kDatabase.size());
  const auto blank = head.find(L' ');
  if (blank == std::wstring_view::npos) return kRefused;
  std::wstring_view condition = head.substr(blank + 1);
  if (condition.size() >= 2 && condition.front() == L'"' && condition.back() == L'"')
    condition = condition.substr(1, condition.size() - 2);
  const std::wstring_view assignment = text.substr(environment + kEnvironment.size());
  const auto equals = assignment.find(L'=');
  if (equals == std::wstring_view::npos || equals == 0) return kRefused;

  const auto records = RecordsOf(model, head.substr(0, blank));
  if (!records) return kRefused;
  const ExpressionEvaluator evaluator(model);
  const auto meets = evaluator.ConditionFor(condition, nullptr);
  if (!meets) return kRefused;
  const std::wstring symbol(assignment.substr(0, equals));
  for (const Record& record : *records) {
    if (!(*meets)(record)) continue;
    const Evaluation value = evaluator.EvaluateFor(assignment.substr(equals + 1), &record);
    model.SetSymbol(symbol, value.text);
  }
  return 0;
}

}  // namespace sim::pdm
