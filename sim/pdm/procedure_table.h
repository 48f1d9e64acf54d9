// The client's procedures as rows of one table: the name a Call gives, and
// what the procedure does with its argument, its reading and its effect on
// the model in one function. A new procedure is a new row. A row answers
// nullopt when the argument is not of its form; the next row of the same
// name is tried then, and a name without an answering row is unknown.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/pdm/pdm_model.h"

namespace sim::pdm {

struct Procedure {
  std::wstring_view name;
  std::optional<LONG> (*run)(PdmModel& model, const std::wstring& argument);
};

// The document procedures inside "___ForRela", one row per procedure word:
// "db=Folder_All_Document ZELKEY=<key> <word> ...". The row reads the whole
// procedure text (its word and what follows) for the document `key`.
struct DocumentProcedure {
  std::wstring_view word;
  std::optional<LONG> (*run)(PdmModel& model, const std::wstring& key, const std::wstring& procedure);
};

// The first answer of the rows named `name`, in table order.
inline std::optional<LONG> RunFirstAnswering(std::span<const Procedure> table, PdmModel& model, std::wstring_view name,
                                             const std::wstring& argument) {
  for (const Procedure& row : table) {
    if (row.name != name) continue;
    if (const auto answer = row.run(model, argument)) return answer;
  }
  return std::nullopt;
}

}  // namespace sim::pdm
