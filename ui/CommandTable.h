// The one table of the add-in's 27 commands: for each id its internal name
// (the name of its host button definition), the message numbers of its
// texts, its icons, its button type and the environment groups in which it
// is enabled; and where the buttons stand on the ribbon panels. The
// installer, the menus, the toolbar and the command states read it.
#pragma once

#include <windows.h>

#include <array>
#include <initializer_list>
#include <span>

class CCmdBase;

namespace ui {

inline constexpr int kCommandCount = 27;

// The environment groups in which a command is enabled (bits), or how the
// add-in leaves its state.
enum EnabledIn : unsigned {
  kInPart = 1,
  kInAssembly = 2,
  kInDrawing = 4,
  kInPresentation = 8,
  kAsHostReplace = 16,  // in assemblies, as the host's own replace command
  kNeverEnabled = 32,
  kUntouched = 64,
};

struct CommandEntry {
  int id;
  const wchar_t* internalName;  // null: the command has no button
  UINT nameMessage;
  UINT tooltipMessage;
  UINT descriptionMessage;
  UINT smallIcon;
  UINT largeRibbonIcon;
  UINT largeClassicIcon;
  UINT type;
  unsigned enabledIn;
};

// By id, 0 to 26.
const std::array<CommandEntry, kCommandCount>& CommandTable();
const CommandEntry& CommandOf(int id);

// A new object of the command's class; null for an id out of range.
CCmdBase* MakeCommand(int id);

// The server's ribbon panels, in the order of its panel fields.
enum RibbonPanelSlot : int {
  kFileAssembly,
  kFileDrawing,
  kFilePart,
  kFilePresentation,
  kSynchronizeAssembly,
  kSynchronizeDrawing,
  kSynchronizePart,
  kSynchronizePresentation,
  kTransferAssembly,
  kTransferDrawing,
  kTransferPart,
  kTransferPresentation,
  kReplaceAssembly,
  kBomAssembly,
  kBomDrawing,
  kOthersAssembly,
  kOthersDrawing,
  kOthersPart,
  kOthersPresentation,
  kOthersZeroDoc,
  kRibbonPanelCount
};

// One placement on the ribbon: one command's button, or a split button of
// several, large or small, on each of the panels in this order.
struct RibbonPlacement {
  std::span<const int> commands;  // more than one: a split button
  bool large;
  std::span<const RibbonPanelSlot> panels;
};

// In the order the buttons are placed; the last one is About on the Others
// panel of the ZeroDoc tab.
std::span<const RibbonPlacement> RibbonPlacements();

// Whether the command stands on the ribbon as a large button, whose label
// is broken into two lines.
bool IsLargeRibbonButton(int id);

}  // namespace ui
