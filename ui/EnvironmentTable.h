// The host environments that the add-in's user interface knows, in one
// table: which ribbon tab and panels an environment brings forward, which
// group of command states it takes, whether the add-in's popup is made in
// its menu bar. Names compare without regard to case over the whole name.
#pragma once

#include <span>

namespace ui {

enum class RibbonGroup {
  kPartShown,
  kPartHidden,
  kAssemblyShown,
  kAssemblyHidden,
  kDrawingShown,
  kDrawingHidden,
  kAnalysis,
  kPresentation,
  kOther,
};

// The server's ribbon tabs, in the order of its tab fields.
enum RibbonTabSlot : int { kTabZeroDoc, kTabPart, kTabAssembly, kTabDrawing, kTabPresentation, kRibbonTabCount };

enum class StateGroup { kPart, kAssembly, kDrawing, kPresentation, kOther };

enum class PopupKind {
  kMade,             // the add-in's popup is made in the environment's menu bar
  kNamedInContents,  // no popup of its own, but the popup contents name it
  kNone,
};

struct EnvironmentEntry {
  const wchar_t* internalName;
  RibbonGroup ribbon;
  StateGroup state;
  PopupKind popup;
};

std::span<const EnvironmentEntry> EnvironmentTable();

// The order in which an environment's name is tested against the groups;
// a name of none of them is in group other.
inline constexpr RibbonGroup kRibbonGroupOrder[] = {
    RibbonGroup::kPartShown,    RibbonGroup::kPartHidden,    RibbonGroup::kAssemblyShown, RibbonGroup::kAssemblyHidden,
    RibbonGroup::kDrawingShown, RibbonGroup::kDrawingHidden, RibbonGroup::kAnalysis,      RibbonGroup::kPresentation,
};
inline constexpr StateGroup kStateGroupOrder[] = {StateGroup::kPart, StateGroup::kAssembly, StateGroup::kDrawing,
                                                  StateGroup::kPresentation};

// Whether the host's name is the wanted one; a null name is none.
bool IsEnvironment(const wchar_t* name, const wchar_t* wanted);
RibbonGroup RibbonGroupOf(const wchar_t* name);
StateGroup StateGroupOf(const wchar_t* name);

// The environments whose menu bar gets the add-in's popup, in the order of
// the server's popup references.
inline constexpr int kPopupEnvironmentCount = 5;
const wchar_t* PopupEnvironment(int index);

inline constexpr wchar_t kMainFrameEnvironment[] = L"FWxMainFrameEnvironment";
inline constexpr wchar_t kPartEnvironment[] = L"PMxPartEnvironment";
inline constexpr wchar_t kSheetMetalEnvironment[] = L"MBxSheetMetalEnvironment";
inline constexpr wchar_t kAssemblyEnvironment[] = L"AMxAssemblyEnvironment";
inline constexpr wchar_t kWeldmentEnvironment[] = L"AMxWeldmentEnvironment";
inline constexpr wchar_t kDrawingEnvironment[] = L"DLxDrawingEnvironment";
inline constexpr wchar_t kPresentationEnvironment[] = L"DXxPresentationEnvironment";
inline constexpr wchar_t kDynamicSimulationEnvironment[] = L"Dynamic Simulation Env's Internal Name";

}  // namespace ui
