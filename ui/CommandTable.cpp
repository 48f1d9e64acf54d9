/*
 * Keeps the command data as compile-time tables and answers lookups on them. A command id is at
 * the same time the row number in the data table and the position in the factory list, so both
 * lists must keep the same order and length. The ribbon is described apart from them: small arrays
 * of ids and of panels are joined into placements, which refer to those arrays through spans and
 * don't copy them. The functions at the end only read these constants, so they need no set-up call
 * and can be called in any order.
 */
#include "ui/CommandTable.h"

#include <algorithm>

#include "ui/CmdAbout.h"
#include "ui/CmdCreateVirtualComponent.h"
#include "ui/CmdExportAttachment.h"
#include "ui/CmdHandOverOLEDocs.h"
#include "ui/CmdOpenDrawing.h"
#include "ui/CmdSettings.h"
#include "ui/CmdShowDataCard.h"
#include "ui/DocumentCommands.h"
#include "ui/HandOverCommands.h"
#include "ui/PropertyCommands.h"
#include "ui/ReplaceCommands.h"
#include "ui/StructureCommands.h"

namespace ui {
namespace {

// Bits 1, 2, 4 and 8 together give 15, the four document groups. kPAN leaves out the drawing bit
// and gives 11.
constexpr unsigned kPADN = kInPart | kInAssembly | kInDrawing | kInPresentation;
constexpr unsigned kPAN = kInPart | kInAssembly | kInPresentation;

// Row n must carry id n, because CommandOf indexes by position and does not search the id column.
// Row 15 has no name, texts or icons but must stay, or ids 16 to 26 would each read the row after
// their own. Name and tooltip share a message number except in rows 10, 11, 13, 18 and 19. Rows 25
// and 26 repeat the texts, icons and groups of 22 and 16 under their own internal names.
constexpr std::array<CommandEntry, kCommandCount> kCommands = {{
    {0, L"ZELDSwitchToKstInternal", 205, 205, 222, 331, 289, 330, 4, kUntouched},
    {1, L"ZELDAbout", 206, 206, 226, 307, 291, 308, 2, kUntouched},
    {2, L"ZELDHelpInternal", 207, 207, 225, 346, 290, 315, 2, kUntouched},
    {3, L"ZELDSettingsInternal", 251, 251, 252, 320, 292, 319, 2, kUntouched},
    {4, L"ZELDUpdatePropsInternal", 220, 220, 223, 355, 293, 350, 57, kPADN},
    {5, L"ZELDUpdatePropsAllInternal", 221, 221, 224, 353, 294, 354, 57, kPADN},
    {6, L"ZELDGetPropsInternal", 238, 238, 239, 351, 295, 352, 2, kPADN},
    {7, L"ZELDSyncStructInternal", 259, 259, 260, 333, 296, 332, 4, kPADN},
    {8, L"ZELDChangeDocInternal", 261, 261, 262, 358, 297, 312, 57, kPADN},
    {9, L"ZELDHandOverCompsInternal", 268, 268, 269, 339, 300, 338, 57, kInAssembly},
    {10, L"ZELDCopyReplaceComponentInternal", 732, 271, 272, 322, 302, 321, 57, kAsHostReplace},
    {11, L"ZELDNewVersionReplaceComponentInternal", 733, 500, 501, 326, 303, 325, 57, kAsHostReplace},
    {12, L"ZELDHandOverBOMInternal", 505, 505, 506, 335, 305, 336, 57, kInAssembly | kInDrawing},
    {13, L"ZELDExportAttachmentInternal", 735, 521, 522, 357, 301, 356, 4, kPADN},
    {14, L"ZELDExportBOMInternal", 526, 526, 527, 337, 306, 334, 57, kInDrawing},
    {15, nullptr, 0, 0, 0, 0, 0, 0, 0, kUntouched},
    {16, L"ZELDShowElementDetailsInternal", 536, 536, 537, 314, 298, 313, 57, kPADN},
    {17, L"ZELDSyncLocksInternal", 558, 558, 559, 240, 241, 241, 57, kNeverEnabled},
    {18, L"ZELDReplaceComponentWithNewestVersion", 734, 578, 579, 324, 304, 323, 57, kAsHostReplace},
    {19, L"ZELDReportObsoleteDocuments", 731, 588, 589, 310, 341, 309, 57, kPADN},
    {20, L"ZELDCreateVirtualComponentInternal", 599, 599, 600, 279, 278, 280, 4, kInAssembly},
    {21, L"ZELDShowDataCardInternal", 635, 635, 636, 276, 275, 277, 2, kInAssembly},
    {22, L"ZELDOpenDrawingInternal", 637, 637, 638, 268, 269, 270, 2, kPAN},
    {23, L"ZELDUpdatePropsComponentsInternal", 723, 723, 724, 355, 293, 350, 57, kInAssembly},
    {24, L"ZELDGetComponentsPropsInternal", 720, 720, 721, 351, 295, 352, 2, kInAssembly},
    {25, L"ZELDOpenDrawingInContextMenuInternal", 637, 637, 638, 268, 269, 270, 2, kPAN},
    {26, L"ZELDShowElementDetailsInContextMenuInternal", 536, 536, 537, 314, 298, 313, 57, kPADN},
}};

// Gives each class a plain function of the same signature, so that the constructors can stand in
// one array. The object comes from new and nothing here keeps it, so it belongs to the caller.
template <class Command>
CCmdBase* Make() {
  return new Command;
}

using Factory = CCmdBase* (*)();
// Position is the command id, in step with kCommands. A list that is too long does not compile,
// but one that is too short does and leaves null pointers at its end, so add the row and the
// factory together. Position 15 makes an object even though its row has no button.
constexpr std::array<Factory, kCommandCount> kFactories = {
    Make<CCmdSwitchToKST>,
    Make<CCmdAbout>,
    Make<CCmdHelp>,
    Make<CCmdSettings>,
    Make<CCmdUpdateProps>,
    Make<CCmdUpdatePropsAll>,
    Make<CCmdGetProps>,
    Make<CCmdSyncStruct>,
    Make<CCmdChangeDoc>,
    Make<CCmdHandOverComps>,
    Make<CCmdCopyReplaceComponent>,
    Make<CCmdNewVersionReplaceComponent>,
    Make<CCmdHandOverBOM>,
    Make<CCmdExportAttachment>,
    Make<CCmdExportBOM>,
    Make<CCmdHandOverOLEDocs>,
    Make<CCmdShowElementDetails>,
    Make<CCmdSyncLocks>,
    Make<CCmdReplaceCompWithNewestVer>,
    Make<CCmdReportObsoleteDocuments>,
    Make<CCmdCreateVirtualComponent>,
    Make<CCmdShowDataCard>,
    Make<CCmdOpenDrawing>,
    Make<CCmdUpdateComponentsProps>,
    Make<CCmdGetComponentsProps>,
    Make<CCmdOpenDrawingInContextMenu>,
    Make<CCmdShowElementDetailsInContextMenu>,
};

// The panels of one kind on the tabs Assembly, Drawing, Part, Presentation
// (and ZeroDoc), as far as the tab has the panel.
constexpr RibbonPanelSlot kFileAllTabs[] = {kFileAssembly, kFileDrawing, kFilePart, kFilePresentation};
// The same three groups as kPAN, in which command 22 is enabled.
constexpr RibbonPanelSlot kFileWithoutDrawing[] = {kFileAssembly, kFilePart, kFilePresentation};
// Together with kFileOfAssembly this covers the four File panels once. Command 8 therefore appears
// once on each: inside the split button with 21 for assemblies, on its own elsewhere.
constexpr RibbonPanelSlot kFileWithoutAssembly[] = {kFileDrawing, kFilePart, kFilePresentation};
constexpr RibbonPanelSlot kFileOfAssembly[] = {kFileAssembly};
constexpr RibbonPanelSlot kSynchronize[] = {kSynchronizeAssembly, kSynchronizeDrawing, kSynchronizePart,
                                            kSynchronizePresentation};
constexpr RibbonPanelSlot kTransferOfAssembly[] = {kTransferAssembly};
constexpr RibbonPanelSlot kTransfer[] = {kTransferAssembly, kTransferDrawing, kTransferPart, kTransferPresentation};
constexpr RibbonPanelSlot kReplace[] = {kReplaceAssembly};
constexpr RibbonPanelSlot kBom[] = {kBomAssembly, kBomDrawing};
constexpr RibbonPanelSlot kBomOfDrawing[] = {kBomDrawing};
constexpr RibbonPanelSlot kBomOfAssembly[] = {kBomAssembly};
constexpr RibbonPanelSlot kOthers[] = {kOthersAssembly, kOthersDrawing, kOthersPart, kOthersPresentation,
                                       kOthersZeroDoc};

// These arrays must keep static storage, since the placements hold only spans on them. An array
// with more than one id becomes a split button, with its ids in the order given.
constexpr int kOpenDrawing[] = {22};
constexpr int kElementDetails[] = {16};
constexpr int kDataCardAndChangeDoc[] = {21, 8};
constexpr int kChangeDoc[] = {8};
constexpr int kObsoleteDocuments[] = {19};
constexpr int kPropertyCommands[] = {4, 5, 6};
constexpr int kSyncStruct[] = {7};
constexpr int kHandOverComps[] = {9};
constexpr int kExportAttachment[] = {13};
constexpr int kCopyReplace[] = {10};
constexpr int kNewVersionReplace[] = {11};
constexpr int kNewestVersionReplace[] = {18};
constexpr int kHandOverBom[] = {12};
constexpr int kExportBom[] = {14};
constexpr int kVirtualComponent[] = {20};
constexpr int kSwitchToPdm[] = {0};
constexpr int kSettings[] = {3};
constexpr int kHelp[] = {2};
constexpr int kAbout[] = {1};

// Row order, and panel order within a row, fix the sequence of the buttons. The 19 rows spread
// over their panels give 55 buttons: the first three are command 22 on the assembly, part and
// presentation File panels, the next four are command 16. A row put in between shifts the position
// of every later button.
constexpr RibbonPlacement kPlacements[] = {
    {kOpenDrawing, true, kFileWithoutDrawing},
    {kElementDetails, true, kFileAllTabs},
    {kDataCardAndChangeDoc, false, kFileOfAssembly},
    {kChangeDoc, false, kFileWithoutAssembly},
    {kObsoleteDocuments, false, kFileAllTabs},
    {kPropertyCommands, true, kSynchronize},
    {kSyncStruct, true, kSynchronize},
    {kHandOverComps, true, kTransferOfAssembly},
    {kExportAttachment, true, kTransfer},
    {kCopyReplace, false, kReplace},
    {kNewVersionReplace, false, kReplace},
    {kNewestVersionReplace, false, kReplace},
    {kHandOverBom, true, kBom},
    {kExportBom, true, kBomOfDrawing},
    {kVirtualComponent, true, kBomOfAssembly},
    {kSwitchToPdm, true, kOthers},
    {kSettings, false, kOthers},
    {kHelp, false, kOthers},
    {kAbout, false, kOthers},
};

}  // namespace

const std::array<CommandEntry, kCommandCount>& CommandTable() { return kCommands; }

// A bad id throws std::out_of_range instead of reading past the table: -1 becomes a huge index in
// the cast, which at() rejects just like 27.
const CommandEntry& CommandOf(int id) { return kCommands.at(static_cast<std::size_t>(id)); }

// Unlike CommandOf, it answers an id out of range with null, so the result needs a test before
// use.
CCmdBase* MakeCommand(int id) {
  if (id < 0 || id >= kCommandCount) return nullptr;
  return kFactories[static_cast<std::size_t>(id)]();
}

std::span<const RibbonPlacement> RibbonPlacements() { return kPlacements; }

// Searches the rows marked large, so an id that is only in small rows (21) or in no row (17, 25)
// gives false. An id inside a large split button, such as 5, gives true.
bool IsLargeRibbonButton(int id) {
  return std::any_of(std::begin(kPlacements), std::end(kPlacements), [id](const RibbonPlacement& placement) {
    return placement.large &&
           std::find(placement.commands.begin(), placement.commands.end(), id) != placement.commands.end();
  });
}

}  // namespace ui
