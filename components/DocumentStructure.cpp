#include "components/DocumentStructure.h"

#include <afxcoll.h>
#include <atlbase.h>

#include "components/ComponentSite.h"
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "lifecycle/base/TitleBlockReader.h"
#include "pdm/KestranaApplication.h"
#include "zel/guid.h"
#include "zel/host_drawing_sources.h"

namespace {

constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");
constexpr IID kDrawingDocumentInterface = zel::GuidFromString("29F0D467-C114-11D2-B77F-0060B0F159EF");

constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
constexpr DISPID kDefinitionOccurrences = 0x4001134;
constexpr DISPID kDefinitionDocument = 0x4001136;
constexpr DISPID kDefinitionStructureKind = 0x4001142;
constexpr DISPID kOccurrenceDefinition = 0x4001333;
constexpr DISPID kOccurrenceStructureKind = 0x4001355;
constexpr DISPID kOccurrenceKeyedByFile = 0x4001364;
constexpr DISPID kOccurrenceDescriptor = 0x400135A;
constexpr DISPID kDescriptorFile = 0x3012A05;
constexpr DISPID kFileFullFileName = 0x3012901;
constexpr DISPID kDocumentAttachedFiles = 0x3000214;
constexpr DISPID kAttachedFileFullFileName = 0x3002A05;
constexpr DISPID kDrawingHasSource = 0x7000114;
constexpr DISPID kDrawingSource = 0x7000113;

// A definition of this kind is listed with count 0, however often placed.
constexpr LONG kZeroCountDefinition = 51971;
// An occurrence of this kind is a reference component.
constexpr LONG kReferenceComponent = 51972;

// Extensions whose files the PDM knows only by their data-folder form. The
// test is a plain substring search in this text, so "SAT" and "X_T" match.
constexpr wchar_t kDataFolderExtensions[] = L"FINS.FMSH.FRES.FSAT.FTES.FWIZ.FX_T";

HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                {CComVariant(index)}, item);
}

}  // namespace

CString InsertDataPathMacro(const CString& fullFileName) {
  CString name = fullFileName;
  name.MakeUpper();
  CString dataFolder = theKestranaApp.GetDataPath();
  dataFolder.MakeUpper();
  if (!dataFolder.IsEmpty() && name.Find(dataFolder) >= 0) name.Replace(dataFolder, L"$$(DATPATH)");
  return theKestranaApp.FindKeyByLinkName(name);
}

HRESULT CDocumentStructure::Collect(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  switch (type) {
    case hostid::kAssemblyDocument:
      if (CollectOccurrences(document) == E_FAIL) return E_FAIL;
      IGNORE_RESULT(CollectReferencedDocuments(document));
      break;
    case hostid::kDrawingDocument:
      RETURN_IF_FAILED(CollectDrawing(document));
      break;
    case hostid::kPartDocument:
    case hostid::kPresentationDocument:
      IGNORE_RESULT(CollectReferencedDocuments(document));
      break;
    default:
      break;
  }
  return CollectAttachedFiles(document);
}

int CDocumentStructure::Send() {
  int result = theKestranaApp.BeginDocumentStructure(m_strKey);
  const auto keepFirstFailure = [&result](int answer) {
    if (answer < 0 && result >= 0) result = answer;
  };
  for (const auto& [child, count] : m_Children)
    keepFirstFailure(theKestranaApp.AddDocumentStructureElement(m_strKey, child, count));
  keepFirstFailure(theKestranaApp.EndDocumentStructure(m_strKey, 0, CString()));
  return result < 0 ? result : 0;
}

HRESULT CDocumentStructure::CollectOccurrences(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  CComPtr<IDispatch> assembly;
  RETURN_IF_FAILED(document->QueryInterface(kAssemblyDocumentInterface, reinterpret_cast<void**>(&assembly)));
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(assembly, kAssemblyComponentDefinition, definition));
  CComPtr<IDispatch> occurrences;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences));
  if (!occurrences) return E_FAIL;
  LONG count = 0;
  RETURN_IF_FAILED(hostcall::GetLong(occurrences, hostid::kCollectionCount, count));

  const BOOL referenceComponentsCount =
      theKestranaApp.GetRefCompsInStructure(ComponentSite().GetDocumentFileType(document));
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> occurrence;
    if (FAILED(ItemAt(occurrences, i, occurrence)) || !occurrence) continue;
    CComPtr<IDispatch> childDefinition;
    IGNORE_RESULT(hostcall::GetObject(occurrence, kOccurrenceDefinition, childDefinition));
    const CString key = KeyOfOccurrence(occurrence, childDefinition);
    if (key.IsEmpty()) continue;
    LONG kind = 0;
    if (childDefinition && SUCCEEDED(hostcall::GetLong(childDefinition, kDefinitionStructureKind, kind)) &&
        kind == kZeroCountDefinition) {
      Zero(key);
      continue;
    }
    kind = 0;
    if (!referenceComponentsCount && SUCCEEDED(hostcall::GetLong(occurrence, kOccurrenceStructureKind, kind)) &&
        kind == kReferenceComponent) {
      m_Children.try_emplace(key, 0);
      continue;
    }
    Count(key);
  }
  return S_OK;
}

CString CDocumentStructure::KeyOfOccurrence(IDispatch* occurrence, IDispatch* definition) {
  VARIANT_BOOL keyedByFile = VARIANT_FALSE;
  if (SUCCEEDED(hostcall::GetBool(occurrence, kOccurrenceKeyedByFile, keyedByFile)) && keyedByFile != VARIANT_FALSE)
    return KeyOfOccurrenceFile(occurrence);
  if (definition == nullptr) return CString();
  CComPtr<IDispatch> placed;
  if (FAILED(hostcall::GetObject(definition, kDefinitionDocument, placed)) || !placed) return CString();
  CComPtr<IDispatch> document;
  if (FAILED(placed->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&document)))) return CString();
  return ComponentSite().GetKeyForDocument(document);
}

CString CDocumentStructure::KeyOfOccurrenceFile(IDispatch* occurrence) {
  CComPtr<IDispatch> descriptor;
  CComPtr<IDispatch> file;
  CString name;
  if (FAILED(hostcall::GetObject(occurrence, kOccurrenceDescriptor, descriptor)) || !descriptor ||
      FAILED(hostcall::GetObject(descriptor, kDescriptorFile, file)) || !file ||
      FAILED(hostcall::GetText(file, kFileFullFileName, name))) {
    return CString();
  }
  const auto cached = m_FileKeys.find(name);
  if (cached != m_FileKeys.end()) return cached->second;
  CString key = theKestranaApp.FindKeyByPath(name);
  if (key.IsEmpty()) theStdPartManager.GetKeyFromPath(key, name);
  if (key.IsEmpty()) theVaripieceManager.GetKeyFromPath(key, name);
  if (key.IsEmpty()) theVarigroupManager.GetKeyFromPath(key, name);
  // An empty answer is not kept: the next occurrence of the file asks again.
  if (!key.IsEmpty()) m_FileKeys[name] = key;
  return key;
}

HRESULT CDocumentStructure::CollectReferencedDocuments(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  CComPtr<IDispatch> referenced;
  RETURN_IF_FAILED(hostcall::GetObject(document, hostid::kDocumentReferencedDocuments, referenced));
  if (!referenced) return E_FAIL;
  LONG count = 0;
  HRESULT hr = hostcall::GetLong(referenced, hostid::kCollectionCount, count);
  if (FAILED(hr)) return hr;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> child;
    hr = ItemAt(referenced, i, child);
    if (FAILED(hr) || !child) continue;
    const CString key = ComponentSite().GetKeyForDocument(child);
    if (!key.IsEmpty()) AddOnce(key);
  }
  return hr;
}

HRESULT CDocumentStructure::CollectDrawing(IDispatch* document) {
  CComPtr<IDispatch> drawing;
  if (SUCCEEDED(document->QueryInterface(kDrawingDocumentInterface, reinterpret_cast<void**>(&drawing)))) {
    VARIANT_BOOL hasSource = VARIANT_FALSE;
    RETURN_IF_FAILED(hostcall::GetBool(drawing, kDrawingHasSource, hasSource));
    if (hasSource != VARIANT_FALSE) {
      CollectExternalFiles(drawing);
      CollectTitleBlockKeys(drawing);
    }
  }
  IGNORE_RESULT(CollectReferencedDocuments(document));
  return S_OK;
}

void CDocumentStructure::CollectExternalFiles(IDispatch* drawing) {
  CComPtr<IDispatch> sourceObject;
  if (FAILED(hostcall::GetObject(drawing, kDrawingSource, sourceObject)) || !sourceObject) return;
  CComPtr<IHostDrawingSource> source;
  if (FAILED(sourceObject->QueryInterface(__uuidof(IHostDrawingSource), reinterpret_cast<void**>(&source)))) return;
  CComPtr<IHostExternalFiles> files;
  LONG count = 0;
  if (FAILED(source->get_ExternalFiles(&files)) || !files || FAILED(files->get_Count(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    CComPtr<IHostExternalFile> file;
    if (FAILED(files->get_Item(CComVariant(i), &file)) || !file) continue;
    VARIANT_BOOL linked = VARIANT_FALSE;
    if (FAILED(file->get_IsLinked(&linked)) || linked == VARIANT_FALSE) continue;
    CComBSTR path;
    if (FAILED(file->get_FullPath(&path))) continue;
    const CString key = theKestranaApp.FindKeyByPath(hostcall::TextOf(path));
    if (!key.IsEmpty()) AddOnce(key);
  }
}

void CDocumentStructure::CollectTitleBlockKeys(IDispatch* drawing) {
  CStringList keys;
  IGNORE_RESULT(CTitleBlockReader().ReadTitleEntries(drawing, keys));
  for (POSITION position = keys.GetHeadPosition(); position != nullptr;) {
    const CString key = keys.GetNext(position);
    if (!key.IsEmpty()) AddOnce(key);
  }
}

HRESULT CDocumentStructure::CollectAttachedFiles(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  CComPtr<IDispatch> files;
  RETURN_IF_FAILED(hostcall::GetObject(document, kDocumentAttachedFiles, files));
  if (!files) return E_FAIL;
  LONG count = 0;
  HRESULT hr = hostcall::GetLong(files, hostid::kCollectionCount, count);
  if (FAILED(hr)) return hr;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> file;
    hr = ItemAt(files, i, file);
    if (FAILED(hr) || !file) continue;
    CString name;
    hr = hostcall::GetText(file, kAttachedFileFullFileName, name);
    if (FAILED(hr) || name.IsEmpty()) continue;
    const int dot = name.ReverseFind(L'.');
    if (dot <= 0) continue;
    CString extension = name.Mid(dot + 1);
    extension.MakeUpper();
    CString key;
    if (CString(kDataFolderExtensions).Find(extension) >= 0) {
      key = InsertDataPathMacro(name);
    } else {
      key = theKestranaApp.FindKeyByPath(name);
      if (key.IsEmpty()) {
        CString upper = name;
        upper.MakeUpper();
        key = theKestranaApp.FindKeyByLinkName(upper);
      }
    }
    if (key.IsEmpty()) continue;
    const bool spreadsheet = extension == L"XLS" || extension == L"XLSX";
    if (spreadsheet && !theKestranaApp.GetXLSCompsInStructure()) {
      Zero(key);
    } else {
      Count(key);
    }
  }
  return hr;
}
