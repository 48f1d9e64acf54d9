/*
 * Sorts host environments by name into ribbon and state groups and picks those that get a popup.
 * Each question is answered by walking one constant table; the group lookups go through the group
 * orders of the header and share one name comparison, so a null or unknown name ends in group
 * other.
 */
#include "ui/EnvironmentTable.h"

#include <afxstr.h>

#include <algorithm>
#include <iterator>

namespace ui {
namespace {

using R = RibbonGroup;
using S = StateGroup;
using P = PopupKind;

// The ribbon and state columns are independent: the part sketch hides the part panels yet keeps
// the part states. The order of the kMade rows is the index used by PopupEnvironment, so moving
// one of them changes which popup belongs to which index.
constexpr EnvironmentEntry kEnvironments[] = {
    {L"FWxMainFrameEnvironment", R::kOther, S::kOther, P::kMade},
    {L"PMxPartEnvironment", R::kPartShown, S::kPart, P::kMade},
    {L"MBxSheetMetalEnvironment", R::kPartShown, S::kPart, P::kNamedInContents},
    {L"PMxPartFlatPatternEditEnvironment", R::kPartShown, S::kPart, P::kNone},
    {L"PMxPartSketchEnvironment", R::kPartHidden, S::kPart, P::kNone},
    {L"PMxPartSketch3dEnvironment", R::kPartHidden, S::kOther, P::kNone},
    {L"TQB:Cable:PartEnvironment", R::kPartHidden, S::kOther, P::kNone},
    {L"Piping Hose Environment", R::kPartHidden, S::kOther, P::kNone},
    {L"Piping Route Environment", R::kPartHidden, S::kOther, P::kNone},
    {L"Stress Analysis Env's Internal Name", R::kOther, S::kPart, P::kNone},
    {L"AMxAssemblyEnvironment", R::kAssemblyShown, S::kAssembly, P::kMade},
    {L"AMxWeldmentEnvironment", R::kAssemblyShown, S::kAssembly, P::kNamedInContents},
    {L"Dynamic Simulation Env's Internal Name", R::kAssemblyShown, S::kAssembly, P::kNone},
    {L"Piping Runs Environment", R::kAssemblyHidden, S::kOther, P::kNone},
    {L"Piping Run Environment", R::kAssemblyHidden, S::kOther, P::kNone},
    {L"TQB:Cable:AssemblyEnvironment", R::kAssemblyHidden, S::kOther, P::kNone},
    {L"DLxDrawingEnvironment", R::kDrawingShown, S::kDrawing, P::kMade},
    {L"DLxDrawingSketchEnvironment", R::kDrawingHidden, S::kOther, P::kNone},
    {L"TQB:Cable:NailboardDrawingEnvironment", R::kDrawingHidden, S::kOther, P::kNone},
    {L"TQB:Cable:NailboardEditSketchEnvironment", R::kDrawingHidden, S::kOther, P::kNone},
    {L"FEA Environment Internal Name", R::kAnalysis, S::kOther, P::kNone},
    {L"DXxPresentationEnvironment", R::kPresentation, S::kPresentation, P::kMade},
};

// The member pointer chooses the column to compare, so one search serves both the ribbon and the
// state groups.
template <typename Group, typename Member>
bool IsInGroup(const wchar_t* name, Group group, Member member) {
  return std::any_of(std::begin(kEnvironments), std::end(kEnvironments), [&](const EnvironmentEntry& entry) {
    return entry.*member == group && IsEnvironment(name, entry.internalName);
  });
}

}  // namespace

std::span<const EnvironmentEntry> EnvironmentTable() { return kEnvironments; }

// The null test must come first, as it keeps a missing name from counting as an empty string.
// "pmxpartenvironment" matches the part environment, "PMxPart" does not.
bool IsEnvironment(const wchar_t* name, const wchar_t* wanted) {
  return name != nullptr && CString(name).CompareNoCase(wanted) == 0;
}

// Rows of group other are never searched for, because the order leaves that group out; their names
// fall through to the last line like unknown ones.
RibbonGroup RibbonGroupOf(const wchar_t* name) {
  for (const RibbonGroup group : kRibbonGroupOrder) {
    if (IsInGroup(name, group, &EnvironmentEntry::ribbon)) return group;
  }
  return RibbonGroup::kOther;
}

StateGroup StateGroupOf(const wchar_t* name) {
  for (const StateGroup group : kStateGroupOrder) {
    if (IsInGroup(name, group, &EnvironmentEntry::state)) return group;
  }
  return StateGroup::kOther;
}

// Counts only the kMade rows: index 0 is the main frame, 1 part, 2 assembly, 3 drawing, 4
// presentation. A negative index or one from 5 up gives null.
const wchar_t* PopupEnvironment(int index) {
  int seen = 0;
  for (const EnvironmentEntry& entry : kEnvironments) {
    // Skipped before the count, so that rows without a popup use up no index.
    if (entry.popup != PopupKind::kMade) continue;
    if (seen++ == index) return entry.internalName;
  }
  return nullptr;
}

}  // namespace ui
