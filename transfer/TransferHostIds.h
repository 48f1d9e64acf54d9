// Dispatch identifiers and values of the Corvael object model that the
// property transfer reads and writes, beside the core's (core/base/HostIds.h).
#pragma once

#include <oaidl.h>

#include "zel/guid.h"

namespace transferid {

// Property sets of a document (or of a virtual component), a set, a property.
inline constexpr DISPID kDocumentPropertySets = 0x300021F;
inline constexpr DISPID kPropertySetsChanged = 0x3001A05;
inline constexpr DISPID kPropertySetInternalName = 0x3001B02;
inline constexpr DISPID kPropertySetAdd = 0x3001B03;
inline constexpr DISPID kPropertyValue = 0x3001D03;
inline constexpr DISPID kPropertyDisplayName = 0x3001D06;

// A document's names, version, units and its own update.
inline constexpr DISPID kDocumentDisplayName = 0x3000201;
inline constexpr DISPID kDocumentVersion = 0x300022A;
inline constexpr DISPID kDocumentUnits = 0x300022B;
inline constexpr DISPID kUnitsMassUnit = 0x3003903;
inline constexpr DISPID kUnitsValueToText = 0x3003909;
inline constexpr LONG kMassTextUnit = 11281;

// Component definitions, their mass properties and BOM quantity, an
// assembly's definitions and a drawing's sheets.
inline constexpr DISPID kPartComponentDefinition = 0x5000102;
inline constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
inline constexpr DISPID kAssemblyComponentDefinitions = 0x6000103;
inline constexpr DISPID kPartMassProperties = 0x500020C;
inline constexpr DISPID kAssemblyMassProperties = 0x6000204;
inline constexpr DISPID kMassPropertiesCached = 0x300870D;
inline constexpr DISPID kMass = 0x3008703;
inline constexpr DISPID kDefinitionBomQuantity = 0x4001143;
inline constexpr DISPID kBomQuantityBaseUnit = 0x4005703;
inline constexpr DISPID kBomQuantityType = 0x4005705;
inline constexpr LONG kBomQuantityEach = 52225;
inline constexpr LONG kBomQuantityBaseUnitType = 52226;
inline constexpr DISPID kDrawingSheets = 0x7000103;
inline constexpr DISPID kSheetSize = 0x7000305;
inline constexpr DISPID kSheetOrientation = 0x7000306;
inline constexpr DISPID kSheetWidth = 0x7000307;
inline constexpr DISPID kSheetHeight = 0x7000308;
inline constexpr DISPID kSheetName = 0x700030A;

// Occurrences and their definitions; every object's type.
inline constexpr DISPID kDefinitionOccurrences = 0x4001134;
inline constexpr DISPID kDefinitionDocument = 0x4001136;
inline constexpr DISPID kOccurrenceDefinition = 0x4001333;
inline constexpr DISPID kOccurrenceName = 0x400133B;
inline constexpr DISPID kVirtualDefinitionPropertySets = 0x6002E02;
inline constexpr DISPID kObjectType = 0x7F000003;
inline constexpr DISPID kAttributeSets = 0x7F000014;
inline constexpr LONG kVirtualComponentType = 0x6002E00;
inline constexpr LONG kLeftAloneDefinitionType = 0x6001B00;

// The assembly document's interface, asked for as a type test.
inline constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");

}  // namespace transferid
