// Dispatch identifiers and interface ids of the Corvael object model that
// the add-in core uses. Host collections share kCollectionCount,
// kCollectionItem (1-based index) and kCollectionItemByName.
#pragma once

#include <oaidl.h>

#include "zel/guid.h"

namespace hostid {

inline constexpr DISPID kCollectionItem = 0;
inline constexpr DISPID kCollectionCount = 0x7F000006;
inline constexpr DISPID kCollectionItemByName = 0x7F000027;
inline constexpr DISPID kParent = 0x7F000002;

inline constexpr DISPID kAddInSiteApplication = 0x3001401;

inline constexpr DISPID kApplicationActiveDocument = 0x3000101;
inline constexpr DISPID kApplicationMainWindow = 0x300012A;
inline constexpr DISPID kApplicationVersion = 0x3000134;
inline constexpr DISPID kApplicationActiveEditObject = 0x3000136;
inline constexpr DISPID kApplicationActiveEnvironment = 0x300013C;
inline constexpr DISPID kApplicationAddIns = 0x3000125;

// The user-interface manager's environments, an environment's menu bar
// and its list of control definitions (with remove by index).
inline constexpr DISPID kUserInterfaceEnvironments = 0x300DD04;
inline constexpr DISPID kEnvironmentInternalName = 0x3007E07;
inline constexpr DISPID kEnvironmentMenuBar = 0x3007E11;
inline constexpr DISPID kEnvironmentControlDefinitions = 0x3007E16;
inline constexpr DISPID kEnvironmentDefinitionsRemove = 0x300E904;

// The host's event sources: properties of the Application, of its command
// manager and of its user-interface manager.
inline constexpr DISPID kApplicationEvents = 0x3000112;
inline constexpr DISPID kFileUIEvents = 0x3000113;
inline constexpr DISPID kFileAccessEvents = 0x3000114;
inline constexpr DISPID kCommandManager = 0x300012D;
inline constexpr DISPID kUserInterfaceManager = 0x3000156;
inline constexpr DISPID kAssemblyEvents = 0x300016C;
inline constexpr DISPID kRepresentationEvents = 0x3000170;
inline constexpr DISPID kUserInputEvents = 0x3003306;
inline constexpr DISPID kUserInterfaceEvents = 0x300DD0B;

inline constexpr DISPID kApplicationDocuments = 0x3000103;
inline constexpr DISPID kApplicationStatusBarText = 0x300013A;
inline constexpr DISPID kApplicationFileManager = 0x300014E;
inline constexpr DISPID kDocumentsOpen = 0x3000302;

// The option objects of the four file types and the one flag of each.
inline constexpr DISPID kPartOptions = 0x3000166;
inline constexpr DISPID kAssemblyOptions = 0x3000154;
inline constexpr DISPID kDrawingOptions = 0x3000175;
inline constexpr DISPID kPresentationOptions = 0x3000190;
inline constexpr DISPID kPartOptionFlag = 0x301210A;
inline constexpr DISPID kAssemblyOptionFlag = 0x300D514;
inline constexpr DISPID kDrawingOptionFlag = 0x301461A;
inline constexpr DISPID kPresentationOptionFlag = 0x3019101;

inline constexpr DISPID kFileManagerMasterDocumentName = 0x300B60B;
inline constexpr DISPID kFileManagerLODNames = 0x300B60E;
inline constexpr DISPID kFileManagerLastActiveLOD = 0x300B613;

// The user-interface manager's ribbons, a ribbon's tabs.
inline constexpr DISPID kUserInterfaceRibbons = 0x300DD11;
inline constexpr DISPID kRibbonInUse = 0x3016A01;
inline constexpr DISPID kRibbonInternalName = 0x3016A02;
inline constexpr DISPID kRibbonTabs = 0x3016A03;
inline constexpr DISPID kRibbonTabsAdd = 0x3016B01;
inline constexpr DISPID kRibbonTabPanels = 0x3016C03;
inline constexpr DISPID kRibbonTabActive = 0x3016C04;
inline constexpr DISPID kRibbonTabVisible = 0x3016C07;
inline constexpr DISPID kRibbonPanelsAdd = 0x3016D01;
inline constexpr DISPID kPanelVisible = 0x3016E09;

// An interaction that the command manager makes, and its selection events.
inline constexpr DISPID kCommandManagerCreateInteraction = 0x300330B;
inline constexpr DISPID kInteractionSelectEvents = 0x3005402;
inline constexpr DISPID kInteractionInUse = 0x3005405;
inline constexpr DISPID kInteractionStart = 0x3005407;
inline constexpr DISPID kInteractionStop = 0x3005408;
inline constexpr DISPID kSelectEventsAddFilter = 0x3005501;
inline constexpr DISPID kSelectEventsSelected = 0x3005505;

inline constexpr DISPID kAddInActivated = 0x3001104;
inline constexpr DISPID kAddInDisplayName = 0x3001109;

inline constexpr DISPID kVersionMajor = 0x3003701;
inline constexpr DISPID kVersionMinor = 0x3003702;

inline constexpr DISPID kDocumentFullFileName = 0x3000202;
inline constexpr DISPID kDocumentType = 0x300020C;
// The subtype's GUID text; library parts carry their own.
inline constexpr DISPID kDocumentSubType = 0x3000222;
inline constexpr DISPID kDocumentFullDocumentName = 0x300024D;
inline constexpr DISPID kDocumentReferencedDocuments = 0x3000250;
inline constexpr DISPID kDocumentAllReferencedDocuments = 0x3000252;

// The command manager's control definitions, a definition.
inline constexpr DISPID kControlDefinitions = 0x300331D;
inline constexpr DISPID kAddButtonDefinition = 0x3009B02;
inline constexpr DISPID kDefinitionDelete = 0x3009A03;
inline constexpr DISPID kDefinitionEnabled = 0x3009A05;
inline constexpr DISPID kDefinitionInternalName = 0x3009A0F;

// The user-interface manager's command bars, a bar, its controls, a
// control. A popup is placed as a submenu of a popup, on a toolbar, or in a
// menu bar or context menu; the bar types say which of these a bar is.
inline constexpr DISPID kUserInterfaceCommandBars = 0x300DD01;
inline constexpr DISPID kCommandBarsAdd = 0x3008101;
inline constexpr DISPID kCommandBarControls = 0x3008202;
inline constexpr DISPID kCommandBarDisplayName = 0x3008204;
inline constexpr DISPID kCommandBarInternalName = 0x3008207;
inline constexpr DISPID kCommandBarVisible = 0x300820B;
inline constexpr DISPID kControlsAddButton = 0x3008303;
inline constexpr DISPID kControlsAddSubmenu = 0x3008305;
inline constexpr DISPID kControlsAddToolbarPopup = 0x3008307;
inline constexpr DISPID kControlsAddPopup = 0x3008309;
inline constexpr LONG kToolbarBarType = 0xA901;
inline constexpr LONG kPopupBarType = 0xA902;
inline constexpr LONG kToolbarPopupBarType = 0xA904;
inline constexpr LONG kSubmenuBarType = 0xA905;
inline constexpr DISPID kControlBeginsGroup = 0x3008402;
inline constexpr DISPID kControlDelete = 0x3008404;

// Ribbon panels' command controls; the transient objects that make the
// object collection of a split button.
inline constexpr DISPID kPanelCommandControls = 0x3016E03;
inline constexpr DISPID kCommandControlsAddButton = 0x3016F01;
inline constexpr DISPID kCommandControlsAddSplitButton = 0x3016F08;
inline constexpr DISPID kApplicationTransientObjects = 0x3000139;
inline constexpr DISPID kTransientObjectsCreateObjectCollection = 0x3004904;
inline constexpr DISPID kObjectCollectionAdd = 0x7F00000E;

// Attribute sets of a host object, one set, one attribute.
inline constexpr DISPID kAttributeSetsAdd = 0x3005002;
inline constexpr DISPID kAttributeSetAdd = 0x3005102;
inline constexpr DISPID kAttributeSetDelete = 0x3005105;
inline constexpr DISPID kAttributeValue = 0x3005202;
inline constexpr DISPID kAttributeDelete = 0x3005204;

// Named host transactions: the Application's manager starts one on a
// document, the transaction ends itself.
inline constexpr DISPID kApplicationTransactionManager = 0x3000128;
inline constexpr DISPID kTransactionManagerStart = 0x3002604;
inline constexpr DISPID kTransactionEnd = 0x3002708;
inline constexpr DISPID kTransactionEndFlag = 0x300270C;

// A document's state as the save checks and update workflows read it.
inline constexpr DISPID kDocumentDirty = 0x3000208;
inline constexpr DISPID kDocumentSaveAs = 0x300020A;
inline constexpr DISPID kDocumentNeedsUpdate = 0x300022D;
inline constexpr DISPID kDocumentUpdate = 0x300022E;
inline constexpr DISPID kDocumentEditState = 0x3000241;
inline constexpr DISPID kDocumentChangeFlags = 0x3000247;
// Every host object's parent; a document's is its Application.
inline constexpr DISPID kObjectParent = 0x7F000002;

inline constexpr LONG kPartDocument = 12290;
inline constexpr LONG kAssemblyDocument = 12291;
inline constexpr LONG kDrawingDocument = 12292;
inline constexpr LONG kPresentationDocument = 12293;

}  // namespace hostid

// The host's add-in site, reached late-bound; only its identity matters here.
struct IHostAddInSite : public IDispatch {};
ZEL_DECLARE_UUID(IHostAddInSite, "E3571299-DB40-11D2-B783-0060B0F159EF")

// The host's Application interface; a document's parent is queried for it.
struct IHostApplication : public IDispatch {};
ZEL_DECLARE_UUID(IHostApplication, "70109AA0-63C1-11D2-B78B-0060B0EC020B")

// The host's document interface; the edited object is queried for it.
struct IHostDocument : public IDispatch {};
ZEL_DECLARE_UUID(IHostDocument, "70109AA1-63C1-11D2-B78B-0060B0EC020B")
