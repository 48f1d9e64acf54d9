// Every static global object of the add-in, in the order in which the module
// builds them at load; unload destroys them in reverse. Static initialisation
// order holds only inside one translation unit, which is why they all live
// here. No constructor below talks to the host, the PDM or the log.
#include "components/VaripieceManager.h"
#include "components/ComponentManager.h"
#include "components/CustomComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "components/SpecialComponentManagers.h"
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "core/base/AttributeHelper.h"
#include "core/kernel/CoreSites.h"
#include "core/module/ClassTable.h"
#include "core/kernel/HostAppHelper.h"
#include "core/base/MsgHandler.h"
#include "core/base/ProductInfo.h"
#include "core/base/ProductTexts.h"
#include "core/kernel/Settings.h"
#include "core/base/SharedFlags.h"
#include "core/base/StartupOrder.h"
#include "core/module/ZELDAddInApp.h"
#include "lifecycle/ComponentSiteLink.h"
#include "lifecycle/DialogHooks.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/IComponentManager.h"
#include "pdm/KestranaApplication.h"
#include "pdm/automation/ZELDAutomation.h"
#include "pdm/automation/ZELDKestrana.h"
#include "transfer/PropertyManager.h"

namespace {
CString FullProductName() {
  CString name;
  CProductInfo::GetInstance()->GetFullProductName(name);
  return name;
}
}  // namespace

// The class library's module object comes before the add-in's own globals.
CComModule _Module;

// Before every global that could write the log or send a request; it talks
// to nobody while it is built.
CCoreSites theCoreSites;
// Likewise for the component managers' way up.
CComponentSiteLink theComponentSiteLink;

CZELDAddInApp theApp;
ZELD_STARTUP_MARK("theApp");

Destroyer<CProductInfo> CProductInfo::m_Destroyer;
ZELD_STARTUP_MARK("CProductInfo::m_Destroyer");

// Building the title creates the product information, which therefore exists
// from load on.
const CString g_strProductTitle = L"Corvael Integration (in " + FullProductName() + L" 2005)";
const CString g_strNoticeLine = L"Copyright (c) 2005-2011 " + FullProductName() + L", Brovane. All rights reserved.";
ZELD_STARTUP_MARK("g_strProductTitle, g_strNoticeLine");

CComponentManager theComponentManager;
ZELD_STARTUP_MARK("theComponentManager");

DocumentInfoMap theDocumentInfoMap;
ZELD_STARTUP_MARK("theDocumentInfoMap");

int g_bOpenDocFromQRT = 0;
int g_bSwitchedToPDMWithQuestion = 0;
ZELD_STARTUP_MARK("g_bOpenDocFromQRT, g_bSwitchedToPDMWithQuestion");
// The document lifecycle's flag: constant-initialised like the two above,
// it has no place of its own in the order.
int g_bResolveThroughPDM = 0;
// The file dialogs' state, made on first use and deleted with their sink.
CFileDialogState* g_pFileDialogState = nullptr;

CIComponentManager theIComponentManager;
ZELD_STARTUP_MARK("theIComponentManager");

Destroyer<CSettings> CSettings::m_Destroyer;
ZELD_STARTUP_MARK("CSettings::m_Destroyer");

CAttributeHelper theAttributeHelper;
ZELD_STARTUP_MARK("theAttributeHelper");

CCABComponentManager theCABComponentManager;
ZELD_STARTUP_MARK("theCABComponentManager");

CKestranaApplication theKestranaApp;
ZELD_STARTUP_MARK("theKestranaApp");

CCustomComponentManager theCustomComponentManager;
ZELD_STARTUP_MARK("theCustomComponentManager");

CCustomComponentManager theSecondaryDocumentHelper;
ZELD_STARTUP_MARK("theSecondaryDocumentHelper");

CFRMComponentManager theFRMComponentManager;
ZELD_STARTUP_MARK("theFRMComponentManager");

CFUNComponentManager theFUNComponentManager;
ZELD_STARTUP_MARK("theFUNComponentManager");

CVarigroupManager theVarigroupManager;
ZELD_STARTUP_MARK("theVarigroupManager");

CHostAppHelper theHostAppHelper;
ZELD_STARTUP_MARK("theHostAppHelper");

CVaripieceManager theVaripieceManager;
ZELD_STARTUP_MARK("theVaripieceManager");

Destroyer<CMsgHandler> CMsgHandler::m_Destroyer;
ZELD_STARTUP_MARK("CMsgHandler::m_Destroyer");

CPIPComponentManager thePIPComponentManager;
ZELD_STARTUP_MARK("thePIPComponentManager");

CPropertyManager thePropertyManager;
ZELD_STARTUP_MARK("thePropertyManager");

CStdPartManager theStdPartManager;
ZELD_STARTUP_MARK("theStdPartManager");

// They hold nothing: building and destroying them touches nothing else.
CComObjectGlobal<CZELDKestrana> theKestranaObject;
ZELD_STARTUP_MARK("theKestranaObject");

CComObjectGlobal<CZELDAutomation> theAutomationObject;
ZELD_STARTUP_MARK("theAutomationObject");

// What the dialog hooks force into the host's own file dialogs; the hook
// handles and the part flag are constant-initialised.
HHOOK g_hNewComponentDialogHook = nullptr;
int g_bNewComponentIsPart = 0;
HHOOK g_hSaveAsDialogHook = nullptr;
CString g_strForcedNewComponentName;
CString g_strForcedNewComponentFolder;
CString g_strForcedSaveFileName;
CString g_strSaveDialogTitle;
// The Varipiece member made through the PDM, for its save step.
CString g_strVaripieceMemberFileName;
ZELD_STARTUP_MARK("file-dialog names");
