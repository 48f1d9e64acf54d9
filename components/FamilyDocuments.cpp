#include "components/FamilyDocuments.h"

#include <fileapi.h>
#include <oleauto.h>
#include <shlobj.h>

#include "components/ComponentManager.h"
#include "components/ComponentSite.h"
#include "components/ModalWindowGuard.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "ui/base/MessageTexts.h"
#include "ui/base/MsgBox.h"
#include "zel/result.h"

namespace family {
namespace {

constexpr DISPID kDocumentDisplayName = 0x3000201;
constexpr DISPID kDocumentSave = 0x3000209;
constexpr DISPID kDocumentClose = 0x3000207;
constexpr DISPID kDocumentPropertySets = 0x300021F;
constexpr DISPID kReferencedDocuments = 0x3000212;
constexpr DISPID kPropertyValue = 0x3001D03;
constexpr DISPID kDocumentFile = 0x300024C;
constexpr DISPID kFileReferences = 0x3012703;
constexpr DISPID kFileReferenceReplace = 0x3012906;
constexpr UINT kNoticeYesLabel = 296;
constexpr UINT kNoticeNoLabel = 297;
constexpr int kFirstButton = 1;
constexpr LONG kPartNumberItem = 2;

HRESULT ItemAt(IDispatch* collection, const VARIANT& index, CComPtr<IDispatch>& item) {
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {index},
                                item);
}

bool IsDirectory(const CString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void ReplaceEvery(CString& text, const CString& what, const wchar_t* with) {
  if (!what.IsEmpty()) text.Replace(what, with);
}

CString AfterLastBackslash(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

// The member's reference to its factory's file, re-pointed to another file.
HRESULT RepointFactoryReference(IDispatch* member, IDispatch* factory, const CString& fileName) {
  CComPtr<IDispatch> file;
  RETURN_IF_FAILED(hostcall::GetObject(member, kDocumentFile, file));
  CComPtr<IDispatch> references;
  RETURN_IF_FAILED(hostcall::GetObject(file, kFileReferences, references));
  CComBSTR factoryName;
  RETURN_IF_FAILED(hostcall::GetString(factory, hostid::kDocumentFullFileName, factoryName));
  CComPtr<IDispatch> reference;
  RETURN_IF_FAILED(ItemAt(references, CComVariant(factoryName), reference));
  return hostcall::Invoke(reference, kFileReferenceReplace, DISPATCH_METHOD, {CComVariant(fileName)}, nullptr);
}

}  // namespace

void ReadConfiguration(const Traits& traits, Configuration configuration) {
  if (configuration.initialized == 1) return;
  if (!theKestranaApp.HasCallback()) return;
  configuration.mode = theKestranaApp.GetIniInt(L"Corvael", traits.modeKey, 1);
  configuration.memberFolder = theKestranaApp.GetIniString(traits.folderSection, L"PATH0", L"");
  configuration.memberFolder.MakeUpper();
  configuration.useFilenameForDesc = theKestranaApp.GetIniInt(traits.memberSection, L"UseFilenameForDesc", 1);
  if (!configuration.memberFolder.IsEmpty() && !IsDirectory(configuration.memberFolder))
    configuration.memberFolder.Empty();
  configuration.initialized = 1;
}

void ToLinkName(const Traits& traits, const CString& memberFolder, CString& path) {
  path.MakeUpper();
  if (memberFolder.IsEmpty()) {
    ReplaceEvery(path, theKestranaApp.GetDataPath(), L"$$(DATPATH:|-)");
  } else {
    ReplaceEvery(path, memberFolder, traits.folderMacro);
  }
}

void ToDataPathLinkName(CString& path) {
  path.MakeUpper();
  ReplaceEvery(path, theKestranaApp.GetDataPath(), L"$$(DATPATH)");
}

CString FindKeyForPath(const Traits& traits, const CString& memberFolder, const CString& path) {
  CString link = path;
  ToLinkName(traits, memberFolder, link);
  CString key = theKestranaApp.FindKeyByLinkName(link);
  if (!key.IsEmpty()) return key;
  CString dataPathLink = path;
  ToDataPathLinkName(dataPathLink);
  return theKestranaApp.FindKeyByLinkName(dataPathLink);
}

HRESULT GetComponentDefinition(const Traits& traits, IDispatch* document, CComPtr<IDispatch>& definition) {
  definition.Release();
  if (document == nullptr) return E_POINTER;
  CComPtr<IDispatch> kindDocument;
  RETURN_IF_FAILED(document->QueryInterface(traits.kindInterface, reinterpret_cast<void**>(&kindDocument)));
  RETURN_IF_FAILED(hostcall::GetObject(kindDocument, traits.componentDefinition, definition));
  return definition ? S_OK : E_FAIL;
}

bool ReadFlag(IDispatch* object, DISPID flag) {
  VARIANT_BOOL value = VARIANT_FALSE;
  return SUCCEEDED(hostcall::GetBool(object, flag, value)) && value == VARIANT_TRUE;
}

bool HasDocumentType(const Traits& traits, IDispatch* document) {
  LONG type = 0;
  return document != nullptr && SUCCEEDED(hostcall::GetLong(document, hostid::kDocumentType, type)) &&
         type == traits.documentType;
}

CString GetMemberPath(CString& path, IDispatch* member, int& moved) {
  moved = 0;
  path.Empty();
  if (member == nullptr) return path;
  CComPtr<IDispatch> references;
  CComPtr<IDispatch> factory;
  CString factoryFile;
  CString memberFile;
  CString factoryName;
  if (FAILED(hostcall::GetObject(member, kReferencedDocuments, references)) ||
      FAILED(ItemAt(references, CComVariant(static_cast<LONG>(1)), factory)) ||
      FAILED(hostcall::GetText(factory, hostid::kDocumentFullFileName, factoryFile)) ||
      FAILED(hostcall::GetText(member, hostid::kDocumentFullFileName, memberFile)) ||
      FAILED(hostcall::GetText(factory, kDocumentDisplayName, factoryName))) {
    if (FAILED(hostcall::GetText(member, hostid::kDocumentFullFileName, path))) path.Empty();
    return path;
  }
  path = factoryFile.Left(factoryFile.ReverseFind(L'\\') + 1) + BaseName(factoryName);
  const int created = SHCreateDirectoryExW(nullptr, path, nullptr);
  if (created == ERROR_SUCCESS || created == ERROR_ALREADY_EXISTS) {
    path += L"\\" + AfterLastBackslash(memberFile);
    moved = path.CompareNoCase(memberFile) != 0 ? 1 : 0;
  }
  return path;
}

CString GetFactoryPartNumber(const Traits& traits, CString& text, IDispatch* factory) {
  text.Empty();
  CComPtr<IDispatch> definition;
  CComPtr<IDispatch> factoryObject;
  CComPtr<IDispatch> table;
  CComPtr<IDispatch> item;
  if (FAILED(GetComponentDefinition(traits, factory, definition)) ||
      FAILED(hostcall::GetObject(definition, traits.factoryObject, factoryObject)) ||
      FAILED(hostcall::GetObject(factoryObject, traits.factoryTable, table)) ||
      FAILED(ItemAt(table, CComVariant(kPartNumberItem), item)) ||
      FAILED(hostcall::GetText(item, traits.tableItemText, text)))
    text.Empty();
  return text;
}

HRESULT UpdatePropertie(const Traits& traits, IDispatch* document, const CString& setName, const CString& propertyName,
                        const CString& value) {
  if (document == nullptr || setName.IsEmpty() || propertyName.IsEmpty()) return E_FAIL;
  IComponentSite& site = ComponentSite();
  const CString key = site.GetKeyForDocument(document);
  if (key.IsEmpty()) return E_FAIL;
  if (!site.CheckWritePermission(document, key, traits.updateCaller)) return E_FAIL;
  CComPtr<IDispatch> sets;
  CComPtr<IDispatch> set;
  CComPtr<IDispatch> property;
  if (FAILED(hostcall::GetObject(document, kDocumentPropertySets, sets)) ||
      FAILED(ItemAt(sets, CComVariant(setName), set)) || FAILED(ItemAt(set, CComVariant(propertyName), property)) ||
      !property)
    return E_FAIL;
  const CComVariant wanted(value);
  CComVariant current;
  // Two strings compare as the variant comparison compares them.
  if (SUCCEEDED(hostcall::Invoke(property, kPropertyValue, DISPATCH_PROPERTYGET, {}, &current)) &&
      current.vt == VT_BSTR && VarBstrCmp(current.bstrVal, wanted.bstrVal, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ)
    return S_OK;
  return hostcall::PutProperty(property, kPropertyValue, wanted);
}

void ShowMemberNotice(const Traits& traits, IDispatch* member, int& showFlag) {
  CString memberName;
  IGNORE_RESULT(hostcall::GetText(member, kDocumentDisplayName, memberName));
  CString text;
  text.Format(L"%s\n%s\n%s\n%s", static_cast<const wchar_t*>(ui::ReadMessageText(traits.noticeMessages[0])),
              static_cast<const wchar_t*>(memberName),
              static_cast<const wchar_t*>(ui::ReadMessageText(traits.noticeMessages[1])),
              static_cast<const wchar_t*>(ui::ReadMessageText(traits.noticeMessages[2])));
  CMsgBox box(nullptr);
  box.SetTwoButtonMessage(text, kNoticeYesLabel, kNoticeNoLabel);
  // Closing the box is its first button: the notice stays.
  box.m_nCancelChoice = kFirstButton;
  if (box.DoModal() == -1) return;
  if (box.m_nChoice != kFirstButton) showFlag = 0;
}

CString BaseName(const CString& name) {
  const int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

HRESULT FirstReferencedDocument(IDispatch* document, DISPID references, CComPtr<IDispatch>& first) {
  first.Release();
  CComPtr<IDispatch> collection;
  RETURN_IF_FAILED(hostcall::GetObject(document, references, collection));
  return ItemAt(collection, CComVariant(static_cast<LONG>(1)), first);
}

int EnsureFactoryKnown(const Traits& traits, IDispatch* member, int& showFlag,
                       const std::function<bool(IDispatch* factory)>& registerFactory) {
  IComponentSite& site = ComponentSite();
  CComPtr<IDispatch> factory;
  IGNORE_RESULT(FirstReferencedDocument(member, kReferencedDocuments, factory));
  CString key = site.GetKeyForDocument(factory);
  CString registeredName;
  if (key.IsEmpty() && !theComponentManager.GetRegisteredName(registeredName, factory).IsEmpty()) {
    RETURN_IF_FAILED(RepointFactoryReference(member, factory, registeredName));
    key = site.GetKeyForPath(registeredName);
  }
  if (!key.IsEmpty() || registerFactory(factory)) return kRegistered;
  if (showFlag == 1) ShowMemberNotice(traits, member, showFlag);
  return kNotRegistered;
}

void AddQuotedField(CStringList& fields, const wchar_t* name, const CString& value) {
  CString field;
  field.Format(L"\"%s=%s\"", name, static_cast<const wchar_t*>(value));
  fields.AddTail(field);
}

void AddLinkNameField(CStringList& fields, const CString& linkName, bool withoutMemberFolder) {
  CString field;
  field.Format(L"\"FILE_LINKNAME=%s\"", static_cast<const wchar_t*>(linkName));
  if (withoutMemberFolder) field.Replace(L"$$", L"$$$$$$$$");
  fields.AddTail(field);
}

int RunNewDocument(Registration& registration, const std::function<int(const CString& newFileName)>& afterNew) {
  int result = kNotRegistered;
  CModalWindowGuard guard(ComponentSite().GetApplication());
  CString newFileName;
  IGNORE_RESULT(theKestranaApp.NewDocument(registration.docType, newFileName, registration.fields,
                                           registration.withDialog, CString()));
  ComponentSite().BringCorvaelToTop();
  if (!newFileName.IsEmpty()) result = afterNew(newFileName);
  guard.End();
  return result;
}

bool SwapInRegisteredFile(Registration& registration, const CString& newFileName,
                          const std::function<void(IDispatch* newDocument)>& beforeSave) {
  registration.busy = 1;
  CComPtr<IDispatch> newDocument;
  const HRESULT hr = theComponentManager.ReplaceWithRegisteredFile(registration.parent, registration.document,
                                                                   newFileName, newDocument);
  if (FAILED(hr)) {
    registration.busy = 0;
    // The PDM holds the record, but no document of the host has its file.
    CMsgHandler::TheMsgHandler()->LogMessage(
        CMsgHandler::kError,
        L"The PDM record of %s stands, but the document could not take its file (hr = %X): it is not known to the "
        L"add-in",
        static_cast<const wchar_t*>(newFileName), static_cast<unsigned>(hr));
    return false;
  }
  if (registration.fileName != nullptr) *registration.fileName = newFileName;
  beforeSave(newDocument);
  if (newDocument) IGNORE_RESULT(hostcall::Invoke(newDocument, kDocumentSave, DISPATCH_METHOD, {}, nullptr));
  IGNORE_RESULT(hostcall::Invoke(registration.document, kDocumentClose, DISPATCH_METHOD, {CComVariant(true)}, nullptr));
  registration.busy = 0;
  return true;
}

int KeyMemberInPlace(Registration& registration) {
  IComponentSite& site = ComponentSite();
  theKestranaApp.SyncSelection();
  const CString key = theKestranaApp.FindKeyByLinkName(registration.linkName);
  if (!key.IsEmpty()) {
    site.SetKeyForDocument(registration.document, key);
    IGNORE_RESULT(site.UpdateProperties(registration.document, 0));
  }
  return kRegistered;
}

int SwapInFactoryOrCustomMember(const Traits& traits, Registration& registration, const CString& newFileName) {
  IComponentSite& site = ComponentSite();
  const bool factory = registration.kind == kFactory;
  if (factory) {
    IGNORE_RESULT(site.SetDisplayNameFromFile(registration.document, newFileName));
    CString presentName;
    IGNORE_RESULT(hostcall::GetText(registration.document, hostid::kDocumentFullFileName, presentName));
    IGNORE_RESULT(theKestranaApp.ChangePathField(site.GetKeyForPath(newFileName), L"FILE_ORIG_NAME", presentName));
  }
  const bool swapped = SwapInRegisteredFile(registration, newFileName, [&](IDispatch* created) {
    if (created != nullptr) IGNORE_RESULT(site.UpdateProperties(created, 0));
    CString partNumber;
    if (factory && !GetFactoryPartNumber(traits, partNumber, created).IsEmpty())
      IGNORE_RESULT(UpdatePropertie(traits, created, L"Design Tracking Properties", L"Part Number", partNumber));
    IGNORE_RESULT(theComponentManager.RegisterDocumentTree(created, nullptr, nullptr, 1));
  });
  return swapped ? kRegistered : kNotRegistered;
}

}  // namespace family
