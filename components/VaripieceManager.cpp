#include "components/VaripieceManager.h"

#include <afxcoll.h>
#include <atlbase.h>

#include "components/ComponentManager.h"
#include "components/ComponentSite.h"
#include "components/DocumentInfoMap.h"
#include "components/FamilyDocuments.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "lifecycle/base/PressButtonHook.h"
#include "pdm/KestranaApplication.h"
#include "zel/guid.h"
#include "zel/result.h"

namespace {

constexpr DISPID kDocumentDisplayName = 0x3000201;
constexpr DISPID kDocumentSaveCount = 0x3000216;
constexpr DISPID kFileTestReferencedDocuments = 0x3000250;
constexpr DISPID kMemberIsCustom = 0x500BA02;

const family::Traits kVaripiece{
    L"VARIPIECE",
    L"VARIPIECESTD",
    L"VaripieceMode",
    L"##(INI:VARIPIECE:PATH0)",
    L"CVaripieceManager::UpdatePropertie()",
    hostid::kPartDocument,
    zel::GuidFromString("29F0D463-C114-11D2-B77F-0060B0F159EF"),
    0x5000102,
    0x5000214,
    0x5000215,
    0x5000212,
    0x5000213,
    0x500B902,
    0x500C302,
    {293, 294, 295},
};

const wchar_t* PdmDocumentType(int kind) {
  switch (kind) {
    case family::kStandardMember:
      return L"VARIPIECESTD";
    case family::kCustomMember:
      return L"VARIPIECEUSER";
    default:
      return L"VARIPIECE";
  }
}

}  // namespace

CVaripieceManager::~CVaripieceManager() {
  if (g_hPressButtonHook == nullptr) return;
  UnhookWindowsHookEx(g_hPressButtonHook);
  g_hPressButtonHook = nullptr;
}

void CVaripieceManager::Init() {
  family::ReadConfiguration(kVaripiece, {m_bInitialized, m_nVaripieceMode, m_strMemberFolder, m_bUseFilenameForDesc});
}

int CVaripieceManager::Classify(IDispatch* document, int& kind) {
  kind = family::kNoDocument;
  if (!family::HasDocumentType(kVaripiece, document)) return 0;
  DocumentInfo& record = theDocumentInfoMap[document];
  kind = record.GetVaripieceKind();
  if (kind == family::kStandardMember || kind == family::kCustomMember) return 1;
  CComPtr<IDispatch> definition;
  if (FAILED(family::GetComponentDefinition(kVaripiece, document, definition))) return 0;
  if (family::ReadFlag(definition, kVaripiece.isFactory)) {
    kind = family::kFactory;
    return 1;
  }
  if (!family::ReadFlag(definition, kVaripiece.isMember)) return 0;
  CComPtr<IDispatch> member;
  if (FAILED(hostcall::GetObject(definition, kVaripiece.memberObject, member)) || !member) return 0;
  kind = family::ReadFlag(member, kMemberIsCustom) ? family::kCustomMember : family::kStandardMember;
  LONG saveCount = 0;
  if (SUCCEEDED(hostcall::GetLong(document, kDocumentSaveCount, saveCount)) && saveCount >= 1)
    theDocumentInfoMap[document].SetVaripieceKind(kind);
  return 1;
}

int CVaripieceManager::IsFactory(IDispatch* document) {
  int kind = 0;
  return Classify(document, kind) == 1 && kind == family::kFactory ? 1 : 0;
}

int CVaripieceManager::IsMember(IDispatch* document) {
  int kind = 0;
  return Classify(document, kind) == 1 && (kind == family::kStandardMember || kind == family::kCustomMember) ? 1 : 0;
}

CString CVaripieceManager::GetDocumentKey(CString& key, IDispatch* document) {
  key.Empty();
  if (document == nullptr) return key;
  CString name;
  if (FAILED(hostcall::GetText(document, hostid::kDocumentFullFileName, name))) name.Empty();
  return FindKeyForPath(key, name);
}

CString CVaripieceManager::GetKeyFromPath(CString& key, const CString& path) {
  Init();
  return FindKeyForPath(key, path);
}

CString CVaripieceManager::FindKeyForPath(CString& key, CString path) {
  Init();
  key = family::FindKeyForPath(kVaripiece, m_strMemberFolder, path);
  return key;
}

int CVaripieceManager::ToLinkName(CString& path) {
  Init();
  family::ToLinkName(kVaripiece, m_strMemberFolder, path);
  return 0;
}

int CVaripieceManager::ToDataPathLinkName(CString& path) {
  Init();
  family::ToDataPathLinkName(path);
  return 0;
}

CString CVaripieceManager::GetMemberPath(CString& path, IDispatch* member, int& moved) {
  return family::GetMemberPath(path, member, moved);
}

bool CVaripieceManager::IsFactoryVaripieceInPDM(IDispatch* member) {
  CComPtr<IDispatch> factory;
  if (FAILED(family::FirstReferencedDocument(member, kFileTestReferencedDocuments, factory)) || !factory) return true;
  const CString key = ComponentSite().GetKeyForDocument(factory);
  if (key.IsEmpty()) return true;
  return theKestranaApp.GetDocumentValue(key, L"#FILE_TYPE") == L"VARIPIECE";
}

int CVaripieceManager::CreatePDMDocuments(IDispatch* document, int kind, CString* fileName, IDispatch* parent,
                                          int registerFactory) {
  Init();
  if (document == nullptr) return family::kNothingToRegister;
  if (kind == family::kStandardMember || kind == family::kCustomMember) {
    const int factoryKnown =
        family::EnsureFactoryKnown(kVaripiece, document, m_bShowMemberNotice, [&](IDispatch* factory) {
          return registerFactory != 0 &&
                 CreatePDMDocuments(factory, family::kFactory, nullptr, document, 0) == family::kRegistered;
        });
    if (factoryKnown != family::kRegistered) return factoryKnown;
  }

  IComponentSite& site = ComponentSite();
  CStringList fields;
  IGNORE_RESULT(site.BuildFieldList(document, L"NewDocumentInKESTRANA", &fields, 1));
  family::Registration registration{
      document,  kind, fileName,  parent, PdmDocumentType(kind), m_nVaripieceMode != 0 ? 1 : 0, &fields,
      CString(), 0,    CString(), m_bBusy};
  if (kind == family::kStandardMember) {
    if (GetMemberPath(registration.memberPath, document, registration.moved).IsEmpty())
      return family::kNothingToRegister;
    CString displayName;
    if (m_bUseFilenameForDesc != 0 && SUCCEEDED(hostcall::GetText(document, kDocumentDisplayName, displayName)))
      family::AddQuotedField(fields, L"SHORT_DESC", family::BaseName(displayName));
    registration.linkName = registration.memberPath;
    ToLinkName(registration.linkName);
    family::AddLinkNameField(fields, registration.linkName, m_strMemberFolder.IsEmpty());
  }

  return family::RunNewDocument(registration, [&](const CString& newFileName) {
    if (kind != family::kStandardMember)
      return family::SwapInFactoryOrCustomMember(kVaripiece, registration, newFileName);
    if (registration.moved == 0) return family::KeyMemberInPlace(registration);
    const bool swapped = family::SwapInRegisteredFile(registration, registration.memberPath, [&](IDispatch* created) {
      if (created != nullptr) IGNORE_RESULT(site.UpdateProperties(created, 0));
    });
    return swapped ? family::kRegistered : family::kNotRegistered;
  });
}

CString CVaripieceManager::GetFactoryPartNumber(CString& text, IDispatch* factory) {
  return family::GetFactoryPartNumber(kVaripiece, text, factory);
}

HRESULT CVaripieceManager::UpdatePropertie(IDispatch* document, const CString& setName, const CString& propertyName,
                                           const CString& value) {
  return family::UpdatePropertie(kVaripiece, document, setName, propertyName, value);
}

HRESULT CVaripieceManager::SetInsertMode(const CString& mode) {
  m_strInsertMode = mode;
  // A hook still in place from an earlier call would be stranded: its
  // handle would be lost, and it would press a button more.
  if (g_hPressButtonHook != nullptr) UnhookWindowsHookEx(g_hPressButtonHook);
  g_hPressButtonHook = SetWindowsHookExW(WH_CBT, PressButtonHookProc, nullptr, GetCurrentThreadId());
  return g_hPressButtonHook != nullptr ? S_OK : E_FAIL;
}
