// Corvael's ribbons, reached through the user-interface manager: one ribbon
// per kind of document and one for no document ("ZeroDoc", "Part",
// "Assembly", "Drawing", "Presentation"), each with its tabs, of which at
// most one is active. In the ribbon interface the ribbon of the active
// document's kind is the one in use; in the classic interface none is.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"
#include "sim/host/ribbon_panels.h"

namespace sim::host {

class Ribbon;

class RibbonTab : public DispatchObject {
 public:
  RibbonTab(Ribbon& ribbon, std::wstring_view internalName, std::wstring_view label);

  const std::wstring& InternalName() const { return internalName_; }
  const std::wstring& Label() const { return label_; }
  bool IsActive() const;
  bool IsVisible() const;
  RibbonPanels& Panels() { return *panels_; }

 private:
  std::wstring internalName_;
  std::wstring label_;
  Ref<RibbonPanels> panels_;
};

class Ribbon : public DispatchObject {
 public:
  // `inUse` answers the ribbon's in-use flag when it is read.
  Ribbon(std::wstring_view internalName, std::function<bool(const Ribbon&)> inUse);

  std::wstring InternalName() const;
  Collection& Tabs() { return *tabs_; }
  // DOES NOT AddRef; null for a name the ribbon has no tab of.
  RibbonTab* Tab(std::wstring_view internalName) const;
  // Adds a tab as the add method does (after the host's own tabs); for a
  // test's earlier-run state. DOES NOT AddRef.
  RibbonTab* AddTab(std::wstring_view internalName, std::wstring_view label);
  // Makes the tab the active one and every other tab inactive; null leaves
  // none active.
  void ActivateTab(RibbonTab* tab);

 private:
  Ref<Collection> tabs_;
};

// The ribbons in the order the host lists them, each with the tabs
// "id_GetStarted" (active), "id_TabTools" and "id_TabView". A tab's parent
// is its ribbon; a tab added to a ribbon stays there for the host's life.
Ref<Collection> MakeRibbons(std::function<bool(const Ribbon&)> inUse);

}  // namespace sim::host
