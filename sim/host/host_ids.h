// Dispatch identifiers and interface ids of Corvael's object model, as the
// simulated host answers them. Grouped by the object that has the member.
#pragma once

#include <oaidl.h>

#include "zel/guid.h"

namespace sim::host::ids {

// Every collection.
inline constexpr DISPID kItem = 0;  // default member: 1-based index or name
inline constexpr DISPID kCount = 0x7F000006;
inline constexpr DISPID kItemByName = 0x7F000027;

// The add-in site handed to Activate.
inline constexpr DISPID kSiteApplication = 0x3001401;

// Application.
inline constexpr DISPID kActiveDocument = 0x3000101;
inline constexpr DISPID kDocuments = 0x3000103;
inline constexpr DISPID kApplicationEvents = 0x3000112;
inline constexpr DISPID kFileUIEvents = 0x3000113;
inline constexpr DISPID kFileAccessEvents = 0x3000114;
inline constexpr DISPID kMainWindow = 0x300012A;
inline constexpr DISPID kAddIns = 0x3000125;
inline constexpr DISPID kCommandManager = 0x300012D;
inline constexpr DISPID kVersion = 0x3000134;
inline constexpr DISPID kStatusBarText = 0x300013A;
inline constexpr DISPID kStatusBarTextAlias = 0x300003A;  // the same property under a second id
inline constexpr DISPID kActiveEnvironment = 0x300013C;
inline constexpr DISPID kUserInterfaceManager = 0x3000156;
inline constexpr DISPID kAssemblyEvents = 0x300016C;
inline constexpr DISPID kRepresentationEvents = 0x3000170;
inline constexpr DISPID kFileManager = 0x300014E;
inline constexpr DISPID kSilentOperation = 0x3000132;
inline constexpr DISPID kActiveEditObject = 0x3000136;
// The option objects of the four file types, each with one flag.
inline constexpr DISPID kPartOptions = 0x3000166;
inline constexpr DISPID kAssemblyOptions = 0x3000154;
inline constexpr DISPID kDrawingOptions = 0x3000175;
inline constexpr DISPID kPresentationOptions = 0x3000190;
inline constexpr DISPID kPartOptionFlag = 0x301210A;
inline constexpr DISPID kAssemblyOptionFlag = 0x300D514;
inline constexpr DISPID kDrawingOptionFlag = 0x301461A;
inline constexpr DISPID kPresentationOptionFlag = 0x3019101;

// FileManager.
inline constexpr DISPID kMasterDocumentName = 0x300B60B;
inline constexpr DISPID kLevelOfDetailNames = 0x300B60E;
inline constexpr DISPID kLastActiveLevelOfDetail = 0x300B613;
inline constexpr DISPID kFileOperation = 0x300B601;

// Documents (the open documents collection).
inline constexpr DISPID kOpenDocument = 0x3000302;

// NameValueMap (an event's context)
inline constexpr DISPID kNameValueMapAdd = 0x3004C01;
inline constexpr DISPID kNameValueMapValue = 0x3004C02;

// Environment, its list of control definitions, the environment-change
// event of the user-interface events and the states of an environment.
inline constexpr DISPID kEnvironmentInternalName = 0x3007E07;
inline constexpr DISPID kEnvironmentMenuBar = 0x3007E11;
inline constexpr DISPID kEnvironmentDefinitions = 0x3007E16;
inline constexpr DISPID kEnvironmentDefinitionsRemove = 0x300E904;
inline constexpr DISPID kOnEnvironmentChange = 0x3011203;
inline constexpr LONG kEnvironmentActivated = 0xC701;
inline constexpr LONG kEnvironmentTerminated = 0xC702;

// ApplicationAddIn, an item of the add-ins collection.
inline constexpr DISPID kAddInActivated = 0x3001104;
inline constexpr DISPID kAddInDisplayName = 0x3001109;

// Version object.
inline constexpr DISPID kMajorVersion = 0x3003701;
inline constexpr DISPID kMinorVersion = 0x3003702;

// CommandManager and UserInterfaceManager.
inline constexpr DISPID kUserInputEvents = 0x3003306;
inline constexpr DISPID kUserInterfaceEvents = 0x300DD0B;
inline constexpr DISPID kCreateInteraction = 0x300330B;
inline constexpr DISPID kActiveCommandName = 0x3003323;
inline constexpr DISPID kActiveCommandType = 0x3003302;
inline constexpr DISPID kRibbons = 0x300DD11;
inline constexpr DISPID kEnvironments = 0x300DD04;

// Control definitions of the command manager; a button definition and its
// event.
inline constexpr DISPID kControlDefinitions = 0x300331D;
inline constexpr DISPID kAddButtonDefinition = 0x3009B02;
inline constexpr DISPID kDefinitionDelete = 0x3009A03;
inline constexpr DISPID kDefinitionEnabled = 0x3009A05;
inline constexpr DISPID kDefinitionInternalName = 0x3009A0F;
inline constexpr DISPID kOnButtonExecute = 0x3009C81;
// A host command's definition runs it (its one argument: synchronously).
inline constexpr DISPID kDefinitionExecute2 = 0x3009A19;
// The user-input events around a host command the designer runs.
inline constexpr DISPID kOnBeforeCommand = 0x3002207;
inline constexpr DISPID kOnAfterCommand = 0x3002208;

// Command bars of the user-interface manager, a bar, its controls, a control.
inline constexpr DISPID kCommandBars = 0x300DD01;
inline constexpr DISPID kAddCommandBar = 0x3008101;
inline constexpr DISPID kCommandBarControls = 0x3008202;
inline constexpr DISPID kCommandBarDisplayName = 0x3008204;
inline constexpr DISPID kCommandBarInternalName = 0x3008207;
inline constexpr DISPID kCommandBarVisible = 0x300820B;
inline constexpr DISPID kAddButtonControl = 0x3008303;
// Popups: a submenu in a popup's controls, a popup on a toolbar, a popup in
// a menu bar or a context menu.
inline constexpr DISPID kAddSubmenuControl = 0x3008305;
inline constexpr DISPID kAddToolbarPopupControl = 0x3008307;
inline constexpr DISPID kAddPopupControl = 0x3008309;
inline constexpr DISPID kControlBeginsGroup = 0x3008402;
inline constexpr DISPID kControlDelete = 0x3008404;

// Transient objects of the Application and the object collections they make.
inline constexpr DISPID kTransientObjects = 0x3000139;
inline constexpr DISPID kCreateObjectCollection = 0x3004904;
inline constexpr DISPID kObjectCollectionAdd = 0x7F00000E;

// Ribbon and RibbonTab.
inline constexpr DISPID kRibbonInUse = 0x3016A01;
inline constexpr DISPID kRibbonInternalName = 0x3016A02;
inline constexpr DISPID kRibbonTabs = 0x3016A03;
inline constexpr DISPID kAddRibbonTab = 0x3016B01;
inline constexpr DISPID kRibbonTabActive = 0x3016C04;
inline constexpr DISPID kRibbonTabPanels = 0x3016C03;
inline constexpr DISPID kRibbonTabVisible = 0x3016C07;
// RibbonPanels, a panel and its command controls.
inline constexpr DISPID kAddRibbonPanel = 0x3016D01;
inline constexpr DISPID kPanelCommandControls = 0x3016E03;
inline constexpr DISPID kPanelVisible = 0x3016E09;
inline constexpr DISPID kAddCommandButton = 0x3016F01;
inline constexpr DISPID kAddSplitButton = 0x3016F08;

// InteractionEvents and its SelectEvents.
inline constexpr DISPID kInteractionSelectEvents = 0x3005402;
inline constexpr DISPID kInteractionInUse = 0x3005405;
inline constexpr DISPID kInteractionStart = 0x3005407;
inline constexpr DISPID kInteractionStop = 0x3005408;
inline constexpr DISPID kAddSelectionFilter = 0x3005501;
inline constexpr DISPID kSelectedEntities = 0x3005505;
// Their events.
inline constexpr DISPID kOnSelect = 0x3005584;
inline constexpr DISPID kOnTerminate = 0x3005482;

// Document.
inline constexpr DISPID kDisplayName = 0x3000201;
inline constexpr DISPID kFullFileName = 0x3000202;
inline constexpr DISPID kDocumentType = 0x300020C;
inline constexpr DISPID kSubType = 0x3000222;
inline constexpr DISPID kCloseDocument = 0x3000207;
inline constexpr DISPID kDirty = 0x3000208;
inline constexpr DISPID kSaveDocument = 0x3000209;
inline constexpr DISPID kSaveDocumentAs = 0x300020A;
inline constexpr DISPID kSaveCount = 0x3000216;
// The files a part or an assembly refers to, each with its full file name.
inline constexpr DISPID kReferencedFiles = 0x3000214;
inline constexpr DISPID kReferencedFileFullFileName = 0x3002A05;

// Application events.
inline constexpr DISPID kOnNewDocument = 0x3000610;
inline constexpr DISPID kOnOpenDocument = 0x3000611;
inline constexpr DISPID kOnSaveDocument = 0x3000612;
inline constexpr DISPID kOnCloseDocument = 0x3000613;
inline constexpr DISPID kOnReleaseDocument = 0x300062A;

// File-dialog events.
inline constexpr DISPID kOnFileOpenDialog = 0x300B803;
inline constexpr DISPID kOnFileSaveAsDialog = 0x300B804;
inline constexpr DISPID kOnNewComponentFileDialog = 0x300B805;
inline constexpr DISPID kOnInsertFileDialog = 0x300B806;

// DrawingDocument.
inline constexpr DISPID kIsDwgDrawing = 0x7000114;
inline constexpr DISPID kSaveDrawingCopy = 0x7000115;

// ComponentOccurrence and the assembly events.
inline constexpr DISPID kOccurrenceName = 0x400133B;
inline constexpr DISPID kOnNewOccurrence = 0x6001005;
inline constexpr DISPID kFullDocumentName = 0x300024D;
inline constexpr DISPID kReferencedDocuments = 0x3000250;
inline constexpr DISPID kAllReferencedDocuments = 0x3000252;
// What registration and replacement use of a document.
inline constexpr DISPID kReferencedDocumentsOfRegistration = 0x3000212;
inline constexpr DISPID kPropertySets = 0x300021F;
inline constexpr DISPID kDocumentFile = 0x300024C;
inline constexpr DISPID kTypedEntries = 0x300025A;
inline constexpr DISPID kKindNumber = 0x300025E;
inline constexpr DISPID kPartComponentDefinition = 0x5000102;
inline constexpr DISPID kAssemblyComponentDefinition = 0x6000102;

// Table-driven families: a part's (Varipiece) or an assembly's (Varigroup)
// component definition tells a factory and a member and has the factory
// object or the member object; the factory object has its table, the
// member object its row.
inline constexpr DISPID kPartIsFactory = 0x5000214;
inline constexpr DISPID kPartIsMember = 0x5000215;
inline constexpr DISPID kPartFactory = 0x5000212;
inline constexpr DISPID kPartMember = 0x5000213;
inline constexpr DISPID kPartMemberIsCustom = 0x500BA02;
inline constexpr DISPID kPartFactoryTable = 0x500B902;
inline constexpr DISPID kPartTableItemText = 0x500C302;
inline constexpr DISPID kAssemblyIsFactory = 0x6000217;
inline constexpr DISPID kAssemblyIsMember = 0x6000218;
inline constexpr DISPID kAssemblyFactory = 0x6000219;
inline constexpr DISPID kAssemblyMember = 0x600021A;
inline constexpr DISPID kAssemblyFactoryMemberFolder = 0x6004507;
inline constexpr DISPID kAssemblyFactoryTable = 0x6004503;
inline constexpr DISPID kAssemblyTableItemText = 0x6004601;
inline constexpr DISPID kAssemblyFactoryGenerateMember = 0x6004509;
inline constexpr DISPID kAssemblyMemberFactory = 0x6004202;
inline constexpr DISPID kAssemblyMemberRow = 0x6004205;
inline constexpr DISPID kAssemblyRowText = 0x6004404;
// The host's member dialog, shown when a Varipiece factory is placed: the
// member button makes a custom member.
inline constexpr int kMemberDialogMemberButton = 3287;

// Typed entry.
inline constexpr DISPID kTypedEntryName = 0x3014803;
inline constexpr DISPID kTypedEntryType = 0x3014804;

// Component definition and occurrence.
inline constexpr DISPID kDefinitionOccurrences = 0x4001134;
inline constexpr DISPID kDefinitionDocument = 0x4001136;
inline constexpr DISPID kOccurrenceContainingDefinition = 0x4001332;
inline constexpr DISPID kOccurrenceDefinition = 0x4001333;
inline constexpr DISPID kOccurrenceParent = 0x4001334;
inline constexpr DISPID kOccurrenceSubOccurrences = 0x4001335;
inline constexpr DISPID kOccurrenceReplace = 0x4001342;
// An occurrence's placement matrix, its delete, the flags and the integer
// property that a re-added occurrence takes over (0x4001359 only on the
// occurrence of an assembly), and the occurrences' add from a definition.
inline constexpr DISPID kOccurrenceMatrix = 0x4001336;
inline constexpr DISPID kOccurrenceDelete = 0x4001341;
inline constexpr DISPID kOccurrenceFlag1340 = 0x4001340;
inline constexpr DISPID kOccurrenceFlag133D = 0x400133D;
inline constexpr DISPID kOccurrenceFlag133E = 0x400133E;
inline constexpr DISPID kOccurrenceAssemblyFlag = 0x4001359;
inline constexpr DISPID kOccurrenceIntegerProperty = 0x4001355;
inline constexpr DISPID kOccurrencesAddFromDefinition = 0x4001632;
// A document's select set: the objects the designer has selected.
inline constexpr DISPID kSelectSet = 0x300023A;

// File and file reference.
inline constexpr DISPID kFileReferences = 0x3012703;
inline constexpr DISPID kFileReferenceReplace = 0x3012906;

// Property sets, a set, a property.
inline constexpr DISPID kPropertySetInternalName = 0x3001B02;
inline constexpr DISPID kPropertySetAdd = 0x3001B03;
inline constexpr DISPID kPropertySetName = 0x3001B0A;
inline constexpr DISPID kPropertyValue = 0x3001D03;
inline constexpr DISPID kPropertyDisplayName = 0x3001D06;

// What the property transfer reads and writes: the property-set
// collection's changed flag, a document's version and units objects, the
// mass properties of a part's or an assembly's definition, the BOM
// quantity of a definition, a drawing's sheets, an assembly's component
// definitions, a virtual component's definition, every object's type.
inline constexpr DISPID kPropertySetsChanged = 0x3001A05;
inline constexpr DISPID kDocumentVersion = 0x300022A;
inline constexpr DISPID kUnitsOfMeasure = 0x300022B;
inline constexpr DISPID kUnitsMassUnit = 0x3003903;
inline constexpr DISPID kUnitsValueToText = 0x3003909;
inline constexpr DISPID kPartMassProperties = 0x500020C;
inline constexpr DISPID kAssemblyMassProperties = 0x6000204;
// The mass properties: whether computed results are kept, and the mass
// (computed on reading).
inline constexpr DISPID kMassPropertiesCacheResults = 0x300870D;
inline constexpr DISPID kMassPropertiesMass = 0x3008703;
inline constexpr DISPID kDefinitionBomQuantity = 0x4001143;
inline constexpr DISPID kBomQuantityBaseUnit = 0x4005703;
inline constexpr DISPID kBomQuantityType = 0x4005705;
inline constexpr DISPID kDrawingSheets = 0x7000103;
inline constexpr DISPID kSheetSize = 0x7000305;
inline constexpr DISPID kSheetOrientation = 0x7000306;
inline constexpr DISPID kSheetWidth = 0x7000307;
inline constexpr DISPID kSheetHeight = 0x7000308;
inline constexpr DISPID kSheetName = 0x700030A;
inline constexpr DISPID kAssemblyComponentDefinitions = 0x6000103;
inline constexpr DISPID kVirtualDefinitionPropertySets = 0x6002E02;
inline constexpr DISPID kObjectType = 0x7F000003;
// The object types the simulator gives its component definitions.
inline constexpr LONG kPartDefinitionType = 0x5000100;
inline constexpr LONG kAssemblyDefinitionType = 0x6000100;
inline constexpr LONG kVirtualDefinitionType = 0x6002E00;
// The file-access event before a file that the host holds is changed.
inline constexpr DISPID kOnFileWriteAccess = 0x3000FB2;
// The file-access event of a referenced file that a document being opened
// does not find on disk: before the host's own search and after it failed.
inline constexpr DISPID kOnFileResolution = 0x3000FB1;

// Every object's parent: a document's is its Application, a ribbon tab's
// its ribbon.
inline constexpr DISPID kParent = 0x7F000002;

// A document's state beside its names (the dirty flag and save as stand
// with the document above): the host's own pending update, edit state and
// change flags.
inline constexpr DISPID kNeedsUpdate = 0x300022D;
inline constexpr DISPID kUpdate = 0x300022E;
inline constexpr DISPID kEditState = 0x3000241;
inline constexpr DISPID kChangeFlags = 0x3000247;

// Transactions: the Application's manager starts one on a document.
inline constexpr DISPID kTransactionManager = 0x3000128;
inline constexpr DISPID kStartTransaction = 0x3002604;
inline constexpr DISPID kEndTransaction = 0x3002708;
inline constexpr DISPID kTransactionEndFlag = 0x300270C;

// Attribute sets: a member of every object that carries them (documents,
// occurrences, component definitions), then the sets, a set, an attribute.
inline constexpr DISPID kAttributeSets = 0x7F000014;
inline constexpr DISPID kAttributeSetsAdd = 0x3005002;
inline constexpr DISPID kAttributeSetAdd = 0x3005102;
inline constexpr DISPID kAttributeSetDelete = 0x3005105;
inline constexpr DISPID kAttributeValue = 0x3005202;
inline constexpr DISPID kAttributeDelete = 0x3005204;

// The add-in server, called by the host.
inline constexpr DISPID kActivate = 0x3001201;
inline constexpr DISPID kDeactivate = 0x3001202;
inline constexpr DISPID kExecuteCommand = 0x3001203;
inline constexpr DISPID kAutomation = 0x3001204;

// Interfaces that host objects answer to QueryInterface.
inline constexpr IID kAddInSiteInterface = zel::GuidFromString("E3571299-DB40-11D2-B783-0060B0F159EF");
inline constexpr IID kApplicationInterface = zel::GuidFromString("70109AA0-63C1-11D2-B78B-0060B0EC020B");
inline constexpr IID kDocumentInterface = zel::GuidFromString("70109AA1-63C1-11D2-B78B-0060B0EC020B");
inline constexpr IID kPartDocumentInterface = zel::GuidFromString("29F0D463-C114-11D2-B77F-0060B0F159EF");
inline constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");
inline constexpr IID kOccurrenceInterface = zel::GuidFromString("5DF86020-6B16-11D3-B794-0060B0F159EF");
inline constexpr IID kOccurrenceProxyInterface = zel::GuidFromString("46AEA719-4302-11D4-B7AB-0060B0F159EF");
inline constexpr IID kComponentDefinitionInterface = zel::GuidFromString("5DF8601E-6B16-11D3-B794-0060B0F159EF");
inline constexpr IID kDrawingDocumentInterface = zel::GuidFromString("29F0D467-C114-11D2-B77F-0060B0F159EF");

// Event interfaces, one connection point each.
inline constexpr IID kApplicationEventsInterface = zel::GuidFromString("CD4C47ED-C403-4F42-B3BF-0A90F3E89D81");
inline constexpr IID kFileAccessEventsInterface = zel::GuidFromString("E51041E7-5DB6-4951-9F76-3ACA9B2E2A66");
inline constexpr IID kFileUIEventsInterface = zel::GuidFromString("63AD687A-3898-44E2-B857-C9DAD84FC9EC");
inline constexpr IID kUserInputEventsInterface = zel::GuidFromString("711F30CD-A00B-4015-93A8-397EC8F5A284");
inline constexpr IID kRepresentationEventsInterface = zel::GuidFromString("AFD8E323-2B44-4657-89F2-4C50233D287A");
inline constexpr IID kUserInterfaceEventsInterface = zel::GuidFromString("9BC9A7EC-A0AD-433B-BB3C-9AC30C9030E4");
inline constexpr IID kAssemblyEventsInterface = zel::GuidFromString("BABF5BBF-9878-11D4-8DE2-0010B541CAA8");
inline constexpr IID kSelectEventsInterface = zel::GuidFromString("2E19A8EE-1E70-4AE4-8C1E-06DAE3BBABB2");
inline constexpr IID kButtonDefinitionEventsInterface = zel::GuidFromString("9B5D2EC6-1ABD-4B3A-8A34-069EE52B009D");
inline constexpr IID kInteractionEventsInterface = zel::GuidFromString("F1C0EFF2-5035-4DDD-8086-060590676024");

// The component category under which Corvael finds its add-ins.
inline constexpr GUID kAddInCategory = zel::GuidFromString("39AD2B5C-7A29-11D6-8E0A-0010B541CAA8");

// What a document shows the designer: its select set and highlight sets.
inline constexpr DISPID kDocumentHighlightSets = 0x3000239;
inline constexpr DISPID kSelectSetSelect = 0x3008801;
inline constexpr DISPID kSelectSetClear = 0x3008804;
inline constexpr DISPID kHighlightSetsAdd = 0x3008901;
inline constexpr DISPID kHighlightSetAddItem = 0x3008A01;
inline constexpr DISPID kHighlightSetClear = 0x3008A03;
inline constexpr DISPID kHighlightSetDelete = 0x3008A04;
inline constexpr DISPID kHighlightSetColor = 0x3008A06;
// The command manager starts a host command by its number.
inline constexpr DISPID kStartCommand = 0x3003301;
// Placement by named constraints (Joinpins): the definition's constraints,
// the occurrences' add using Joinpins, an occurrence's delete.
inline constexpr DISPID kDefinitionConstraints = 0x600020C;
inline constexpr DISPID kOccurrencesAddUsingJoinpins = 0x400163B;
// What a document's structure is read from: an occurrence's own file (the
// flag, then its descriptor, file descriptor and full file name), the
// structure kinds of a definition and of an occurrence, the attached files,
// and a drawing's flag and source of title blocks and external files.
inline constexpr DISPID kOccurrenceKeyedByFile = 0x4001364;
inline constexpr DISPID kOccurrenceDescriptor = 0x400135A;
inline constexpr DISPID kDescriptorFile = 0x3012A05;
inline constexpr DISPID kFileDescriptorFullFileName = 0x3012901;
inline constexpr DISPID kDefinitionStructureKind = 0x4001142;
inline constexpr DISPID kDrawingSource = 0x7000113;

}  // namespace sim::host::ids
