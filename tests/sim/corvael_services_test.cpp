// The simulated Corvael's documents with their references and levels of
// detail, its status-bar history, ribbons and interactions, as an add-in
// reaches them late-bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/host/components.h"
#include "sim/host/control_definitions.h"
#include "sim/host/corvael.h"
#include "sim/host/document.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

class CorvaelServicesTest : public testing::Test {
 protected:
  IDispatch* ReadObject(IDispatch* from, DISPID id) {
    Variant value;
    EXPECT_EQ(S_OK, GetProperty(from, id, &value));
    EXPECT_EQ(VT_DISPATCH, value.Type());
    return value.vt == VT_DISPATCH ? value.pdispVal : nullptr;  // the host keeps it alive
  }
  // The items of a collection, read by index.
  std::vector<IDispatch*> Items(IDispatch* collection) {
    Variant count;
    EXPECT_EQ(S_OK, GetProperty(collection, ids::kCount, &count));
    std::vector<IDispatch*> items;
    for (LONG index = 1; index <= count.lVal; ++index) {
      Variant item;
      EXPECT_EQ(S_OK, Invoke(collection, ids::kItem, DISPATCH_PROPERTYGET, {Variant::Int(index)}, &item));
      items.push_back(item.pdispVal);
    }
    return items;
  }

  Corvael corvael_;
};

TEST_F(CorvaelServicesTest, AllReferencesListEachDocumentOnceAfterWhatItReferencesNewestLast) {
  Designer& user = corvael_.User();
  Document* top = user.NewDocument(DocumentType::kAssembly);
  Document* sub = user.NewDocument(DocumentType::kAssembly);
  Document* shared = user.NewDocument(DocumentType::kPart);
  Document* bolt = user.NewDocument(DocumentType::kPart);
  Document* added = user.NewDocument(DocumentType::kPart);
  IDispatch* all = ReadObject(top, ids::kAllReferencedDocuments);
  top->AddReference(shared);
  top->AddReference(sub);
  // Changes below the top show in its collections, which stay the same objects.
  sub->AddReference(shared);
  sub->AddReference(bolt);
  top->AddReference(added);

  EXPECT_EQ(ReadObject(top, ids::kAllReferencedDocuments), all);
  EXPECT_EQ(Items(ReadObject(top, ids::kReferencedDocuments)), (std::vector<IDispatch*>{shared, sub, added}));
  EXPECT_EQ(Items(all), (std::vector<IDispatch*>{shared, bolt, sub, added}));
  EXPECT_EQ(Items(ReadObject(sub, ids::kAllReferencedDocuments)), (std::vector<IDispatch*>{shared, bolt}));
}

TEST_F(CorvaelServicesTest, DocumentsOpenTakesALevelOfDetailAndCanHideTheDocument) {
  IDispatch* documents = ReadObject(&corvael_.App(), ids::kDocuments);
  Variant opened;
  ASSERT_EQ(S_OK, Invoke(documents, ids::kOpenDocument, DISPATCH_METHOD,
                         {Variant::String(L"C:\\Work\\Frame.qam<Light>"), Variant::Bool(false)}, &opened));
  auto* document = static_cast<Document*>(opened.pdispVal);
  EXPECT_EQ(document->FullFileName(), L"C:\\Work\\Frame.qam");
  EXPECT_EQ(document->FullDocumentName(), L"C:\\Work\\Frame.qam<Light>");
  EXPECT_EQ(document->Type(), DocumentType::kAssembly);
  EXPECT_FALSE(document->IsVisible());

  // Found by its full document name; the file without the level is another document.
  Variant found;
  EXPECT_EQ(S_OK, Invoke(documents, ids::kItemByName, DISPATCH_PROPERTYGET,
                         {Variant::String(L"c:\\work\\frame.qam<light>")}, &found));
  EXPECT_EQ(found.pdispVal, document);
  EXPECT_EQ(E_INVALIDARG,
            Invoke(documents, ids::kItemByName, DISPATCH_PROPERTYGET, {Variant::String(L"C:\\Work\\Frame.qam")}));
  Variant again;
  ASSERT_EQ(S_OK, Invoke(documents, ids::kOpenDocument, DISPATCH_METHOD,
                         {Variant::String(L"C:\\Work\\Frame.qam<Light>"), Variant::Bool(true)}, &again));
  EXPECT_EQ(again.pdispVal, document);
  EXPECT_EQ(E_INVALIDARG, Invoke(documents, ids::kOpenDocument, DISPATCH_METHOD,
                                 {Variant::String(L"C:\\Work\\Notes.txt"), Variant::Bool(true)}));
}

TEST_F(CorvaelServicesTest, StatusBarKeepsEveryTextUnderEitherId) {
  IDispatch* application = &corvael_.App();
  ASSERT_EQ(S_OK, PutProperty(application, ids::kStatusBarText, Variant::String(L"one")));
  ASSERT_EQ(S_OK, PutProperty(application, ids::kStatusBarTextAlias, Variant::String(L"two")));
  ASSERT_EQ(S_OK, PutProperty(application, ids::kStatusBarText, Variant::String(L"")));
  EXPECT_EQ(corvael_.App().StatusBarHistory(), (std::vector<std::wstring>{L"one", L"two", L""}));
}

TEST_F(CorvaelServicesTest, TheRibbonInUseFollowsTheActiveDocumentInTheRibbonInterface) {
  IDispatch* ribbons = ReadObject(ReadObject(&corvael_.App(), ids::kUserInterfaceManager), ids::kRibbons);
  const auto inUse = [&] {
    std::vector<std::wstring> names;
    for (IDispatch* ribbon : Items(ribbons)) {
      Variant flag;
      EXPECT_EQ(S_OK, GetProperty(ribbon, ids::kRibbonInUse, &flag));
      if (flag.boolVal == VARIANT_TRUE) names.push_back(static_cast<Ribbon*>(ribbon)->InternalName());
    }
    return names;
  };
  EXPECT_EQ(inUse(), std::vector<std::wstring>{L"ZeroDoc"});
  corvael_.User().NewDocument(DocumentType::kDrawing);
  EXPECT_EQ(inUse(), std::vector<std::wstring>{L"Drawing"});
  corvael_.App().SetRibbonInterface(false);
  EXPECT_TRUE(inUse().empty());

  // One active tab per ribbon.
  Ribbon* part = corvael_.App().FindRibbon(L"Part");
  ASSERT_EQ(S_OK, PutProperty(part->Tab(L"id_TabTools"), ids::kRibbonTabActive, Variant::Bool(true)));
  EXPECT_TRUE(part->Tab(L"id_TabTools")->IsActive());
  EXPECT_FALSE(part->Tab(L"id_GetStarted")->IsActive());
  EXPECT_TRUE(corvael_.App().FindRibbon(L"Drawing")->Tab(L"id_GetStarted")->IsActive());
}

TEST_F(CorvaelServicesTest, DesignerActionsWaitForTheMainWindowsLoopAndActOnTheRunningInteraction) {
  Variant made;
  ASSERT_EQ(S_OK, Invoke(&corvael_.App().CommandManager(), ids::kCreateInteraction, DISPATCH_METHOD, {}, &made));
  Interaction& interaction = corvael_.App().MadeInteractions().At(0);
  EXPECT_EQ(made.pdispVal, static_cast<IDispatch*>(&interaction));
  EXPECT_EQ(ReadObject(&interaction, ids::kInteractionSelectEvents), static_cast<IDispatch*>(&interaction.Select()));
  Document* part = corvael_.User().NewDocument(DocumentType::kPart);

  const auto dispatchAll = [&] {
    MSG message;
    while (PeekMessageW(&message, corvael_.App().MainWindow(), 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  };
  corvael_.User().Pick({part});  // no interaction runs yet: nothing is picked
  dispatchAll();
  EXPECT_EQ(interaction.Select().Selected().Count(), 0u);

  ASSERT_EQ(S_OK, Invoke(&interaction, ids::kInteractionStart, DISPATCH_METHOD, {}));
  corvael_.User().Pick({part});
  EXPECT_EQ(corvael_.App().PendingDesignerActions(), 1u);
  EXPECT_EQ(interaction.Select().Selected().Count(), 0u);
  dispatchAll();
  EXPECT_EQ(corvael_.App().PendingDesignerActions(), 0u);
  ASSERT_EQ(interaction.Select().Selected().Count(), 1u);
  EXPECT_EQ(interaction.Select().Selected().At(0), static_cast<IDispatch*>(part));
  EXPECT_EQ(ReadObject(&interaction.Select(), ids::kSelectedEntities),
            static_cast<IDispatch*>(&interaction.Select().Selected()));
  ASSERT_EQ(S_OK, Invoke(&interaction, ids::kInteractionStop, DISPATCH_METHOD, {}));
  EXPECT_FALSE(interaction.IsRunning());
}

// What a save reads of a part: the files it refers to, each with its full
// file name, and its mass properties, which the host's own update command
// computes afresh once the add-in has cleared the cache flag.
TEST_F(CorvaelServicesTest, APartsReferencedFilesAndMassPropertiesAreReadLateBound) {
  Document* part = corvael_.User().NewDocument(DocumentType::kPart);
  part->AddReferencedFile(L"C:\\Work\\Mesh.fsat");
  const std::vector<IDispatch*> files = Items(ReadObject(part, ids::kReferencedFiles));
  ASSERT_EQ(files.size(), 1u);
  Variant name;
  EXPECT_EQ(S_OK, GetProperty(files[0], ids::kReferencedFileFullFileName, &name));
  EXPECT_EQ(name.Text(), L"C:\\Work\\Mesh.fsat");

  IDispatch* mass = ReadObject(ReadObject(part, ids::kPartComponentDefinition), ids::kPartMassProperties);
  EXPECT_EQ(mass, &part->Definition()->Mass());
  EXPECT_EQ(S_OK, PutProperty(mass, ids::kMassPropertiesCacheResults, Variant::Bool(false)));
  EXPECT_FALSE(part->Definition()->Mass().CachesResults());
  Variant value;
  EXPECT_EQ(S_OK, GetProperty(mass, ids::kMassPropertiesMass, &value));
  EXPECT_EQ(value.Type(), VT_R8);
  EXPECT_EQ(part->Definition()->Mass().MassReads(), 1);

  IDispatch* definitions = ReadObject(ReadObject(&corvael_.App(), ids::kCommandManager), ids::kControlDefinitions);
  Variant update;
  EXPECT_EQ(S_OK, Invoke(definitions, ids::kItem, DISPATCH_PROPERTYGET,
                         {Variant::String(L"AppUpdateMassPropertiesCmd")}, &update));
  ASSERT_EQ(update.Type(), VT_DISPATCH);
  EXPECT_EQ(S_OK, Invoke(update.pdispVal, ids::kDefinitionExecute2, DISPATCH_METHOD, {Variant::Bool(true)}));
  EXPECT_EQ(corvael_.App().Definitions().FindButton(L"AppUpdateMassPropertiesCmd")->Runs(), 1);
}

// A host command that the designer runs: its name in the journal around the
// work it does, whether or not an add-in listens.
TEST_F(CorvaelServicesTest, ACommandRunsItsWorkBetweenItsBeforeAndAfterEvents) {
  const std::size_t first = corvael_.App().Journal().Size();
  bool ran = false;
  corvael_.User().RunCommand(L"PartMakePartCmd", [&] {
    ran = true;
    EXPECT_EQ(corvael_.App().Journal().Size(), first + 1);
  });
  EXPECT_TRUE(ran);
  const std::vector<std::wstring> lines = corvael_.App().Journal().Lines();
  ASSERT_EQ(lines.size(), first + 2);
  EXPECT_EQ(lines[first], L"OnBeforeCommand(PartMakePartCmd) -> no sink");
  EXPECT_EQ(lines[first + 1], L"OnAfterCommand(PartMakePartCmd) -> no sink");
}

}  // namespace
}  // namespace sim::host
