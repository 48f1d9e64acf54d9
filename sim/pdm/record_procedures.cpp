#include "sim/pdm/record_procedures.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/pdm/record_book.h"

namespace sim::pdm {
namespace {

constexpr LONG kRefused = -1;

// Reads a text from the front of `rest` and drops it with the blank after it.
class Reader {
 public:
  explicit Reader(std::wstring_view text) : rest_(text) {}

  // The next blank-separated word; nullopt when none.
  std::optional<std::wstring> Word() {
    const auto blank = rest_.find(L' ');
    const std::wstring_view word = rest_.substr(0, blank);
    if (word.empty()) return std::nullopt;
    rest_ = blank == std::wstring_view::npos ? std::wstring_view() : rest_.substr(blank + 1);
    return std::wstring(word);
  }
  // A decimal integer word.
  std::optional<int> Number() {
    const auto word = Word();
    if (!word) return std::nullopt;
    const std::size_t digits = (*word)[0] == L'-' ? 1 : 0;
    if (word->size() == digits || word->find_first_not_of(L"0123456789", digits) != std::wstring::npos)
      return std::nullopt;
    if (word->size() - digits > 9) return std::nullopt;  // beyond what a "%d" of the add-in can send
    return std::stoi(*word);
  }
  // A text between double quotes, which the text cannot hold.
  std::optional<std::wstring> DoubleQuoted() {
    if (rest_.empty() || rest_[0] != L'"') return std::nullopt;
    const auto close = rest_.find(L'"', 1);
    if (close == std::wstring_view::npos) return std::nullopt;
    std::wstring text(rest_.substr(1, close - 1));
    rest_ = rest_.substr(close + 1);
    if (!rest_.empty()) {
      if (rest_[0] != L' ') return std::nullopt;
      rest_ = rest_.substr(1);
    }
    return text;
  }
  // A text between apostrophes, its doubled apostrophes single again.
  std::optional<std::wstring> Apostrophed() {
    if (rest_.empty() || rest_[0] != L'\'') return std::nullopt;
    std::wstring text;
    for (std::size_t i = 1; i < rest_.size(); ++i) {
      if (rest_[i] != L'\'') {
        text += rest_[i];
        continue;
      }
      if (i + 1 < rest_.size() && rest_[i + 1] == L'\'') {
        text += L'\'';
        ++i;
        continue;
      }
      rest_ = rest_.substr(i + 1);
      return text;
    }
    return std::nullopt;
  }
  // A status word: "0" or "1".
  std::optional<std::wstring> Status() {
    auto word = Word();
    if (!word || (*word != L"0" && *word != L"1")) return std::nullopt;
    return word;
  }
  std::wstring_view Rest() const { return rest_; }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::wstring_view rest_;
};

bool HoldsDocument(const PdmModel& model, std::wstring_view key) {
  return model.FindRecord(Folder::kDocuments, key) != nullptr;
}

// The procedure text after its word.
Reader AfterWord(const std::wstring& procedure) {
  Reader reader(procedure);
  static_cast<void>(reader.Word());
  return reader;
}

}  // namespace

std::optional<LONG> StartStructure(PdmModel& model, const std::wstring& key) {
  if (!HoldsDocument(model, key)) return kRefused;
  model.Book().openStructures[key] = DocumentStructure{};
  return 0;
}

std::optional<LONG> AddStructureElement(PdmModel& model, const std::wstring& argument) {
  Reader reader(argument);
  const auto parent = reader.Word();
  const auto child = reader.Word();
  const auto count = reader.Number();
  if (!parent || !child || !count || !reader.AtEnd()) return kRefused;
  const auto open = model.Book().openStructures.find(*parent);
  if (open == model.Book().openStructures.end()) return kRefused;
  open->second.elements.push_back(StructureElement{*child, *count});
  return 0;
}

std::optional<LONG> EndStructure(PdmModel& model, const std::wstring& argument) {
  Reader reader(argument);
  const auto parent = reader.Word();
  const auto number = reader.Number();
  if (!parent || !number) return kRefused;
  RecordBook& book = model.Book();
  const auto open = book.openStructures.find(*parent);
  if (open == book.openStructures.end()) return kRefused;
  DocumentStructure structure = std::move(open->second);
  book.openStructures.erase(open);
  structure.endNumber = *number;
  structure.endText = reader.Rest();
  book.Put(*parent).structure = std::move(structure);
  return 0;
}

std::optional<LONG> NoteMissingItem(PdmModel& model, const std::wstring& key) {
  if (!HoldsDocument(model, key)) return kRefused;
  model.Book().missingItems.push_back(key);
  return 0;
}

// The request keeps its blank after the model's place when the drawing has
// no model: the place is then empty, not missing.
std::optional<LONG> AssignAutomatically(PdmModel& model, const std::wstring& argument) {
  constexpr std::wstring_view kHead = L"DB=Folder_EngineeringDocument  ZELKEY=";
  constexpr std::wstring_view kWord = L" AutoAssignment ";
  if (argument.compare(0, kHead.size(), kHead) != 0) return std::nullopt;
  const std::size_t word = argument.find(kWord, kHead.size());
  if (word == std::wstring::npos) return std::nullopt;
  const std::wstring key = argument.substr(kHead.size(), word - kHead.size());
  const std::wstring modelKey = argument.substr(word + kWord.size());
  if (!HoldsDocument(model, key) || modelKey.find(L' ') != std::wstring::npos ||
      (!modelKey.empty() && !HoldsDocument(model, modelKey)))
    return kRefused;
  model.Book().Put(key).autoAssignments.push_back(modelKey);
  return 0;
}

std::optional<LONG> RunBomRecord(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  if (!HoldsDocument(model, key)) return kRefused;
  RecordBook& book = model.Book();
  Reader reader(procedure);
  const std::wstring record = reader.Word().value_or(L"");
  if (record == L"BomStart") {
    if (!reader.AtEnd()) return kRefused;
    book.openBoms[key] = RecordBook::OpenBom{};
    return 0;
  }
  const auto open = book.openBoms.find(key);
  if (open == book.openBoms.end()) return kRefused;
  RecordBook::OpenBom& bom = open->second;
  if (record == L"BomElementStart") {
    if (bom.element || !reader.AtEnd()) return kRefused;
    bom.element.emplace();
    return 0;
  }
  if (record == L"BomElementInfo") {
    const auto field = reader.Word();
    const auto value = reader.DoubleQuoted();
    if (!bom.element || !field || !value || !reader.AtEnd()) return kRefused;
    bom.element->fields.emplace_back(*field, *value);
    return 0;
  }
  const auto status = reader.Status();
  if (!status || !reader.AtEnd()) return kRefused;
  if (record == L"BomElementEnd") {
    if (!bom.element) return kRefused;
    bom.element->status = *status;
    bom.bom.elements.push_back(std::move(*bom.element));
    bom.element.reset();
    return 0;
  }
  // BomEnd: an element left open is a broken sequence.
  if (bom.element) return kRefused;
  Bom completed = std::move(bom.bom);
  completed.status = *status;
  book.openBoms.erase(open);
  book.Put(key).bom = std::move(completed);
  return 0;
}

std::optional<LONG> RegisterExternBom(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  if (!HoldsDocument(model, key)) return kRefused;
  Reader reader = AfterWord(procedure);
  const auto path = reader.DoubleQuoted();
  if (!path || reader.Rest() != L"1") return kRefused;
  model.Book().Put(key).externBoms.push_back(*path);
  return 0;
}

std::optional<LONG> RegisterAttachment(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  if (!HoldsDocument(model, key)) return kRefused;
  Reader reader = AfterWord(procedure);
  const auto path = reader.DoubleQuoted();
  const auto startKey = reader.DoubleQuoted();
  const auto first = reader.Number();
  const auto second = reader.Number();
  if (!path || !startKey || !first || !second || !reader.AtEnd()) return kRefused;
  model.Book().Put(key).attachments.push_back(Attachment{*path, *startKey, *first, *second});
  return 0;
}

std::optional<LONG> CheckMarkupFile(PdmModel& model, const std::wstring& key, const std::wstring& procedure) {
  if (!HoldsDocument(model, key)) return kRefused;
  Reader reader = AfterWord(procedure);
  const auto path = reader.Apostrophed();
  if (!path || !reader.AtEnd()) return kRefused;
  model.Book().Put(key).markupChecks.push_back(*path);
  const Record* document = model.FindRecord(Folder::kDocuments, key);
  model.SetSymbol(L"markupFileNum", document->Field(L"MarkupFileNum").value_or(L"0"));
  model.SetSymbol(L"fileName", document->Field(L"MarkupFileName").value_or(L""));
  return 0;
}

}  // namespace sim::pdm
