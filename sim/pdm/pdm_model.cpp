/*
 * Keeps documents and parts in vectors in order of creation and finds them through maps that hold
 * positions, not pointers, because a growing vector moves its records. Records are added but not
 * removed here, so a position stays valid. Handing out a record for changing drops the field
 * indexes, which the next query by field rebuilds; paths must change through SetPath to keep their
 * own index right. The remaining settings are plain lookups by name.
 */
#include "sim/pdm/pdm_model.h"

#include <algorithm>

namespace sim::pdm {
namespace {

// Returns a copy, which later changes to the map do not affect. nullopt means absent, which
// differs from a value that is present but empty.
std::optional<std::wstring> Find(const NameMap& map, std::wstring_view name) {
  const auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// The key form of the path index: "c:/a/b.prt" becomes "C:\A\B.PRT". Nothing else is normalised,
// so ".." or a doubled separator makes a different key.
std::wstring FileNameForm(std::wstring_view path) {
  std::wstring form = UpperCase(path);
  std::replace(form.begin(), form.end(), L'/', L'\\');
  return form;
}

}  // namespace

std::optional<std::wstring> Record::Field(std::wstring_view name) const {
  // Comes first, so a stored field of this name cannot hide the record's key.
  if (EqualsIgnoringCase(name, L"ZELKEY")) return key;
  return Find(fields, name);
}

std::optional<Folder> PdmModel::FolderNamed(std::wstring_view name) {
  // The element table holds every document's element record.
  if (EqualsIgnoringCase(name, L"Folder_All_Document") || EqualsIgnoringCase(name, L"ELEMENT"))
    return Folder::kDocuments;
  if (EqualsIgnoringCase(name, L"Folder_All_Part")) return Folder::kParts;
  return std::nullopt;
}

std::vector<Record> PdmModel::ParentReferences() const {
  std::vector<Record> view;
  for (const Record& parent : documents_) {
    for (const std::wstring& child : parent.references) {
      // A parent that references A and B yields two copies, one for each child, and a parent
      // without references yields none. The copies are detached: changing them leaves the model as
      // it was.
      Record reference{parent.key, parent.path, parent.fields, {}};
      reference.fields[L"X_CHILD_ZELKEY"] = child;
      view.push_back(std::move(reference));
    }
  }
  return view;
}

// Keys are matched with regard to case, unlike field names. The reference holds until the next
// record is added to the same folder, and changes through it must be finished before the next
// RecordsWithField, whose fresh index would miss later ones.
Record& PdmModel::PutRecord(Folder folder, std::wstring_view key) {
  std::vector<Record>& records = RecordsOf(folder);
  auto& byKey = folder == Folder::kDocuments ? documentsByKey_ : partsByKey_;
  const std::wstring wanted(key);
  // The caller may change any field of the record it gets.
  fieldIndexes_.clear();
  if (const auto found = byKey.find(wanted); found != byKey.end()) return records[found->second];
  // The size is the new record's position only as long as the record is not yet appended.
  byKey.emplace(wanted, records.size());
  records.push_back(Record{wanted, {}, {}});
  return records.back();
}

// Neither creates a record nor drops the field indexes, which makes it the way to test for a key.
// The pointer holds until the folder next grows.
const Record* PdmModel::FindRecord(Folder folder, std::wstring_view key) const {
  const auto& byKey = folder == Folder::kDocuments ? documentsByKey_ : partsByKey_;
  const auto found = byKey.find(std::wstring(key));
  return found == byKey.end() ? nullptr : &Records(folder)[found->second];
}

const std::vector<Record>& PdmModel::Records(Folder folder) const {
  return folder == Folder::kDocuments ? documents_ : parts_;
}

const Record* PdmModel::FindDocumentByPath(std::wstring_view path) const {
  if (path.empty()) return nullptr;
  const auto found = documentsByPath_.find(FileNameForm(path));
  return found == documentsByPath_.end() ? nullptr : &documents_[found->second];
}

void PdmModel::SetPath(Record& document, std::wstring_view path) {
  const auto position = documentsByKey_.find(document.key);
  // The key alone does not prove membership, since a copy of a record carries the same key; the
  // address does.
  if (position == documentsByKey_.end() || &documents_[position->second] != &document) {
    document.path = path;  // a record of no folder of this model
    return;
  }
  if (!document.path.empty()) {
    const auto indexed = documentsByPath_.find(FileNameForm(document.path));
    // Only the document that the index names gives up the entry. If another one holds the path,
    // the entry must stay.
    if (indexed != documentsByPath_.end() && indexed->second == position->second) {
      // The next document stored under the old path takes its place.
      documentsByPath_.erase(indexed);
      // The old form is taken before the path changes, and the path changes before the search,
      // which would otherwise find this same document again.
      const std::wstring old = FileNameForm(document.path);
      document.path = path;
      // Searching upwards keeps the rule that the first document wins. With documents 0 and 1 both
      // under P, moving 0 to Q erases P, finds 1 for P and then enters 0 under Q.
      for (std::size_t i = 0; i < documents_.size(); ++i) {
        if (!documents_[i].path.empty() && FileNameForm(documents_[i].path) == old) {
          IndexPath(i);
          break;
        }
      }
      IndexPath(position->second);
      return;
    }
  }
  // Here the document had no path or was not the one indexed under it, so there is no entry to
  // take back.
  document.path = path;
  IndexPath(position->second);
}

std::vector<const Record*> PdmModel::RecordsWithField(Folder folder, std::wstring_view field,
                                                      std::wstring_view upperValue) const {
  const std::vector<Record>& records = Records(folder);
  // Added is true at the first use of the field since the indexes were last dropped, and only then
  // are all records read.
  auto [index, added] = fieldIndexes_.try_emplace({folder, UpperCase(field)});
  if (added) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Records without the field stay out, so an empty upperValue finds only those whose field is
      // present and empty.
      if (const auto value = records[i].Field(field)) index->second.emplace(UpperCase(*value), i);
    }
  }
  std::vector<std::size_t> positions;
  const auto [first, last] = index->second.equal_range(std::wstring(upperValue));
  for (auto it = first; it != last; ++it) positions.push_back(it->second);
  // The multimap gives equal values in no set order; sorting the positions restores folder order.
  std::sort(positions.begin(), positions.end());
  std::vector<const Record*> found;
  for (const std::size_t position : positions) found.push_back(&records[position]);
  return found;
}

void PdmModel::IndexPath(std::size_t position) {
  const Record& document = documents_[position];
  if (document.path.empty()) return;
  auto [indexed, added] = documentsByPath_.emplace(FileNameForm(document.path), position);
  // The lowest position wins: an entry for 4 gives way to 2 but not to 7.
  if (!added && position < indexed->second) indexed->second = position;
}

const Record* PdmModel::CurrentDocument() const {
  // The key is resolved at each call, so a key set before its document exists answers nullptr
  // until the document is created.
  return currentDocument_.empty() ? nullptr : FindRecord(Folder::kDocuments, currentDocument_);
}

void PdmModel::SetConfiguration(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  // Creates the section at its first value. A section or key given again in other letter case
  // reaches the same entry, and the first spelling stays.
  configuration_[std::wstring(section)][std::wstring(key)] = value;
}

std::optional<std::wstring> PdmModel::Configuration(std::wstring_view section, std::wstring_view key) const {
  const auto it = configuration_.find(section);
  // An unknown section and an unknown key look the same to the caller, and asking creates neither.
  if (it == configuration_.end()) return std::nullopt;
  return Find(it->second, key);
}

void PdmModel::SetAttribute(std::wstring_view name, std::wstring_view value) {
  attributes_[std::wstring(name)] = value;
}

std::optional<std::wstring> PdmModel::Attribute(std::wstring_view name) const { return Find(attributes_, name); }

void PdmModel::SetDocumentTypeSetting(std::wstring_view id, std::wstring_view key, std::wstring_view value) {
  documentTypes_[std::wstring(id)][std::wstring(key)] = value;
}

std::optional<std::wstring> PdmModel::DocumentTypeSetting(std::wstring_view id, std::wstring_view key) const {
  const auto it = documentTypes_.find(id);
  if (it == documentTypes_.end()) return std::nullopt;
  return Find(it->second, key);
}

void PdmModel::SetDocumentTypesOfExtension(std::wstring_view extension, std::wstring_view types) {
  extensionTypes_[std::wstring(extension)] = types;
}

std::optional<std::wstring> PdmModel::DocumentTypesOfExtension(std::wstring_view extension) const {
  return Find(extensionTypes_, extension);
}

void PdmModel::SetApplicationValue(std::wstring_view name, std::wstring_view value) {
  application_[std::wstring(name)] = value;
}

std::optional<std::wstring> PdmModel::ApplicationValue(std::wstring_view name) const {
  return Find(application_, name);
}

void PdmModel::SetText(std::wstring_view key, std::wstring_view text) { texts_[std::wstring(key)] = text; }

std::optional<std::wstring> PdmModel::Text(std::wstring_view key) const { return Find(texts_, key); }

void PdmModel::SetSymbol(std::wstring_view name, std::wstring_view value) {
  if (value.empty()) {
    const auto it = symbols_.find(name);
    // Clearing a symbol that is not set does nothing.
    if (it != symbols_.end()) symbols_.erase(it);
    return;
  }
  symbols_[std::wstring(name)] = value;
}

std::optional<std::wstring> PdmModel::Symbol(std::wstring_view name) const { return Find(symbols_, name); }

void PdmModel::SetFieldType(std::wstring_view field, std::wstring_view type) {
  fieldTypes_[std::wstring(field)] = type;
}

std::optional<std::wstring> PdmModel::FieldType(std::wstring_view field) const { return Find(fieldTypes_, field); }

LocalFile& PdmModel::PutLocalFile(std::wstring_view path, bool folder) {
  for (LocalFile& file : localFiles_) {
    // Only letter case is ignored here, with no FileNameForm, so "/" and "\" make different
    // entries. A known entry keeps its lines, its encoding and the first spelling of its path;
    // only the folder flag is replaced.
    if (EqualsIgnoringCase(file.path, path)) {
      file.folder = folder;
      return file;
    }
  }
  // Appending may move the entries, so a reference returned earlier must not be used after a new
  // path is added.
  LocalFile& file = localFiles_.emplace_back();
  file.path = path;
  file.folder = folder;
  return file;
}

}  // namespace sim::pdm
