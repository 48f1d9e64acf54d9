// A registered component saved under the file name the PDM gave it and
// swapped into its parent, and the hand-over's names.
#include "components/ComponentManager.h"
#include "components/ComponentSite.h"
#include "components/CustomComponentManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "zel/guid.h"
#include "zel/result.h"

namespace {

constexpr DISPID kPartComponentDefinition = 0x5000102;
constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
constexpr DISPID kDefinitionOccurrences = 0x4001134;
constexpr DISPID kDefinitionDocument = 0x4001136;
constexpr DISPID kOccurrenceDefinition = 0x4001333;
constexpr DISPID kOccurrenceReplace = 0x4001342;
constexpr DISPID kDocumentModified = 0x3000208;
constexpr DISPID kDocumentSaveAs = 0x300020A;
constexpr DISPID kDocumentFile = 0x300024C;
constexpr DISPID kDocumentKindNumber = 0x300025E;
constexpr DISPID kFileReferences = 0x3012703;
constexpr DISPID kFileReferenceReplace = 0x3012906;
constexpr DISPID kFileManagerFileOperation = 0x300B601;
// A document of this kind is only marked modified: the host writes it
// with its parent.
constexpr LONG kModifiedOnlyKind = 0x10C02;

constexpr IID kPartDocumentInterface = zel::GuidFromString("29F0D463-C114-11D2-B77F-0060B0F159EF");
constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");

HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  const CComVariant position(index);
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {position},
                                item);
}

HRESULT QueryDocument(IDispatch* object, CComPtr<IDispatch>& document) {
  document.Release();
  if (object == nullptr) return E_POINTER;
  return object->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&document));
}

// The document that an occurrence places.
HRESULT PlacedDocument(IDispatch* occurrence, CComPtr<IDispatch>& document) {
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(occurrence, kOccurrenceDefinition, definition));
  CComPtr<IDispatch> placed;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionDocument, placed));
  return QueryDocument(placed, document);
}

HRESULT OpenDocumentNamed(const CString& path, CComPtr<IDispatch>& document) {
  document.Release();
  CComPtr<IDispatch> documents;
  RETURN_IF_FAILED(hostcall::GetObject(ComponentSite().GetApplication(), hostid::kApplicationDocuments, documents));
  const CComVariant name(path);
  return hostcall::InvokeObject(documents, hostid::kCollectionItemByName, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                {name}, document);
}

// The parent file's reference to the child's file, found by its full name.
HRESULT FileReferenceTo(IDispatch* parent, IDispatch* child, CComPtr<IDispatch>& reference) {
  CComBSTR childName;
  RETURN_IF_FAILED(hostcall::GetString(child, hostid::kDocumentFullFileName, childName));
  CComPtr<IDispatch> file;
  RETURN_IF_FAILED(hostcall::GetObject(parent, kDocumentFile, file));
  CComPtr<IDispatch> references;
  RETURN_IF_FAILED(hostcall::GetObject(file, kFileReferences, references));
  return hostcall::InvokeObject(references, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                {CComVariant(childName)}, reference);
}

bool NeedsFileManager(IDispatch* child) {
  return ComponentSite().IsIComponent(child) == 1 || theCustomComponentManager.IsCustomPart(child) != 0;
}

}  // namespace

HRESULT CComponentManager::SaveUnderNewName(IDispatch* child, const CString& newFileName) {
  if (theVarigroupManager.IsMember(child) == 1) return theVarigroupManager.GenerateMember(child);
  return hostcall::Invoke(child, kDocumentSaveAs, DISPATCH_METHOD, {CComVariant(newFileName), CComVariant(true)},
                          nullptr);
}

HRESULT CComponentManager::ReplaceWithRegisteredFile(IDispatch* parent, IDispatch* child, const CString& newFileName,
                                                     CComPtr<IDispatch>& newDocument) {
  newDocument.Release();
  if (parent == nullptr || child == nullptr || newFileName.IsEmpty()) return E_FAIL;
  LONG parentType = 0;
  RETURN_IF_FAILED(hostcall::GetLong(parent, hostid::kDocumentType, parentType));
  const IID* kindInterface = nullptr;
  DISPID definitionId = 0;
  if (parentType == hostid::kPartDocument) {
    kindInterface = &kPartDocumentInterface;
    definitionId = kPartComponentDefinition;
  } else if (parentType == hostid::kAssemblyDocument) {
    kindInterface = &kAssemblyDocumentInterface;
    definitionId = kAssemblyComponentDefinition;
  } else {
    return E_FAIL;
  }
  CComPtr<IDispatch> kindDocument;
  RETURN_IF_FAILED(parent->QueryInterface(*kindInterface, reinterpret_cast<void**>(&kindDocument)));
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(kindDocument, definitionId, definition));
  CComPtr<IDispatch> occurrences;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences));
  if (!occurrences) return E_FAIL;

  HRESULT last = S_OK;
  LONG count = 0;
  last = hostcall::GetLong(occurrences, hostid::kCollectionCount, count);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> occurrence;
    CComPtr<IDispatch> placed;
    if (FAILED(ItemAt(occurrences, i, occurrence)) || FAILED(PlacedDocument(occurrence, placed)) || placed.p != child)
      continue;
    // The save fires the host's save events, whose handlers may refill the
    // map: the entry is looked up again after it rather than held.
    if (m_RegisteredNames[child].Replaced == 0) {
      LONG kind = 0;
      if (SUCCEEDED(hostcall::GetLong(child, kDocumentKindNumber, kind)) && kind == kModifiedOnlyKind)
        return hostcall::PutProperty(child, kDocumentModified, CComVariant(true));
      last = SaveUnderNewName(child, newFileName);
      if (FAILED(last)) break;
      m_RegisteredNames[child].Replaced = 1;
      if (NeedsFileManager(child) && FAILED(last = InvokeFileManagerOnFile(child))) break;
    }
    theKestranaApp.ForceUnlockDocument(theKestranaApp.FindKeyByPath(newFileName));
    if (parentType == hostid::kAssemblyDocument && theVaripieceManager.IsFactory(child) == 1) {
      last = ReplaceFileReference(parent, child, newFileName, newDocument);
      break;
    }
    last = hostcall::Invoke(occurrence, kOccurrenceReplace, DISPATCH_METHOD,
                            {CComVariant(newFileName), CComVariant(true)}, nullptr);
    if (FAILED(last)) break;
    CComPtr<IDispatch> replaced;
    RETURN_IF_FAILED(PlacedDocument(occurrence, replaced));
    newDocument = replaced;
    return S_OK;
  }

  // Parts that take other documents in, and family members, refer to them
  // by file reference rather than by occurrence.
  if (PartReferencesDocuments(parent) != 1 && theVaripieceManager.IsMember(parent) != 1 &&
      theVarigroupManager.IsMember(parent) != 1)
    return last;
  CComPtr<IDispatch> reference;
  RETURN_IF_FAILED(FileReferenceTo(parent, child, reference));
  if (m_RegisteredNames[child].Replaced == 0) {
    if (SUCCEEDED(SaveUnderNewName(child, newFileName))) {
      RegisteredName& entry = m_RegisteredNames[child];
      entry.Replaced = 1;
      entry.Name = newFileName;
      if (NeedsFileManager(child)) IGNORE_RESULT(InvokeFileManagerOnFile(child));
      RETURN_IF_FAILED(
          hostcall::Invoke(reference, kFileReferenceReplace, DISPATCH_METHOD, {CComVariant(newFileName)}, nullptr));
    }
  } else {
    RETURN_IF_FAILED(
        hostcall::Invoke(reference, kFileReferenceReplace, DISPATCH_METHOD, {CComVariant(newFileName)}, nullptr));
  }
  return OpenDocumentNamed(newFileName, newDocument);
}

HRESULT CComponentManager::ReplaceFileReference(IDispatch* parent, IDispatch* child, const CString& newFileName,
                                                CComPtr<IDispatch>& newDocument) {
  CComPtr<IDispatch> reference;
  RETURN_IF_FAILED(FileReferenceTo(parent, child, reference));
  RETURN_IF_FAILED(
      hostcall::Invoke(reference, kFileReferenceReplace, DISPATCH_METHOD, {CComVariant(newFileName)}, nullptr));
  return OpenDocumentNamed(newFileName, newDocument);
}

CString CComponentManager::GetRegisteredName(CString& name, IDispatch* document) {
  name.Empty();
  if (document == nullptr) return name;
  const auto found = m_RegisteredNames.find(CComPtr<IDispatch>(document));
  if (found != m_RegisteredNames.end()) name = found->second.Name;
  return name;
}

HRESULT CComponentManager::InvokeFileManagerOnFile(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  IDispatch* application = ComponentSite().GetApplication();
  if (application == nullptr) return E_FAIL;
  CComPtr<IDispatch> fileManager;
  if (FAILED(hostcall::GetObject(application, hostid::kApplicationFileManager, fileManager)) || !fileManager)
    return E_FAIL;
  CComBSTR name;
  RETURN_IF_FAILED(hostcall::GetString(document, hostid::kDocumentFullFileName, name));
  return hostcall::Invoke(fileManager, kFileManagerFileOperation, DISPATCH_METHOD,
                          {CComVariant(name), CComVariant(static_cast<LONG>(1))}, nullptr);
}
