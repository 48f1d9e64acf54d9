// The simulated Corvael's control definitions, command bars and ribbon
// panels: one button definition per name, a click on its sinks, deletion,
// controls found by their definition's name, split buttons of an object
// collection, all kept in the host.
#include <gtest/gtest.h>

#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"

namespace sim::host {
namespace {

class CommandObjectsTest : public testing::Test {
 protected:
  IDispatch* DefinitionsObject() {
    Variant manager;
    EXPECT_EQ(GetProperty(&corvael_.App(), ids::kCommandManager, &manager), S_OK);
    Variant definitions;
    EXPECT_EQ(GetProperty(manager.pdispVal, ids::kControlDefinitions, &definitions), S_OK);
    return definitions.pdispVal;  // the host keeps it
  }
  HRESULT AddButton(const wchar_t* name, Variant* made, Variant smallPicture = Variant()) {
    return Invoke(DefinitionsObject(), ids::kAddButtonDefinition, DISPATCH_METHOD,
                  {Variant::String(L"Label"), Variant::String(name), Variant::Int(2), Variant(), Variant::String(L"d"),
                   Variant::String(L"t"), smallPicture, Variant(), Variant::Int(0xA801)},
                  made);
  }

  Corvael corvael_;
};

TEST_F(CommandObjectsTest, OneDefinitionPerNameAndDeleteTakesItOut) {
  Variant first;
  ASSERT_EQ(AddButton(L"ZELDOne", &first), S_OK);
  Variant second;
  EXPECT_EQ(AddButton(L"zeldone", &second), E_INVALIDARG) << "names compare without case";
  ButtonDefinition* button = corvael_.App().Definitions().FindButton(L"ZELDOne");
  ASSERT_EQ(static_cast<IDispatch*>(button), first.pdispVal);
  EXPECT_EQ(button->Tooltip(), L"t");
  EXPECT_EQ(button->Description(), L"d");
  EXPECT_EQ(button->SmallPicture().type, 0) << "no picture given";

  EXPECT_EQ(Invoke(first.pdispVal, ids::kDefinitionDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_TRUE(button->IsDeleted());
  EXPECT_EQ(corvael_.App().Definitions().FindButton(L"ZELDOne"), nullptr);
  Variant name;
  EXPECT_EQ(GetProperty(first.pdispVal, ids::kDefinitionInternalName, &name), E_FAIL);
  EXPECT_EQ(AddButton(L"ZELDOne", &second), S_OK);
}

TEST_F(CommandObjectsTest, AnObjectThatIsNoPictureIsRefused) {
  Ref<DispatchObject> notAPicture = Make<DispatchObject>();
  Variant made;
  EXPECT_EQ(AddButton(L"ZELDTwo", &made, Variant::Object(notAPicture.get())), E_INVALIDARG);
  EXPECT_TRUE(corvael_.App().Definitions().Buttons().empty());
}

TEST_F(CommandObjectsTest, AClickFiresTheExecuteEventOnEachSink) {
  ButtonDefinition* button = corvael_.App().Definitions().AddLeftover(L"ZELDThree", L"Three");
  int clicks = 0;
  Ref<DispatchObject> sink = Make<DispatchObject>();
  sink->DefineMethod(ids::kOnButtonExecute, {Param{VT_DISPATCH}}, [&clicks](const Arguments& arguments, Variant&) {
    clicks += arguments.Object(0) != nullptr ? 1 : 0;
    return S_FALSE;
  });
  EXPECT_TRUE(button->Click().empty());
  DWORD cookie = 0;
  ASSERT_EQ(button->Point(ids::kButtonDefinitionEventsInterface)->Advise(sink.get(), &cookie), S_OK);
  EXPECT_EQ(button->Click(), std::vector<HRESULT>{S_FALSE});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button->SinkCount(), 1u);
}

TEST_F(CommandObjectsTest, BarControlsAreFoundByTheirDefinitionsNameAndKeepTheirOrder) {
  ButtonDefinition* one = corvael_.App().Definitions().AddLeftover(L"ZELDOne", L"One");
  ButtonDefinition* two = corvael_.App().Definitions().AddLeftover(L"ZELDTwo", L"Two");
  CommandBar* bar = corvael_.App().Bars().AddBar(L"Bar", L"ZELDBar", 0xA901);
  Variant controls;
  ASSERT_EQ(GetProperty(bar, ids::kCommandBarControls, &controls), S_OK);
  Variant first;
  ASSERT_EQ(Invoke(controls.pdispVal, ids::kAddButtonControl, DISPATCH_METHOD, {Variant::Object(one), Variant::Int(0)},
                   &first),
            S_OK);
  bar->Controls().AddButton(two);
  EXPECT_EQ(PutProperty(first.pdispVal, ids::kControlBeginsGroup, Variant::Bool(true)), S_OK);
  EXPECT_TRUE(bar->Controls().FindControl(L"ZELDOne")->BeginsGroup());
  Variant found;
  EXPECT_EQ(Invoke(controls.pdispVal, ids::kItem, DISPATCH_PROPERTYGET, {Variant::String(L"ZELDTwo")}, &found), S_OK);
  EXPECT_EQ(found.pdispVal, static_cast<IDispatch*>(bar->Controls().FindControl(L"ZELDTwo")));

  EXPECT_EQ(Invoke(first.pdispVal, ids::kControlDelete, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(bar->Controls().Names(), std::vector<std::wstring>{L"ZELDTwo"});
  Variant again;
  EXPECT_EQ(
      Invoke(corvael_.App().Bars().FindBar(L"ZELDBar"), ids::kCommandBarInternalName, DISPATCH_PROPERTYGET, {}, &again),
      S_OK);
  EXPECT_EQ(again.Text(), L"ZELDBar");
}

TEST_F(CommandObjectsTest, ASplitButtonHoldsTheCollectionsDefinitionsInOrder) {
  ButtonDefinition* one = corvael_.App().Definitions().AddLeftover(L"ZELDOne", L"One");
  ButtonDefinition* two = corvael_.App().Definitions().AddLeftover(L"ZELDTwo", L"Two");
  Variant factory;
  ASSERT_EQ(GetProperty(&corvael_.App(), ids::kTransientObjects, &factory), S_OK);
  Variant collection;
  ASSERT_EQ(Invoke(factory.pdispVal, ids::kCreateObjectCollection, DISPATCH_METHOD, {Variant()}, &collection), S_OK);
  for (ButtonDefinition* definition : {two, one}) {
    EXPECT_EQ(Invoke(collection.pdispVal, ids::kObjectCollectionAdd, DISPATCH_METHOD, {Variant::Object(definition)}),
              S_OK);
  }
  RibbonPanel* panel = corvael_.App().FindRibbon(L"Part")->Tab(L"id_TabTools")->Panels().AddPanel(L"P", L"ZELDPanel");
  Variant controls;
  ASSERT_EQ(GetProperty(panel, ids::kPanelCommandControls, &controls), S_OK);
  EXPECT_EQ(Invoke(controls.pdispVal, ids::kAddSplitButton, DISPATCH_METHOD,
                   {collection, Variant::Bool(true), Variant::Bool(true), Variant::String(L""), Variant::Bool(false)}),
            S_OK);
  EXPECT_EQ(Invoke(controls.pdispVal, ids::kAddCommandButton, DISPATCH_METHOD,
                   {Variant::Object(one), Variant::Bool(false), Variant::Bool(true), Variant::String(L""),
                    Variant::Bool(false)}),
            S_OK);
  const std::vector<CommandControl*> placed = panel->Controls().Controls();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_TRUE(placed[0]->IsSplit());
  EXPECT_TRUE(placed[0]->IsLarge());
  EXPECT_EQ(placed[0]->Names(), (std::vector<std::wstring>{L"ZELDTwo", L"ZELDOne"}));
  EXPECT_FALSE(placed[1]->IsSplit());
  EXPECT_FALSE(placed[1]->IsLarge());
}

}  // namespace
}  // namespace sim::host
