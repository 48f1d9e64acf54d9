/*
 * Keeps the host's environments, each with a menu bar and its own view of the command manager's
 * button definitions. The collection starts with the known names and grows when Get is asked for
 * another. A view stores only the names removed from it and filters the shared definitions at
 * every read, so a removal in one environment leaves the others and the command manager unchanged.
 * The definitions are held by reference and must outlive the environments.
 */
#include "sim/host/environments.h"

#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

// The collection starts in the order of this array, and each string is the name by which Get finds
// its environment.
constexpr const wchar_t* kKnownEnvironments[] = {
    L"FWxMainFrameEnvironment",
    L"PMxPartEnvironment",
    L"MBxSheetMetalEnvironment",
    L"PMxPartFlatPatternEditEnvironment",
    L"PMxPartSketchEnvironment",
    L"PMxPartSketch3dEnvironment",
    L"TQB:Cable:PartEnvironment",
    L"Piping Hose Environment",
    L"Piping Route Environment",
    L"Stress Analysis Env's Internal Name",
    L"AMxAssemblyEnvironment",
    L"AMxWeldmentEnvironment",
    L"Dynamic Simulation Env's Internal Name",
    L"Piping Runs Environment",
    L"Piping Run Environment",
    L"TQB:Cable:AssemblyEnvironment",
    L"DLxDrawingEnvironment",
    L"DLxDrawingSketchEnvironment",
    L"TQB:Cable:NailboardDrawingEnvironment",
    L"TQB:Cable:NailboardEditSketchEnvironment",
    L"FEA Environment Internal Name",
    L"DXxPresentationEnvironment",
    L"MoldEnvironment",
};

// The cast is unchecked, so nothing but an Environment may be added to the collection that uses
// this function for its names.
std::wstring EnvironmentNameOf(IDispatch* item) { return static_cast<Environment*>(item)->InternalName(); }

}  // namespace

// The menu bar's internal name is derived from the environment's, for example
// "MoldEnvironment.MenuBar".
Environment::Environment(std::wstring_view internalName, ControlDefinitions& definitions)
    : menuBar_(Make<CommandBar>(L"Menu", std::wstring(internalName) + L".MenuBar", 0xA900)),
      definitionList_(Make<DispatchObject>()) {
  DefineProperty(ids::kEnvironmentInternalName, VT_BSTR, Access::kRead, Variant::String(internalName));
  DefineProperty(ids::kEnvironmentMenuBar, VT_DISPATCH, Access::kRead, Variant::Object(menuBar_.get()));
  DefineProperty(ids::kEnvironmentDefinitions, VT_DISPATCH, Access::kRead, Variant::Object(definitionList_.get()));

  // The list is live: the command manager's definitions less those removed
  // here, in the command manager's order, 1-based.
  auto listed = [this, &definitions]() {
    std::vector<ButtonDefinition*> shown;
    for (ButtonDefinition* each : definitions.Buttons()) {
      if (!IsRemoved(each->InternalName())) shown.push_back(each);
    }
    return shown;
  };
  // Each handler keeps its own copy of listed, which is a local of this constructor. The copies
  // refer to the same environment, so a removal shows in the count and the items at once.
  definitionList_->DefineGetter(ids::kCount, [listed](const Arguments&, Variant& result) {
    result = Variant::Int(static_cast<LONG>(listed().size()));
    return S_OK;
  });
  definitionList_->Define(ids::kItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {Param{VT_I4}},
                          [listed](const Arguments& arguments, Variant& result) {
                            const std::vector<ButtonDefinition*> shown = listed();
                            const LONG index = arguments.Int(0);
                            // Testing for less than 1 first matters for 0, which would pass the
                            // size test and then lead to position -1. With four definitions shown,
                            // 1 to 4 are valid.
                            if (index < 1 || static_cast<std::size_t>(index) > shown.size()) return E_INVALIDARG;
                            result = Variant::Object(shown[static_cast<std::size_t>(index - 1)]);
                            return S_OK;
                          });
  // Later items move down after a removal: taking 2 from A, B, C leaves A, C, with C now at 2. A
  // client that removes several should therefore go from the last index to the first.
  definitionList_->DefineMethod(ids::kEnvironmentDefinitionsRemove, {Param{VT_I4}},
                                [this, listed](const Arguments& arguments, Variant&) {
                                  const std::vector<ButtonDefinition*> shown = listed();
                                  const LONG index = arguments.Int(0);
                                  if (index < 1 || static_cast<std::size_t>(index) > shown.size()) {
                                    return E_INVALIDARG;
                                  }
                                  // The name is stored and not the index, because indexes shift
                                  // with each removal and with changes in the command manager. A
                                  // definition added later under the same name is hidden too.
                                  removed_.insert(shown[static_cast<std::size_t>(index - 1)]->InternalName());
                                  return S_OK;
                                });
}

std::wstring Environment::InternalName() const { return Property(ids::kEnvironmentInternalName).Text(); }

bool Environment::IsRemoved(std::wstring_view definitionName) const {
  return removed_.count(std::wstring(definitionName)) != 0;
}

// The base collection and definitions_ are set up before the body runs, which Get relies on.
Environments::Environments(ControlDefinitions& definitions) : Collection(EnvironmentNameOf), definitions_(definitions) {
  for (const wchar_t* name : kKnownEnvironments) Get(name);
}

// An unknown name is no error: its environment is created, added at the end and found again by the
// next call.
Environment* Environments::Get(std::wstring_view internalName) {
  if (Environment* known = FindEnvironment(internalName)) return known;
  Ref<Environment> environment = Make<Environment>(internalName, definitions_);
  Add(environment.get());
  return environment.get();
}

}  // namespace sim::host
