#include "sim/host/families.h"

#include <io.h>

#include <cstdio>
#include <filesystem>

#include "sim/host/collection.h"
#include "sim/host/components.h"
#include "sim/host/corvael.h"
#include "sim/host/host_dialog.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

// The ids of one kind of family.
struct FamilyIds {
  DISPID isFactory;
  DISPID isMember;
  DISPID factory;
  DISPID member;
  DISPID table;
  DISPID tableItemText;
};

constexpr FamilyIds kPartFamily{ids::kPartIsFactory, ids::kPartIsMember,     ids::kPartFactory,
                                ids::kPartMember,    ids::kPartFactoryTable, ids::kPartTableItemText};
constexpr FamilyIds kAssemblyFamily{ids::kAssemblyIsFactory, ids::kAssemblyIsMember,     ids::kAssemblyFactory,
                                    ids::kAssemblyMember,    ids::kAssemblyFactoryTable, ids::kAssemblyTableItemText};

const FamilyIds& IdsOf(DocumentType type) { return type == DocumentType::kPart ? kPartFamily : kAssemblyFamily; }

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring WithoutExtension(const std::wstring& name) {
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool WriteEmptyFile(const std::wstring& path) {
  std::error_code error;
  std::filesystem::create_directories(HostFilePath(path).parent_path(), error);
  FILE* written = _wfopen(path.c_str(), L"wb");
  if (written == nullptr) return false;
  std::fclose(written);
  return true;
}

// What the member object of a member answers.
class FamilyMember : public DispatchObject {
 public:
  FamilyMember(DocumentType type, FamilyFactory* factory, FamilyRow* row, bool custom) {
    if (type == DocumentType::kPart) {
      DefineProperty(ids::kPartMemberIsCustom, VT_BOOL, Access::kRead, Variant::Bool(custom));
      return;
    }
    DefineProperty(ids::kAssemblyMemberFactory, VT_DISPATCH, Access::kRead, Variant::Object(factory));
    DefineProperty(ids::kAssemblyMemberRow, VT_DISPATCH, Access::kRead, Variant::Object(row));
  }
};

}  // namespace

FamilyRow::FamilyRow(FamilyRowSpec spec) : spec_(std::move(spec)) {
  DefineProperty(ids::kAssemblyRowText, VT_BSTR, Access::kRead, Variant::String(spec_.text));
}

FamilyFactory::FamilyFactory(HostJournal& journal, Document* factory, const std::vector<std::wstring>& tableTexts,
                             const std::vector<FamilyRowSpec>& rows)
    : journal_(journal), factory_(factory) {
  const FamilyIds& family = IdsOf(factory->Type());
  Ref<Collection> table = Make<Collection>();
  for (const std::wstring& text : tableTexts) {
    Ref<DispatchObject> item = Make<DispatchObject>();
    item->DefineProperty(family.tableItemText, VT_BSTR, Access::kRead, Variant::String(text));
    table->Add(item.get());
  }
  DefineProperty(family.table, VT_DISPATCH, Access::kRead, Variant::Object(table.get()));
  for (const FamilyRowSpec& row : rows) rows_.push_back(Make<FamilyRow>(row));
  if (factory->Type() != DocumentType::kAssembly) return;
  DefineGetter(ids::kAssemblyFactoryMemberFolder, [this](const Arguments&, Variant& result) {
    result = Variant::String(MemberFolder());
    return S_OK;
  });
  DefineMethod(ids::kAssemblyFactoryGenerateMember, {Param{VT_DISPATCH}}, [this](const Arguments& arguments, Variant&) {
    for (const Ref<FamilyRow>& row : rows_) {
      if (static_cast<IDispatch*>(row.get()) != arguments.Object(0)) continue;
      return GenerateRowFile(*row).empty() ? E_FAIL : S_OK;
    }
    return E_INVALIDARG;
  });
}

std::wstring FamilyFactory::MemberFolder() const {
  if (!memberFolder_.empty()) return memberFolder_;
  const std::wstring file = factory_->FullFileName();
  return FolderOf(file) + L"\\" + WithoutExtension(file.substr(file.find_last_of(L'\\') + 1));
}

std::wstring FamilyFactory::GenerateRowFile(const FamilyRow& row) {
  const std::wstring path = MemberFolder() + L"\\" + row.Spec().memberFileName;
  if (!WriteEmptyFile(path)) return std::wstring();
  journal_.Add(L"generated " + path);
  return path;
}

bool FamilyFactory::HasOpenMember() const {
  for (Document* member : members_) {
    if (member->IsClosed()) continue;
    Collection& references = member->References();
    for (std::size_t i = 0; i < references.Count(); ++i)
      if (references.At(i) == static_cast<IDispatch*>(factory_)) return true;
  }
  return false;
}

bool IsFactoryOfOpenMember(Document& document) {
  ComponentDefinition* definition = document.Definition();
  if (definition == nullptr) return false;
  const FamilyIds& family = IdsOf(document.Type());
  if (definition->Property(family.isFactory).boolVal == VARIANT_FALSE) return false;
  auto* factory =
      static_cast<FamilyFactory*>(static_cast<DispatchObject*>(definition->Property(family.factory).pdispVal));
  return factory != nullptr && factory->HasOpenMember();
}

void DefineFamilyFlags(ComponentDefinition& definition, DocumentType type) {
  const FamilyIds& family = IdsOf(type);
  definition.DefineProperty(family.isFactory, VT_BOOL, Access::kRead, Variant::Bool(false));
  definition.DefineProperty(family.isMember, VT_BOOL, Access::kRead, Variant::Bool(false));
}

FamilyFactory* MakeFamilyFactory(Corvael& host, Document* factory, const std::vector<std::wstring>& tableTexts,
                                 const std::vector<FamilyRowSpec>& rows) {
  ComponentDefinition* definition = factory->Definition();
  if (definition == nullptr) return nullptr;
  const FamilyIds& family = IdsOf(factory->Type());
  Ref<FamilyFactory> made = Make<FamilyFactory>(host.App().Journal(), factory, tableTexts, rows);
  definition->SetProperty(family.isFactory, Variant::Bool(true));
  definition->DefineProperty(family.factory, VT_DISPATCH, Access::kRead, Variant::Object(made.get()));
  return made.get();
}

void MakeFamilyMember(Document* member, FamilyFactory* family, std::size_t row, bool custom) {
  ComponentDefinition* definition = member->Definition();
  if (definition == nullptr || family == nullptr) return;
  const FamilyIds& ids = IdsOf(member->Type());
  Ref<FamilyMember> made = Make<FamilyMember>(member->Type(), family, family->Row(row), custom);
  definition->SetProperty(ids.isMember, Variant::Bool(true));
  definition->DefineProperty(ids.member, VT_DISPATCH, Access::kRead, Variant::Object(made.get()));
  member->AddReference(family->FactoryDocument());
  family->AddMember(member);
}

HRESULT PlaceVaripieceMember(Corvael& host, Document* assembly, FamilyFactory* family, std::size_t row,
                             Document** member) {
  if (member != nullptr) *member = nullptr;
  if (family == nullptr || row >= family->RowCount()) return E_INVALIDARG;
  // The custom member's file is asked for through the insert-file dialog
  // while the member dialog is still up: an add-in may answer it.
  HRESULT customFile = S_FALSE;
  std::wstring customName;
  const INT_PTR pressed = RunHostDialog(host.App().MainWindow(), L"Member",
                                        {{IDOK, L"Standard member"},
                                         {ids::kMemberDialogMemberButton, L"Custom member...",
                                          [&] {
                                            customFile = host.User().InsertThroughDialog(
                                                nullptr, {L"Part Files (*.qpt)|*.qpt"}, nullptr, &customName);
                                          }},
                                         {IDCANCEL, L"Cancel"}});
  Document* made = nullptr;
  if (pressed == IDOK) {
    host.App().Journal().Add(L"member dialog: standard member");
    const std::wstring path = family->GenerateRowFile(*family->Row(row));
    if (path.empty()) return E_FAIL;
    const HRESULT opened = host.User().OpenDocument(path, &made);
    if (FAILED(opened) || made == nullptr) return FAILED(opened) ? opened : E_FAIL;
    MakeFamilyMember(made, family, row);
    const HRESULT placed = host.User().PlaceComponent(assembly, path, nullptr);
    if (FAILED(placed)) return placed;
  } else if (pressed == ids::kMemberDialogMemberButton) {
    host.App().Journal().Add(L"member dialog: custom member");
    // Abandoned in the file dialog (515, or 513 without a name): nothing
    // is placed. The host's own file dialog (514) leaves the member unnamed.
    if (FAILED(customFile)) return customFile;
    made = host.User().NewDocument(DocumentType::kPart);
    if (made == nullptr) return E_ABORT;
    if (customFile == S_OK) made->Rename(customName, DisplayNameOf(customName));
    MakeFamilyMember(made, family, row, true);
    assembly->AddOccurrence(made);
    assembly->SetModified(true);
  } else {
    host.App().Journal().Add(L"member dialog: cancelled");
    return E_ABORT;
  }
  if (member != nullptr) *member = made;
  return S_OK;
}

}  // namespace sim::host
