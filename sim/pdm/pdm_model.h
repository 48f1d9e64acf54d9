// What the simulated Kestrana client knows: its documents and parts with
// their fields, its configuration, its message texts, its symbols and its
// current document. Names (fields, sections, keys, symbols, text keys) are
// matched without regard to letter case, as the client does. Plain data:
// not thread safe; the client guards it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/pdm/dialog_desk.h"
#include "sim/pdm/record_book.h"
#include "sim/pdm/text_compare.h"

namespace sim::pdm {

using NameMap = std::map<std::wstring, std::wstring, IgnoringCaseLess>;

// The folders whose records the model holds; the PDM's other folders are
// views on these that later requests add.
enum class Folder { kDocuments, kParts };

// One document or part.
struct Record {
  std::wstring key;  // its ZELKEY
  // Where its file is stored, as ZELKEYfromPath looks it up ("" for none);
  // set through PdmModel::SetPath, which keeps the index by path.
  std::wstring path;
  NameMap fields;
  // The keys of the documents this one references (a drawing its models).
  std::vector<std::wstring> references;

  // A field's value; "ZELKEY" answers the key. Absent: nullopt.
  std::optional<std::wstring> Field(std::wstring_view name) const;
};

// A file or folder on the client's machine that the PDM's configuration
// names (the standard-parts configuration file, a library folder): placed
// where the add-in finds it when the client starts (local_files.h).
struct LocalFile {
  enum class Encoding { kAnsi, kUtf8, kUtf8WithMark, kUtf16 };

  std::wstring path;  // a Windows path
  bool folder = false;
  Encoding encoding = Encoding::kAnsi;
  std::vector<std::wstring> lines;  // written with CR LF after each
};

class PdmModel {
 public:
  // "Folder_All_Document" and "Folder_All_Part", in any letter case.
  static std::optional<Folder> FolderNamed(std::wstring_view name);

  // The record with this key in the folder, created (in that order) when new.
  Record& PutRecord(Folder folder, std::wstring_view key);
  Record& PutDocument(std::wstring_view key) { return PutRecord(Folder::kDocuments, key); }
  Record& PutPart(std::wstring_view key) { return PutRecord(Folder::kParts, key); }
  const Record* FindRecord(Folder folder, std::wstring_view key) const;
  const std::vector<Record>& Records(Folder folder) const;
  // The document stored under `path`, compared as Windows compares file
  // names: without regard to case, "/" and "\" alike. Records are found by
  // key and documents by path through indexes, so that a model of many
  // thousand documents answers as fast as a small one.
  const Record* FindDocumentByPath(std::wstring_view path) const;
  // Stores where the document's file is; the first document of a path is
  // the one found by it.
  void SetPath(Record& document, std::wstring_view path);
  // The records of the folder whose field, in upper case, is `upperValue`,
  // in folder order: the candidates of a query's equality condition. The
  // index of a field is built at its first use and again after any record
  // was handed out for changing (PutRecord).
  std::vector<const Record*> RecordsWithField(Folder folder, std::wstring_view field,
                                              std::wstring_view upperValue) const;
  // The view "Folder_xref_Parent_EngineeringDocument": one record per
  // reference, the referencing (parent) document's key and fields with the
  // referenced document's key as X_CHILD_ZELKEY.
  std::vector<Record> ParentReferences() const;

  // The document the client shows: the scope of a field asked outside any
  // query. "" for none.
  void SetCurrentDocument(std::wstring_view key) { currentDocument_ = key; }
  const Record* CurrentDocument() const;

  // Configuration values, #(INI:section:key), written by ___WriteConfiguration too.
  void SetConfiguration(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  std::optional<std::wstring> Configuration(std::wstring_view section, std::wstring_view key) const;

  // Values of the client program itself, #(Appl:name).
  void SetApplicationValue(std::wstring_view name, std::wstring_view value);
  std::optional<std::wstring> ApplicationValue(std::wstring_view name) const;

  // Message texts by key, as Utex answers them.
  void SetText(std::wstring_view key, std::wstring_view text);
  std::optional<std::wstring> Text(std::wstring_view key) const;

  // Symbols, set by ___Environment and read by $NAME and $(NAME...). An
  // empty value clears the symbol: the client keeps no empty symbols.
  void SetSymbol(std::wstring_view name, std::wstring_view value);
  std::optional<std::wstring> Symbol(std::wstring_view name) const;
  const NameMap& Symbols() const { return symbols_; }

  // The client's configuration attributes, #(CFGAttribute NAME).
  void SetAttribute(std::wstring_view name, std::wstring_view value);
  std::optional<std::wstring> Attribute(std::wstring_view name) const;

  // Settings of a document type by its id, #(DTYID:id:key).
  void SetDocumentTypeSetting(std::wstring_view id, std::wstring_view key, std::wstring_view value);
  std::optional<std::wstring> DocumentTypeSetting(std::wstring_view id, std::wstring_view key) const;

  // The document types for files of an extension, #(DTYDocTypes:Ext0=ext).
  void SetDocumentTypesOfExtension(std::wstring_view extension, std::wstring_view types);
  std::optional<std::wstring> DocumentTypesOfExtension(std::wstring_view extension) const;

  // The column type that #(=fieldtype("FIELD")) answers, "W" for a
  // wide-character text column.
  void SetFieldType(std::wstring_view field, std::wstring_view type);
  std::optional<std::wstring> FieldType(std::wstring_view field) const;

  // Local files and folders, in the order they were given; a path given
  // again is the same entry.
  LocalFile& PutLocalFile(std::wstring_view path, bool folder);
  const std::vector<LocalFile>& LocalFiles() const { return localFiles_; }

  // The structures, bills of materials and files that the add-in's records
  // left with the documents.
  RecordBook& Book() { return book_; }
  const RecordBook& Book() const { return book_; }

  // The client's own dialogs: scripted answers, open protocols, what was shown.
  DialogDesk& Dialogs() { return dialogs_; }
  const DialogDesk& Dialogs() const { return dialogs_; }

 private:
  std::vector<Record>& RecordsOf(Folder folder) { return folder == Folder::kDocuments ? documents_ : parts_; }
  void IndexPath(std::size_t position);

  std::vector<Record> documents_;
  std::vector<Record> parts_;
  // Positions in documents_ and parts_ by key; documents by path (the
  // upper-case form with "\").
  std::unordered_map<std::wstring, std::size_t> documentsByKey_;
  std::unordered_map<std::wstring, std::size_t> partsByKey_;
  std::unordered_map<std::wstring, std::size_t> documentsByPath_;
  // Per folder and upper-case field name: positions by upper-case value.
  using FieldIndex = std::unordered_multimap<std::wstring, std::size_t>;
  mutable std::map<std::pair<Folder, std::wstring>, FieldIndex> fieldIndexes_;
  std::wstring currentDocument_;
  std::map<std::wstring, NameMap, IgnoringCaseLess> configuration_;
  NameMap application_;
  NameMap attributes_;
  NameMap extensionTypes_;
  std::map<std::wstring, NameMap, IgnoringCaseLess> documentTypes_;
  NameMap texts_;
  NameMap symbols_;
  NameMap fieldTypes_;
  std::vector<LocalFile> localFiles_;
  RecordBook book_;
  DialogDesk dialogs_;
};

}  // namespace sim::pdm
