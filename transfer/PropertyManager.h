// The one object through which the add-in moves values between host
// document properties and the PDM. It reads and writes single properties
// (the questions of registration and of the standard-parts rules, the only
// writer of property values), chooses, reads once and keeps the transfer
// data file of each document kind, and walks those: the field lists of new
// PDM records and of sent properties (FieldList.cpp), the PDM's values into
// the documents (PropertyUpdate.cpp) and the display and occurrence names
// (DisplayNames.cpp).
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "pdm/KestranaApplication.h"
#include "transfer/PropSet.h"

class CPropertyManager {
 public:
  // The transfer data files, one per document kind; the key's text is the
  // PDM configuration's section that names the file.
  enum SheetSlot {
    kSheetPart,
    kSheetAssembly,
    kSheetDrawing,
    kSheetPresentation,
    kSheetStdPart,
    kSheetDwgDrawing,
    kSheetVirtualComponent,
    kSheetVaripiece,
    kSheetVaripieceStd,
    kSheetVaripieceUser,
    kSheetVarigroup,
    kSheetVarigroupMember,
    kSheetSlots
  };
  // What decides a document's sheet. The family classes are those of the
  // Varipiece and Varigroup managers: classified (1 or 0) and the kind.
  struct SheetFacts {
    LONG documentType = 0;
    bool dwgBased = false;
    int libraryPart = 0;
    int varipiece = 0;
    int varipieceKind = 0;
    int varigroup = 0;
    int varigroupKind = 0;
  };
  static SheetSlot ChooseSheet(const SheetFacts& facts);
  // The configuration section of a slot ("" for the virtual components,
  // whose file the part database names).
  static const wchar_t* SheetKey(SheetSlot slot);

  CPropertyManager();
  virtual ~CPropertyManager();
  CPropertyManager(const CPropertyManager&) = delete;
  CPropertyManager& operator=(const CPropertyManager&) = delete;

  // The property of the set by its name, else the first whose display name
  // is the name exactly; the failure of the lookup by name when none is.
  HRESULT FindProperty(IDispatch* propertySet, const CString& name, CComPtr<IDispatch>& property);
  // The value of the document's property. A set named by one of the host's
  // set names is asked for by its format identifier, any other name as it
  // is. E_POINTER without document, E_FAIL for an empty name, else the
  // first failing host call's HRESULT.
  HRESULT GetProperty(IDispatch* document, const CString& setName, const CString& propertyName, VARIANT* value);
  // The test of the standard-parts library rules: false when the property
  // cannot be read; true for a value that is no text or an empty text asked
  // for; else whether the texts are equal, letter case counting.
  BOOL IsPropertyEqual(IDispatch* document, const CString& setName, const CString& propertyName, const CString& text);
  // The property's value as text, "" when the set, the property or the
  // conversion fails. The set goes to the host as given (a name or a format
  // identifier). The collection's reference is handed in and let go here.
  CString GetPropertyText(CComPtr<IDispatch> propertySets, const CString& setId, const CString& propertyName);
  // Writes the value only where it differs from the property's (dates by
  // their number, two nulls alike, else the type or the variant comparison
  // in the user's locale); adds a missing property, except an empty
  // "ZELD_PARTREV". E_FAIL without set.
  HRESULT SetPropertyValue(IDispatch* propertySet, const CString& name, const VARIANT& value);
  // An empty PDM date, or one the PDM starts with two blanks, becomes the
  // text of 1 January 1601.
  static void NormalizeDateText(CString& text);

  // The transfer sheet of the document; the flag is the library-part flag
  // of the standard-parts manager. Read on first use and kept; null (and
  // asked again next time) when the PDM names no readable file.
  CPropSet* GetPropSheetForDocument(IDispatch* document, int libraryPart);
  // The one sheet of all virtual components: the file named for the first
  // key that gives a readable one serves every later key.
  CPropSet* GetVirtualComponentSheet(const CString& partKey);

  // 1 once the designer refused a write that a property pass caused.
  int m_bWriteRefused = 0;

  // --- Host properties into PDM field lists --------------------------------

  // Empties the list, then one PDM field entry per entry of the document's
  // transfer sheet section, in file order, each quoted by FieldEntry. S_OK
  // also for a missing section; E_FAIL without document or sheet.
  HRESULT BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields, int shortDescFallback);
  // The same entries, each marked when the transfer file's own template
  // holds a PDM function, so that SetProperties evaluates only those.
  HRESULT BuildFieldList(IDispatch* document, const CString& sheetName,
                         std::vector<CKestranaApplication::PropertyEntry>* fields, int shortDescFallback);
  // Replaces the references "<set.property>" of the template by the
  // properties' texts; S_OK only when the last reference was read.
  HRESULT ResolvePropertyReferences(IDispatch* propertySets, CString& templ);
  // Replaces the computed placeholders ("<MASS>", "<Num_Sheets>", ...).
  HRESULT SubstitutePlaceholders(IDispatch* document, CString& templ);
  HRESULT EvaluateMassProp(IDispatch* document, CString& value);
  HRESULT EvaluateMassUnitProp(IDispatch* units, CString& value);
  HRESULT EvaluateBaseUnitProp(IDispatch* document, CString& value);
  HRESULT EvaluateLastUpdatedWithProp(IDispatch* version, CString& value);
  HRESULT EvaluateSheetSizeProp(IDispatch* sheets, int number, CString& value);
  HRESULT EvaluateSheetOrientProp(IDispatch* sheets, int number, CString& value);
  // The sheet whose name ends in ":n", else the n-th; E_FAIL beyond Count.
  HRESULT GetSheetByNumber(IDispatch* sheets, int number, CComPtr<IDispatch>& sheet);

  // --- PDM values into host properties -------------------------------------

  // The pass over the document, and with recursive over everything it
  // references; S_OK without key (nothing done), E_FAIL without document.
  HRESULT UpdateProperties(IDispatch* document, int recursive);
  // The pass over one document and its virtual components; 1223 when the
  // designer refused a write of it.
  HRESULT DoUpdateAll(IDispatch* document);
  // Writes the sheet into one property-set collection; a refused write ends
  // it with 1223.
  HRESULT UpdatePropertySets(IDispatch* propertySets, const CString& key, CPropSet* sheet);
  // The virtual component's properties from the PDM's part database. The
  // collection's reference is handed in and let go here.
  HRESULT UpdateVirtualComponent(CComPtr<IDispatch> propertySets, const CString& partKey);
  // The PDM value of one transfer entry of the document, nothing written.
  HRESULT UpdatePropertie(IDispatch* document, const CString& setName, const CString& propertyName, CString& value,
                          BOOL& found);
  BOOL PropertySetsChanged(IDispatch* document, int recursive);

  // --- Display names -------------------------------------------------------

  HRESULT UpdateDisplayNames(IDispatch* document, int recursive);
  HRESULT UpdateDocDisplayName(IDispatch* document);
  // The file name (the document's own when empty) as display name, with its
  // extension only where the host shows one; put only when it differs.
  HRESULT SetDisplayNameFromFile(IDispatch* document, const CString& fileName);
  HRESULT UpdateCompDisplayNames(IDispatch* document);
  HRESULT UpdateOccurrenceNames(IDispatch* occurrences);
  HRESULT UpdateOccurrenceName(IDispatch* occurrence);
  HRESULT UpdateVirtualOccurrenceName(IDispatch* occurrence);
  // One occurrence (the new-occurrence event), with a fresh cache.
  HRESULT UpdateOccurrenceDisplayName(IDispatch* occurrence);

 private:
  // One section's lines, each with its mark.
  HRESULT CollectFields(IDispatch* document, const CString& sheetName,
                        std::vector<CKestranaApplication::PropertyEntry>& fields, int shortDescFallback);
  CString ShortDescFallback(IDispatch* document, const CString& sheetName);
  CString PlaceholderValue(IDispatch* document, const CString& name);
  // Writes one section's entries into a set; the values by `evaluate`.
  // False when a write failed while the designer refused it.
  template <typename Evaluate>
  bool WriteSection(IDispatch* propertySet, const CPropSheet& section, HRESULT& result, bool stopAtRefusal,
                    Evaluate evaluate);
  // The sheet's section for the set's internal name; null when none.
  CPropSheet* SectionForSet(IDispatch* propertySet, CPropSet& sheet);
  // The format identifier text ("{...}", upper case) of a known set name;
  // "" for any other name.
  CString FormatIdOf(const CString& setName) const;
  // The set name of a format identifier (any letter case); "" for one that
  // is not among the known sets.
  CString SetNameOf(const CString& formatId);
  CPropSet* LoadSheet(SheetSlot slot, const CString& path);

  // The PDM browser name of each referenced document, asked once per pass.
  std::map<IDispatch*, CString> m_OccurrenceNames;
  std::map<CString, CString> m_SetNames;
  std::map<CString, CString> m_FormatIds;
  std::array<std::unique_ptr<CPropSet>, kSheetSlots> m_Sheets;
};

extern CPropertyManager thePropertyManager;
