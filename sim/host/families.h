// Corvael's table-driven families: a part (Varipiece) or an assembly
// (Varigroup) that is a factory carries a table, and Corvael generates one
// member per row. Every part's and assembly's component definition answers
// whether it is a factory or a member (false for a plain one); a factory's
// definition has its factory object with the table, a member's its member
// object with its row (and, for a part, whether it is a custom member).
//
// Choices where Corvael leaves room: a factory's member folder is its own
// folder followed by its base name, unless a test sets another; generating
// the member of a row writes the row's member file into that folder (an
// empty file, as every file the simulator writes) and journals it
// ("generated <path>"); the table's items are the texts a test gives, the
// second of them the part number.
#pragma once

#include <string>
#include <vector>

#include "sim/host/document.h"
#include "sim/host/dispatch_object.h"

namespace sim::host {

class Collection;
class ComponentDefinition;
class Corvael;
class HostJournal;

// One row of a family table: the file name of its member and the text that
// the host shows for the row.
struct FamilyRowSpec {
  std::wstring memberFileName;
  std::wstring text;
};

class FamilyRow : public DispatchObject {
 public:
  explicit FamilyRow(FamilyRowSpec spec);
  const FamilyRowSpec& Spec() const { return spec_; }

 private:
  const FamilyRowSpec spec_;
};

// The factory object of a factory's component definition.
class FamilyFactory : public DispatchObject {
 public:
  FamilyFactory(HostJournal& journal, Document* factory, const std::vector<std::wstring>& tableTexts,
                const std::vector<FamilyRowSpec>& rows);

  Document* FactoryDocument() const { return factory_; }
  std::size_t RowCount() const { return rows_.size(); }
  // 0-based; DOES NOT AddRef.
  FamilyRow* Row(std::size_t index) const { return rows_.at(index).get(); }
  std::wstring MemberFolder() const;
  void SetMemberFolder(std::wstring folder) { memberFolder_ = std::move(folder); }
  // Writes the row's member file in the member folder; its full name.
  std::wstring GenerateRowFile(const FamilyRow& row);
  // A member of the factory's (not held: the host keeps its documents).
  void AddMember(Document* member) { members_.push_back(member); }
  // Whether an open member still refers to the factory's document.
  bool HasOpenMember() const;

 private:
  HostJournal& journal_;
  Document* const factory_;  // holds this object
  std::vector<Ref<FamilyRow>> rows_;
  std::vector<Document*> members_;
  std::wstring memberFolder_;
};

// A factory that an open member still refers to stays loaded when it is
// asked to close, as a component that an open assembly places does.
bool IsFactoryOfOpenMember(Document& document);

// Every part and assembly definition answers the family flags.
void DefineFamilyFlags(ComponentDefinition& definition, DocumentType type);

// Makes the part or assembly a factory with the table texts and rows.
// DOES NOT AddRef: the factory's definition holds it.
FamilyFactory* MakeFamilyFactory(Corvael& host, Document* factory, const std::vector<std::wstring>& tableTexts,
                                 const std::vector<FamilyRowSpec>& rows);
// Makes the document (of the factory's type) the member of the row; it
// references its factory first. `custom` makes a custom member (parts).
void MakeFamilyMember(Document* member, FamilyFactory* family, std::size_t row, bool custom = false);

// The designer places a member of a Varipiece factory into an open
// assembly: the host shows its member dialog (a real dialog window, class
// "#32770"): OK places the row's standard member, generated at its
// standard place and opened; the member button (3287) first asks for the
// custom member's file through the insert-file dialog event (the dialog
// still up), then makes the custom member of the row, a new part not yet
// saved under the file named there (unnamed when the host's own file dialog
// is left to serve, 514), and places it; a file dialog abandoned (515, or
// 513 without a name) abandons the placement (E_ABORT), and so does Cancel.
// `member` (may be null) DOES NOT AddRef.
HRESULT PlaceVaripieceMember(Corvael& host, Document* assembly, FamilyFactory* family, std::size_t row,
                             Document** member);

}  // namespace sim::host
