/*
 * Keeps the dialog state of the model: scripted answers as one queue per procedure, naming
 * patterns with a counter each, and the protocols in order of their start, of which Open looks
 * only at the last.
 */
#include "sim/pdm/dialog_desk.h"

namespace sim::pdm {

void DialogDesk::ScriptAnswer(std::wstring_view procedure, std::wstring_view answer) {
  answers_[std::wstring(procedure)].emplace_back(answer);
}

std::optional<std::wstring> DialogDesk::TakeAnswer(std::wstring_view procedure) {
  const auto found = answers_.find(std::wstring(procedure));
  if (found == answers_.end() || found->second.empty()) return std::nullopt;
  std::wstring answer = std::move(found->second.front());
  found->second.pop_front();
  return answer;
}

void DialogDesk::NameNewDocuments(std::wstring_view documentType, std::wstring_view pattern) {
  // Naming a type again replaces its pattern and restarts its count at 1.
  namings_[std::wstring(documentType)] = Naming{std::wstring(pattern), 0};
}

std::optional<std::wstring> DialogDesk::NameOfNewDocument(std::wstring_view documentType) {
  const auto found = namings_.find(std::wstring(documentType));
  if (found == namings_.end()) return std::nullopt;
  std::wstring name = found->second.pattern;
  const std::wstring number = std::to_wstring(++found->second.made);
  // The third document of the pattern "P{n}-{n}" is named "P3-3".
  for (auto at = name.find(L"{n}"); at != std::wstring::npos; at = name.find(L"{n}", at + number.size()))
    name.replace(at, 3, number);
  return name;
}

DialogProtocol* DialogDesk::Open() {
  if (protocols_.empty() || protocols_.back().closed) return nullptr;
  // Points into the vector, so the next Start may leave it dangling.
  return &protocols_.back();
}

// A new start abandons the protocol still open, as the client does.
void DialogDesk::Start(DialogProtocol protocol) {
  if (DialogProtocol* open = Open()) open->closed = true;
  protocols_.push_back(std::move(protocol));
}

}  // namespace sim::pdm
