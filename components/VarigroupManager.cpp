#include "components/VarigroupManager.h"

#include <afxcoll.h>
#include <atlbase.h>

#include "components/ComponentManager.h"
#include "components/ComponentSite.h"
#include "components/DocumentInfoMap.h"
#include "components/FamilyDocuments.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "zel/guid.h"
#include "zel/result.h"

namespace {

constexpr DISPID kDocumentSaveCount = 0x3000216;
constexpr DISPID kFactoryMemberFolder = 0x6004507;
constexpr DISPID kFactoryGenerateMember = 0x6004509;
constexpr DISPID kMemberFactory = 0x6004202;
constexpr DISPID kMemberRow = 0x6004205;
constexpr DISPID kRowText = 0x6004404;

const family::Traits kVarigroup{
    L"VARIGROUP",
    L"VARIGROUPMEMBER",
    L"VarigroupMode",
    L"##(INI:VARIGROUP:PATH0)",
    L"CVarigroupManager::UpdatePropertie()",
    hostid::kAssemblyDocument,
    zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF"),
    0x6000102,
    0x6000217,
    0x6000218,
    0x6000219,
    0x600021A,
    0x6004503,
    0x6004601,
    {575, 294, 576},
};

// The member object of a member and its table row.
HRESULT MemberRow(IDispatch* member, CComPtr<IDispatch>& memberObject, CComPtr<IDispatch>& row) {
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(family::GetComponentDefinition(kVarigroup, member, definition));
  RETURN_IF_FAILED(hostcall::GetObject(definition, kVarigroup.memberObject, memberObject));
  return hostcall::GetObject(memberObject, kMemberRow, row);
}

}  // namespace

void CVarigroupManager::Init() {
  family::ReadConfiguration(kVarigroup, {m_bInitialized, m_nVarigroupMode, m_strMemberFolder, m_bUseFilenameForDesc});
}

int CVarigroupManager::Classify(IDispatch* document, int& kind) {
  kind = family::kNoDocument;
  if (!family::HasDocumentType(kVarigroup, document)) return 0;
  kind = theDocumentInfoMap[document].GetVarigroupKind();
  if (kind == family::kStandardMember) return 1;
  CComPtr<IDispatch> definition;
  if (FAILED(family::GetComponentDefinition(kVarigroup, document, definition))) return 0;
  if (family::ReadFlag(definition, kVarigroup.isFactory)) {
    kind = family::kFactory;
    return 1;
  }
  if (!family::ReadFlag(definition, kVarigroup.isMember)) return 0;
  kind = family::kStandardMember;
  LONG saveCount = 0;
  if (SUCCEEDED(hostcall::GetLong(document, kDocumentSaveCount, saveCount)) && saveCount >= 1)
    theDocumentInfoMap[document].SetVarigroupKind(kind);
  return 1;
}

int CVarigroupManager::IsFactory(IDispatch* document) {
  int kind = 0;
  return Classify(document, kind) == 1 && kind == family::kFactory ? 1 : 0;
}

int CVarigroupManager::IsMember(IDispatch* document) {
  int kind = 0;
  return Classify(document, kind) == 1 && kind == family::kStandardMember ? 1 : 0;
}

CString CVarigroupManager::GetDocumentKey(CString& key, IDispatch* document) {
  key.Empty();
  if (document == nullptr) return key;
  CString name;
  if (FAILED(hostcall::GetText(document, hostid::kDocumentFullFileName, name))) name.Empty();
  return FindKeyForPath(key, name);
}

CString CVarigroupManager::GetKeyFromPath(CString& key, const CString& path) {
  Init();
  return FindKeyForPath(key, path);
}

CString CVarigroupManager::FindKeyForPath(CString& key, CString path) {
  Init();
  key = family::FindKeyForPath(kVarigroup, m_strMemberFolder, path);
  return key;
}

int CVarigroupManager::ToLinkName(CString& path) {
  Init();
  family::ToLinkName(kVarigroup, m_strMemberFolder, path);
  return 0;
}

int CVarigroupManager::ToDataPathLinkName(CString& path) {
  Init();
  family::ToDataPathLinkName(path);
  return 0;
}

int CVarigroupManager::CreatePDMDocuments(IDispatch* document, int kind, CString* fileName, IDispatch* parent) {
  Init();
  if (document == nullptr) return family::kNothingToRegister;
  if (kind == family::kStandardMember) {
    const int factoryKnown =
        family::EnsureFactoryKnown(kVarigroup, document, m_bShowMemberNotice, [&](IDispatch* factory) {
          return CreatePDMDocuments(factory, family::kFactory, nullptr, document) == family::kRegistered;
        });
    if (factoryKnown != family::kRegistered) return factoryKnown;
  }

  IComponentSite& site = ComponentSite();
  CStringList fields;
  IGNORE_RESULT(site.BuildFieldList(document, L"NewDocumentInKESTRANA", &fields, 1));
  family::Registration registration{document,
                                    kind,
                                    fileName,
                                    parent,
                                    kind == family::kStandardMember ? L"VARIGROUPMEMBER" : L"VARIGROUP",
                                    m_nVarigroupMode != 0 ? 1 : 0,
                                    &fields,
                                    CString(),
                                    0,
                                    CString(),
                                    m_bBusy};
  if (kind == family::kStandardMember) {
    // A member whose place cannot be worked out is linked by its own name.
    family::GetMemberPath(registration.memberPath, document, registration.moved);
    CComPtr<IDispatch> memberObject;
    CComPtr<IDispatch> row;
    CString rowText;
    if (m_bUseFilenameForDesc != 0 && SUCCEEDED(MemberRow(document, memberObject, row)) &&
        SUCCEEDED(hostcall::GetText(row, kRowText, rowText)) && !rowText.IsEmpty())
      family::AddQuotedField(fields, L"SHORT_DESC", rowText);
    registration.linkName = registration.memberPath;
    ToLinkName(registration.linkName);
    family::AddLinkNameField(fields, registration.linkName, m_strMemberFolder.IsEmpty());
  }

  return family::RunNewDocument(registration, [&](const CString& newFileName) {
    if (kind != family::kStandardMember)
      return family::SwapInFactoryOrCustomMember(kVarigroup, registration, newFileName);
    if (registration.moved == 0) return family::KeyMemberInPlace(registration);
    const CString key = theKestranaApp.FindKeyByLinkName(registration.linkName);
    const bool swapped = family::SwapInRegisteredFile(registration, registration.memberPath, [&](IDispatch* created) {
      // The key goes with the document that holds the file now: the old
      // one is closed below.
      site.SetKeyForDocument(created != nullptr ? created : document, key);
      if (created != nullptr) IGNORE_RESULT(site.UpdateProperties(created, 0));
      IGNORE_RESULT(site.SetDisplayNameFromFile(created, registration.memberPath));
    });
    return swapped ? family::kRegistered : family::kNotRegistered;
  });
}

CString CVarigroupManager::GetMemberFolder(CString& folder, IDispatch* document, int addBackslash) {
  folder.Empty();
  CComPtr<IDispatch> definition;
  CComPtr<IDispatch> factoryObject;
  CString text;
  if (FAILED(family::GetComponentDefinition(kVarigroup, document, definition)) ||
      FAILED(hostcall::GetObject(definition, kVarigroup.factoryObject, factoryObject)) ||
      FAILED(hostcall::GetText(factoryObject, kFactoryMemberFolder, text)) || text.IsEmpty())
    return folder;
  folder.Format(L"%s%s", static_cast<const wchar_t*>(text), addBackslash != 0 ? L"\\" : L"");
  return folder;
}

HRESULT CVarigroupManager::GenerateMember(IDispatch* member) {
  CComPtr<IDispatch> memberObject;
  CComPtr<IDispatch> row;
  CComPtr<IDispatch> factory;
  if (FAILED(MemberRow(member, memberObject, row)) || !row ||
      FAILED(hostcall::GetObject(memberObject, kMemberFactory, factory)) || !factory)
    return E_FAIL;
  return hostcall::Invoke(factory, kFactoryGenerateMember, DISPATCH_METHOD, {CComVariant(row.p)}, nullptr);
}

CString CVarigroupManager::GetFactoryPartNumber(CString& text, IDispatch* factory) {
  return family::GetFactoryPartNumber(kVarigroup, text, factory);
}

HRESULT CVarigroupManager::UpdatePropertie(IDispatch* document, const CString& setName, const CString& propertyName,
                                           const CString& value) {
  return family::UpdatePropertie(kVarigroup, document, setName, propertyName, value);
}
