// Host properties into PDM field lists: a transfer sheet's section names a
// PDM field per entry, and each entry's template mixes plain text,
// references to host properties ("<set.property>") and computed
// placeholders ("<MASS>"). Only the template's own text is read for
// references and placeholders: a text that a property or the host brought
// in is data, whatever brackets it holds, so it is put in place only after
// the template's scan (see Inserted below).
#include <algorithm>
#include <cwchar>

#include "components/StdPartManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmQuote.h"
#include "transfer/PropertyManager.h"
#include "transfer/TransferHostIds.h"
#include "zel/result.h"

using namespace transferid;

namespace {

constexpr wchar_t kPdmFunction[] = L"#(=";
constexpr wchar_t kNewDocumentSheet[] = L"NewDocumentInKESTRANA";
constexpr wchar_t kSyntaxError[] = L"(syntax error)";
// CutKnownExtension compares the last four characters of a name with these, so an entry of another
// length would never match.
const wchar_t* const kKnownExtensions[] = {L".QPT", L".QAM", L".QPN", L".QDW", L".DWG"};

// The number that the text begins with; 0 without digits.
int LeadingNumber(const CString& text) {
  // At most 999999999 comes out, because a number of nine digits takes no further one. A longer
  // run of digits in a marker therefore cannot wrap round to a valid index.
  int number = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9' && number < 100000000; ++i)
    number = number * 10 + (text[i] - L'0');
  return number;
}

// Texts that were put in the place of a template's token. Until the scan
// of the template ends, each stands in the template as a marker of private
// use characters that no scan looks for; Expand puts the texts in.
class Inserted {
 public:
  // The two characters must differ from each other and from those of any other object whose
  // markers can stand in the same template.
  Inserted(wchar_t open, wchar_t close) : m_open(open), m_close(close) {}

  // The marker holds the text's position in m_texts, so the third text becomes the open character,
  // "2" and the close character. It can be expanded only by the object that made it.
  CString Marker(const CString& text) {
    m_texts.push_back(text);
    CString marker;
    marker.Format(L"%c%d%c", m_open, static_cast<int>(m_texts.size() - 1), m_close);
    return marker;
  }
  // One pass from the left: a text put in is never read again.
  CString Expand(const CString& marked) const {
    CString expanded;
    for (int at = 0; at < marked.GetLength(); ++at) {
      // A marker is the open character, digits and the close character. At any other character no
      // close is looked for, and the character is copied below.
      const int close = marked[at] == m_open ? marked.Find(m_close, at + 1) : -1;
      const CString digits = close > at + 1 ? marked.Mid(at + 1, close - at - 1) : CString();
      const bool numbered = !digits.IsEmpty() && digits.SpanIncluding(L"0123456789") == digits;
      const int index = numbered ? LeadingNumber(digits) : -1;
      // An index without a text, or an open character that begins no marker, is taken as ordinary
      // text: that one character is copied and the reading goes on with the next.
      if (index >= 0 && static_cast<std::size_t>(index) < m_texts.size()) {
        expanded += m_texts[static_cast<std::size_t>(index)];
        // The loop's own step then moves past the close character.
        at = close;
      } else {
        expanded.AppendChar(marked[at]);
      }
    }
    return expanded;
  }

 private:
  const wchar_t m_open;
  const wchar_t m_close;
  std::vector<CString> m_texts;
};

// Every occurrence of `from` (not empty) replaced, by the texts' lengths: a
// NUL inside either stays a character, as the host's text carries it.
void ReplaceAll(CString& text, const CString& from, const CString& to) {
  // The result is built apart from the source, so a `to` that contains `from` is not replaced
  // again. Matches are taken from the left without overlap: "aa" to "b" turns "aaa" into "ba". An
  // empty `from` would match without moving on, and the loop would not end.
  CString replaced;
  const int length = from.GetLength();
  int at = 0;
  while (at < text.GetLength()) {
    // The length is tested first, so that the comparison does not read past the end of the text.
    if (at + length <= text.GetLength() &&
        std::wmemcmp(text.GetString() + at, from.GetString(), static_cast<std::size_t>(length)) == 0) {
      replaced += to;
      at += length;
    } else {
      replaced.AppendChar(text[at++]);
    }
  }
  text = replaced;
}

// Reference markers and placeholder markers do not meet.
Inserted ReferenceTexts() { return Inserted(L'\xE000', L'\xE001'); }
// CollectFields runs SubstitutePlaceholders while reference markers still stand in the value. With
// characters of their own, the placeholders' Expand copies those markers through unchanged.
Inserted PlaceholderTexts() { return Inserted(L'\xE002', L'\xE003'); }

// The key may be a position or a name. A success can come with a null item, so callers test the
// item as well as the result.
HRESULT ItemOf(IDispatch* collection, const VARIANT& key, CComPtr<IDispatch>& item) {
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {key},
                                item);
}

// The result in `hr` is that of the host call alone. A value that was read but cannot be turned
// into text gives the empty text with a success.
CString ValueText(IDispatch* property, HRESULT& hr) {
  CComVariant value;
  hr = hostcall::Invoke(property, kPropertyValue, DISPATCH_PROPERTYGET, {}, &value);
  if (FAILED(hr) || FAILED(value.ChangeType(VT_BSTR))) return CString();
  return hostcall::TextOf(value.bstrVal);
}

// The definition of a part or an assembly; null for the other kinds.
HRESULT DefinitionOf(IDispatch* document, LONG type, CComPtr<IDispatch>& definition) {
  // Another kind of document gives S_OK and leaves the definition null, so callers test the
  // pointer and answer with an empty value instead of a failure.
  if (type == hostid::kPartDocument) return hostcall::GetObject(document, kPartComponentDefinition, definition);
  if (type == hostid::kAssemblyDocument) return hostcall::GetObject(document, kAssemblyComponentDefinition, definition);
  return S_OK;
}

HRESULT SheetsOf(IDispatch* document, CComPtr<IDispatch>& sheets) {
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  // Only drawings have sheets here; for a part or an assembly the sheet placeholders end up as
  // empty text.
  RETURN_HR_IF(E_FAIL, type != hostid::kDrawingDocument);
  return hostcall::GetObject(document, kDrawingSheets, sheets);
}

// "Sheet_<n><suffix>" at least `shortest` long; n is the number that the
// characters between begin with.
bool SheetPlaceholder(const CString& name, const wchar_t* suffix, int shortest, int& number) {
  // The smallest lengths leave room for one character between: "Sheet_" has 6 and "_Size" has 5,
  // so 12 is the least, as in "Sheet_2_Size", which gives 2. With "_Orientation" it is 19. Upper
  // and lower case matter.
  const CString tail(suffix);
  if (name.GetLength() < shortest || name.Left(6) != L"Sheet_" || name.Right(tail.GetLength()) != tail) return false;
  const CString middle = name.Mid(6, name.GetLength() - 6 - tail.GetLength());
  // Characters that do not begin with a digit leave 0, and the name is still accepted.
  number = 0;
  for (int i = 0; i < middle.GetLength() && middle[i] >= L'0' && middle[i] <= L'9'; ++i)
    number = number * 10 + (middle[i] - L'0');
  return true;
}

// Case does not matter and one extension at most is cut: "Bolt.qpt" gives "Bolt", while "plate.v2"
// stays whole.
CString CutKnownExtension(const CString& name) {
  if (name.GetLength() < 4) return name;
  const CString tail = name.Right(4);
  for (const wchar_t* extension : kKnownExtensions) {
    if (tail.CompareNoCase(extension) == 0) return name.Left(name.GetLength() - 4);
  }
  return name;
}

}  // namespace

// The core of ResolvePropertyReferences: each token's text goes into the
// output as a marker of `inserted`.
static HRESULT ResolveReferences(std::map<CString, CString>& setNames, IDispatch* propertySets, CString& templ,
                                 Inserted* inserted, CPropertyManager& manager) {
  if (propertySets == nullptr) return E_FAIL;
  // A template without any reference leaves this E_FAIL. CollectFields counts on that to go on to
  // the placeholders.
  HRESULT result = E_FAIL;
  // Two copies are worked on: `scan` loses each token once it is dealt with and only serves to
  // find the next, while `output` gets the markers.
  CString output = templ;
  CString scan = templ;
  for (;;) {
    const int open = scan.Find(L'<');
    const int close = scan.Find(L'>');
    const int dot = scan.Find(L'.');
    // Only the first of each sign is looked at. The loop ends as soon as the first dot does not
    // lie between the first brackets, so "<MASS>" is not taken for a reference.
    if (open < 0 || close < 0 || dot < 0 || !(open < dot && dot < close)) break;
    const CString token = scan.Mid(open, close - open + 1);
    // The set name ends at the first dot and the property name may hold more: "<A.B.C>" asks the
    // set "A" for "B.C".
    const CString setName = scan.Mid(open + 1, dot - open - 1);
    const CString propertyName = scan.Mid(dot + 1, close - dot - 1);
    // A name the table does not know is entered with the empty identifier,
    // which no host set has.
    CComVariant identifier(setNames[setName]);
    CString text;
    CComPtr<IDispatch> set;
    result = ItemOf(propertySets, identifier, set);
    if (SUCCEEDED(result) && set) {
      CComPtr<IDispatch> property;
      result = manager.FindProperty(set, propertyName, property);
      if (SUCCEEDED(result)) text = ValueText(property, result);
    } else if (SUCCEEDED(result)) {
      result = E_FAIL;
    }
    // A reference that fails still gets a marker, for the empty text, so its token disappears from
    // the output.
    if (FAILED(result)) text.Empty();
    // Removing the token from `scan` is what brings the loop to its end. All its repetitions go at
    // once, so a property named twice is read once and both places get the same marker.
    ReplaceAll(scan, token, CString());
    ReplaceAll(output, token, inserted->Marker(text));
  }
  // The template is rewritten after a failure too; the caller has to expand the markers in either
  // case.
  templ = output;
  return result;
}

HRESULT CPropertyManager::ResolvePropertyReferences(IDispatch* propertySets, CString& templ) {
  Inserted texts = ReferenceTexts();
  const HRESULT hr = ResolveReferences(m_SetNames, propertySets, templ, &texts, *this);
  // The caller gets plain text here. CollectFields calls the core itself instead, because it needs
  // the markers to stay until the placeholders are done.
  templ = texts.Expand(templ);
  return hr;
}

HRESULT CPropertyManager::SubstitutePlaceholders(IDispatch* document, CString& templ) {
  if (document == nullptr) return E_FAIL;
  Inserted values = PlaceholderTexts();
  for (;;) {
    const int open = templ.Find(L'<');
    const int close = templ.Find(L'>');
    // A ">" ahead of the first "<" ends the scan, and the rest of the template stays as it is.
    if (open < 0 || close < 0 || open > close) break;
    const CString token = templ.Mid(open, close - open + 1);
    // Markers hold no angle brackets, so the template can be searched again in place even if a
    // value contains "<". A repeated placeholder is computed once per call, as all its places are
    // replaced together.
    ReplaceAll(templ, token, values.Marker(PlaceholderValue(document, token.Mid(1, token.GetLength() - 2))));
  }
  // Only now do the values go in, when nothing searches the template for brackets any more.
  templ = values.Expand(templ);
  return S_OK;
}

// A rule that fails leaves the empty text.
CString CPropertyManager::PlaceholderValue(IDispatch* document, const CString& name) {
  // The names are compared exactly, with upper and lower case. The two sheet forms are tried after
  // the fixed names, since they match by beginning and end only.
  CString value;
  int number = 0;
  if (name == L"MASS") {
    IGNORE_RESULT(EvaluateMassProp(document, value));
  } else if (name == L"MASSUNIT") {
    CComPtr<IDispatch> units;
    if (SUCCEEDED(hostcall::GetObject(document, kDocumentUnits, units)))
      IGNORE_RESULT(EvaluateMassUnitProp(units, value));
  } else if (name == L"BASEUNIT") {
    IGNORE_RESULT(EvaluateBaseUnitProp(document, value));
  } else if (name == L"LastUpdatedWith") {
    CComPtr<IDispatch> version;
    if (SUCCEEDED(hostcall::GetObject(document, kDocumentVersion, version)))
      IGNORE_RESULT(EvaluateLastUpdatedWithProp(version, value));
  } else if (name == L"Num_Sheets") {
    CComPtr<IDispatch> sheets;
    LONG count = 0;
    if (SUCCEEDED(SheetsOf(document, sheets)) && sheets &&
        SUCCEEDED(hostcall::GetLong(sheets, hostid::kCollectionCount, count)))
      value.Format(L"%d", static_cast<int>(count));
  } else if (SheetPlaceholder(name, L"_Orientation", 19, number)) {
    CComPtr<IDispatch> sheets;
    // A failure leaves the sheets null, which GetSheetByNumber answers with E_FAIL, so the value
    // stays empty and the evaluation logs the sheet.
    IGNORE_RESULT(SheetsOf(document, sheets));
    IGNORE_RESULT(EvaluateSheetOrientProp(sheets, number, value));
  } else if (SheetPlaceholder(name, L"_Size", 12, number)) {
    CComPtr<IDispatch> sheets;
    IGNORE_RESULT(SheetsOf(document, sheets));
    IGNORE_RESULT(EvaluateSheetSizeProp(sheets, number, value));
  } else {
    // An unknown name stays visible in the field: "<FOO>" becomes "FOO(syntax error)".
    value = name + kSyntaxError;
  }
  return value;
}

HRESULT CPropertyManager::EvaluateMassProp(IDispatch* document, CString& value) {
  value.Empty();
  CComPtr<IDispatch> units;
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetObject(document, kDocumentUnits, units));
  RETURN_HR_IF(E_FAIL, !units);
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(DefinitionOf(document, type, definition));
  // A document without a definition, such as a drawing, has no mass: the value is empty and this
  // is no failure.
  if (!definition) return S_OK;
  CComPtr<IDispatch> mass;
  // DefinitionOf gives a definition for parts and assemblies only, so what is not a part here is
  // an assembly.
  RETURN_IF_FAILED(hostcall::GetObject(
      definition, type == hostid::kPartDocument ? kPartMassProperties : kAssemblyMassProperties, mass));
  RETURN_HR_IF(E_FAIL, !mass);
  // The host computes the mass afresh instead of answering what it kept.
  RETURN_IF_FAILED(hostcall::PutProperty(mass, kMassPropertiesCached, CComVariant(false)));
  CComVariant kilograms;
  RETURN_IF_FAILED(hostcall::GetProperty(mass, kMass, VT_R8, kilograms));
  CComBSTR text;
  // The units object of the document turns the number into text, so the field gets the host's own
  // notation.
  RETURN_IF_FAILED(hostcall::InvokeString(units, kUnitsValueToText, DISPATCH_METHOD,
                                          {kilograms, CComVariant(static_cast<LONG>(kMassTextUnit))}, text));
  value = hostcall::TextOf(text);
  return S_OK;
}

HRESULT CPropertyManager::EvaluateMassUnitProp(IDispatch* units, CString& value) {
  value.Empty();
  RETURN_HR_IF(E_FAIL, units == nullptr);
  LONG code = 0;
  RETURN_IF_FAILED(hostcall::GetLong(units, kUnitsMassUnit, code));
  switch (code) {
    case 11284:
      value = L"g";
      break;
    case 11285:
      value = L"slug";
      break;
    case 11286:
      value = L"lb";
      break;
    case 11287:
      value = L"oz";
      break;
    // Any code not listed above comes out as "kg", an unknown one included.
    default:
      value = L"kg";
  }
  return S_OK;
}

HRESULT CPropertyManager::EvaluateBaseUnitProp(IDispatch* document, CString& value) {
  value.Empty();
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(DefinitionOf(document, type, definition));
  if (!definition) return S_OK;
  CComPtr<IDispatch> quantity;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionBomQuantity, quantity));
  RETURN_HR_IF(E_FAIL, !quantity);
  LONG quantityType = 0;
  CComVariant byReference;
  // The host returns the quantity type through its argument: the variant only points to the local
  // variable, which has to live until the call is over. Clearing such a variant does not free what
  // it points to.
  byReference.vt = VT_BYREF | VT_I4;
  byReference.plVal = &quantityType;
  VARIANT unused;
  VariantInit(&unused);
  RETURN_IF_FAILED(hostcall::Invoke(quantity, kBomQuantityType, DISPATCH_METHOD, {byReference}, &unused));
  IGNORE_RESULT(VariantClear(&unused));
  // Other quantity types leave the value empty with S_OK.
  if (quantityType == kBomQuantityEach) value = L"Each";
  if (quantityType == kBomQuantityBaseUnitType) return hostcall::GetText(quantity, kBomQuantityBaseUnit, value);
  return S_OK;
}

HRESULT CPropertyManager::EvaluateLastUpdatedWithProp(IDispatch* version, CString& value) {
  value.Empty();
  LONG major = 0;
  LONG minor = 0;
  // Both numbers are needed; if either is missing, the value stays empty. Major 12 and minor 3
  // give "12.3".
  RETURN_HR_IF(E_FAIL, version == nullptr || FAILED(hostcall::GetLong(version, hostid::kVersionMajor, major)) ||
                           FAILED(hostcall::GetLong(version, hostid::kVersionMinor, minor)));
  value.Format(L"%d.%d", static_cast<int>(major), static_cast<int>(minor));
  return S_OK;
}

HRESULT CPropertyManager::GetSheetByNumber(IDispatch* sheets, int number, CComPtr<IDispatch>& sheet) {
  sheet.Release();
  if (sheets == nullptr) return E_FAIL;
  LONG count = 0;
  // A number above the count fails before any name is compared. If the count cannot be read it
  // stays 0, the search by name is passed over and the position below is tried.
  if (SUCCEEDED(hostcall::GetLong(sheets, hostid::kCollectionCount, count)) && count < number) return E_FAIL;
  CString wanted;
  wanted.Format(L"%d", number);
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> candidate;
    CString name;
    if (FAILED(ItemOf(sheets, CComVariant(i), candidate)) || !candidate ||
        FAILED(hostcall::GetText(candidate, kSheetName, name)))
      continue;
    const int colon = name.ReverseFind(L':');
    // The number in the name goes before the position: for 2, a sheet "Plan:2" is found wherever
    // it stands. The comparison is one of texts, so "Plan:02" does not match.
    if ((colon >= 0 ? name.Mid(colon + 1) : name) == wanted) {
      sheet = candidate;
      return S_OK;
    }
  }
  // No name carries the number, so it is taken as the position in the collection.
  RETURN_IF_FAILED(ItemOf(sheets, CComVariant(static_cast<LONG>(number)), sheet));
  return sheet ? S_OK : E_FAIL;
}

HRESULT CPropertyManager::EvaluateSheetSizeProp(IDispatch* sheets, int number, CString& value) {
  static const wchar_t* const kSizes[] = {L"Custom", L"A",  L"B",  L"C",  L"D",  L"E",
                                          L"F",      L"A0", L"A1", L"A2", L"A3", L"A4"};
  // The order of kSizes follows the host's codes from here on: 9986 is "Custom", 9987 is "A", 9993
  // is "A0" and 9997 is "A4". A size put in the middle would shift all after it.
  constexpr LONG kFirstSize = 9986;
  value.Empty();
  CComPtr<IDispatch> sheet;
  LONG code = 0;
  if (FAILED(GetSheetByNumber(sheets, number, sheet)) || FAILED(hostcall::GetLong(sheet, kSheetSize, code))) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                             L"EvaluateSheetSizeProp(): Failed to access sheet %d.", number);
    return E_FAIL;
  }
  // A code outside the table leaves the value empty, and the method still succeeds.
  if (code >= kFirstSize && code < kFirstSize + static_cast<LONG>(std::size(kSizes))) value = kSizes[code - kFirstSize];
  return S_OK;
}

HRESULT CPropertyManager::EvaluateSheetOrientProp(IDispatch* sheets, int number, CString& value) {
  constexpr LONG kLandscape = 10242;
  constexpr LONG kPortrait = 10243;
  value.Empty();
  CComPtr<IDispatch> sheet;
  if (FAILED(GetSheetByNumber(sheets, number, sheet))) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                             L"EvaluateSheetOrientProp(): Failed to access sheet %d.", number);
    return E_FAIL;
  }
  LONG code = 0;
  CComVariant height;
  CComVariant width;
  RETURN_IF_FAILED(hostcall::GetLong(sheet, kSheetOrientation, code));
  RETURN_IF_FAILED(hostcall::GetProperty(sheet, kSheetHeight, VT_R8, height));
  RETURN_IF_FAILED(hostcall::GetProperty(sheet, kSheetWidth, VT_R8, width));
  if (code == kLandscape || code == kPortrait) {
    value = code == kLandscape ? L"Landscape" : L"Portrait";
  } else {
    // With neither code the sheet's measures decide; a square sheet counts as landscape.
    value = height.dblVal <= width.dblVal ? L"Landscape" : L"Portrait";
  }
  return S_OK;
}

// The display name less a known extension; of a new drawing or
// presentation, the PDM's description of the model it references last.
CString CPropertyManager::ShortDescFallback(IDispatch* document, const CString& sheetName) {
  // The display name is the answer for each step below that fails, so the method reports no error
  // of its own.
  CString value;
  if (SUCCEEDED(hostcall::GetText(document, kDocumentDisplayName, value))) value = CutKnownExtension(value);
  LONG type = 0;
  if (sheetName.CompareNoCase(kNewDocumentSheet) != 0 ||
      FAILED(hostcall::GetLong(document, hostid::kDocumentType, type)) ||
      (type != hostid::kDrawingDocument && type != hostid::kPresentationDocument))
    return value;
  CComPtr<IDispatch> referenced;
  LONG count = 0;
  if (FAILED(hostcall::GetObject(document, hostid::kDocumentReferencedDocuments, referenced)) || !referenced ||
      FAILED(hostcall::GetLong(referenced, hostid::kCollectionCount, count)) || count < 1)
    return value;
  CComPtr<IDispatch> model;
  CAddInCore* core = CAddInCore::GetInstance();
  // Collections count from 1, so the count is also the position of the last model.
  if (core == nullptr || FAILED(ItemOf(referenced, CComVariant(count), model)) || !model) return value;
  const CString key = core->GetKeyForDocument(model);
  // For a model with a key the PDM's answer replaces the display name even if it is empty, and
  // CollectFields then leaves the field out.
  if (!key.IsEmpty()) value = theKestranaApp.GetElementShortDescription(key);
  return value;
}

HRESULT CPropertyManager::CollectFields(IDispatch* document, const CString& sheetName,
                                        std::vector<CKestranaApplication::PropertyEntry>& fields,
                                        int shortDescFallback) {
  // The list is emptied before the first check. Failures return before any field is added, so a
  // failed call leaves it empty.
  fields.clear();
  if (document == nullptr) return E_FAIL;
  int libraryPart = 0;
  // The library number itself is not needed, only the flag, which helps to choose the property
  // sheet.
  IGNORE_RESULT(theStdPartManager.GetLibraryNumber(document, &libraryPart));
  CPropSet* sheet = GetPropSheetForDocument(document, libraryPart);
  if (sheet == nullptr) return E_FAIL;
  CComPtr<IDispatch> propertySets;
  RETURN_IF_FAILED(hostcall::GetObject(document, kDocumentPropertySets, propertySets));
  const CPropSheet* section = sheet->FindSheet(sheetName);
  // A sheet that lacks the section asks for no fields, which is a success with an empty list.
  if (section == nullptr) return S_OK;
  for (const auto& entry : section->m_Properties) {
    CString value = entry->m_strValue;
    // Each entry gets its own object, because a marker's number counts only within the texts of
    // that object.
    Inserted references = ReferenceTexts();
    if (FAILED(ResolveReferences(m_SetNames, propertySets, value, &references, *this))) {
      // The expanded copy serves the test alone. The value keeps its markers, so brackets in a
      // property's text are not taken for placeholders in the next step.
      if (references.Expand(value).IsEmpty()) continue;
      IGNORE_RESULT(SubstitutePlaceholders(document, value));
    }
    value = references.Expand(value);
    // Trimmed only after the texts are in, so a property made of blanks counts as empty and can
    // still get the fallback.
    value.Trim();
    if (value.IsEmpty() && shortDescFallback != 0 && entry->m_strKey == L"SHORT_DESC")
      value = ShortDescFallback(document, sheetName);
    if (value.IsEmpty()) continue;
    // Done after all texts are in, so that a semicolon from a property is caught as well: "M8;M10"
    // becomes "M8,M10".
    ReplaceAll(value, L";", L",");
    // Only the transfer file's own function is for the PDM to evaluate.
    fields.push_back({pdmquote::FieldEntry(entry->m_strKey, value), entry->m_strValue.Find(kPdmFunction) >= 0});
  }
  return S_OK;
}

HRESULT CPropertyManager::BuildFieldList(IDispatch* document, const CString& sheetName,
                                         std::vector<CKestranaApplication::PropertyEntry>* fields,
                                         int shortDescFallback) {
  if (fields == nullptr) return E_POINTER;
  return CollectFields(document, sheetName, *fields, shortDescFallback);
}

HRESULT CPropertyManager::BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields,
                                         int shortDescFallback) {
  if (fields == nullptr) return E_POINTER;
  fields->RemoveAll();
  std::vector<CKestranaApplication::PropertyEntry> entries;
  const HRESULT hr = CollectFields(document, sheetName, entries, shortDescFallback);
  // Only the texts are passed on; this form of the list has no place for the flag that marks a PDM
  // function.
  for (const CKestranaApplication::PropertyEntry& entry : entries) fields->AddTail(entry.text);
  return hr;
}
