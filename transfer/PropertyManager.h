// The one object through which the add-in moves values between host
// document properties and the PDM. It reads single properties (the
// questions of registration and of the standard-parts rules) and chooses,
// reads once and keeps the transfer data file of each document kind; the
// field lists of new PDM records and the updates from the PDM walk those.
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>

#include <array>
#include <map>
#include <memory>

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

  // The transfer sheet of the document; the flag is the library-part flag
  // of the standard-parts manager. Read on first use and kept; null (and
  // asked again next time) when the PDM names no readable file.
  CPropSet* GetPropSheetForDocument(IDispatch* document, int libraryPart);
  // The one sheet of all virtual components: the file named for the first
  // key that gives a readable one serves every later key.
  CPropSet* GetVirtualComponentSheet(const CString& partKey);

  // 1 once the designer refused a write that a property pass caused.
  int m_bWriteRefused = 0;

  // Appends the PDM field entries of the transfer sheet for the document.
  HRESULT BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields, int shortDescFallback);
  // The PDM's values into the document's properties and display names.
  HRESULT UpdateProperties(IDispatch* document, int recursive);
  HRESULT UpdateDisplayNames(IDispatch* document, int recursive);
  // The document's display name from the file name (its own when empty).
  HRESULT SetDisplayNameFromFile(IDispatch* document, const CString& fileName);

 private:
  // The format identifier text ("{...}", upper case) of a known set name;
  // "" for any other name.
  CString FormatIdOf(const CString& setName) const;
  CPropSet* LoadSheet(SheetSlot slot, const CString& path);

  std::map<CString, CString> m_SetNames;
  std::map<CString, CString> m_FormatIds;
  std::array<std::unique_ptr<CPropSet>, kSheetSlots> m_Sheets;
};

extern CPropertyManager thePropertyManager;
