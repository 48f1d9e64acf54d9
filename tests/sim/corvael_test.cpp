// The simulated Corvael as an add-in reaches it: through the site, the
// Application's properties and the documents, and as the designer changes it.
#include "sim/host/corvael.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

class CorvaelTest : public testing::Test {
 protected:
  // Reads an object property as the add-in does and keeps the reference.
  Ref<IDispatch> ReadObject(IDispatch* from, DISPID id) {
    Variant value;
    EXPECT_EQ(S_OK, GetProperty(from, id, &value));
    EXPECT_EQ(VT_DISPATCH, value.Type());
    return value.vt == VT_DISPATCH ? Ref<IDispatch>(value.pdispVal) : Ref<IDispatch>();
  }

  LONG ReadInt(IDispatch* from, DISPID id) {
    Variant value;
    EXPECT_EQ(S_OK, GetProperty(from, id, &value));
    EXPECT_EQ(VT_I4, value.Type());
    return value.lVal;
  }

  std::wstring ReadText(IDispatch* from, DISPID id) {
    Variant value;
    EXPECT_EQ(S_OK, GetProperty(from, id, &value));
    return value.Text();
  }

  Corvael corvael_;
};

TEST_F(CorvaelTest, SiteAnswersItsInterfaceAndLeadsToTheOneApplication) {
  Ref<IDispatch> site;
  ASSERT_EQ(S_OK, corvael_.Site()->QueryInterface(ids::kAddInSiteInterface, site.put_void()));
  EXPECT_EQ(corvael_.Site(), site.get());

  const ULONG before = corvael_.App().RefCountForTesting();
  Ref<IDispatch> first = ReadObject(site.get(), ids::kSiteApplication);
  Ref<IDispatch> second = ReadObject(site.get(), ids::kSiteApplication);
  EXPECT_EQ(static_cast<IDispatch*>(&corvael_.App()), first.get());
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(before + 2, corvael_.App().RefCountForTesting());

  Ref<IUnknown> typed;
  EXPECT_EQ(S_OK, first->QueryInterface(ids::kApplicationInterface, typed.put_void()));
}

TEST_F(CorvaelTest, MainWindowIsARealWindowThatFitsAVtI4) {
  IDispatch* application = &corvael_.App();
  const LONG handle = ReadInt(application, ids::kMainWindow);
  EXPECT_GT(handle, 0);
  const HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
  EXPECT_EQ(corvael_.App().MainWindow(), window);
  EXPECT_TRUE(IsWindow(window));
}

TEST_F(CorvaelTest, VersionIsFifteenUnlessSet) {
  Ref<IDispatch> version = ReadObject(&corvael_.App(), ids::kVersion);
  EXPECT_EQ(15, ReadInt(version.get(), ids::kMajorVersion));
  EXPECT_EQ(0, ReadInt(version.get(), ids::kMinorVersion));
  corvael_.App().SetVersion(10, 2);
  EXPECT_EQ(10, ReadInt(version.get(), ids::kMajorVersion));
  EXPECT_EQ(2, ReadInt(version.get(), ids::kMinorVersion));
}

TEST_F(CorvaelTest, StatusBarTextIsOnePropertyUnderBothIds) {
  IDispatch* application = &corvael_.App();
  ASSERT_EQ(S_OK, PutProperty(application, ids::kStatusBarTextAlias, Variant::String(L"Velstrom: saving")));
  EXPECT_EQ(L"Velstrom: saving", ReadText(application, ids::kStatusBarText));
  ASSERT_EQ(S_OK, PutProperty(application, ids::kStatusBarText, Variant::String(L"")));
  EXPECT_EQ(L"", corvael_.App().StatusBarText());
}

struct EventPath {
  const char* name;
  DISPID manager;  // 0: the source is a property of the Application itself
  DISPID source;
  IID eventInterface;
  HostEvents which;
};

class CorvaelEventSourceTest : public CorvaelTest, public testing::WithParamInterface<EventPath> {};

TEST_P(CorvaelEventSourceTest, SourceHasTheConnectionPointOfItsEvents) {
  const EventPath& path = GetParam();
  Ref<IDispatch> owner =
      path.manager == 0 ? Ref<IDispatch>(&corvael_.App()) : ReadObject(&corvael_.App(), path.manager);
  Ref<IDispatch> source = ReadObject(owner.get(), path.source);
  EXPECT_EQ(static_cast<IDispatch*>(&corvael_.App().Events(path.which)), source.get());

  Ref<IConnectionPointContainer> container;
  ASSERT_EQ(S_OK, source->QueryInterface(__uuidof(IConnectionPointContainer), container.put_void()));
  Ref<IConnectionPoint> point;
  EXPECT_EQ(S_OK, container->FindConnectionPoint(path.eventInterface, point.put()));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CorvaelEventSourceTest,
    testing::Values(
        EventPath{"Application", 0, ids::kApplicationEvents, ids::kApplicationEventsInterface,
                  HostEvents::kApplication},
        EventPath{"FileAccess", 0, ids::kFileAccessEvents, ids::kFileAccessEventsInterface, HostEvents::kFileAccess},
        EventPath{"FileUI", 0, ids::kFileUIEvents, ids::kFileUIEventsInterface, HostEvents::kFileUI},
        EventPath{"UserInput", ids::kCommandManager, ids::kUserInputEvents, ids::kUserInputEventsInterface,
                  HostEvents::kUserInput},
        EventPath{"Representation", 0, ids::kRepresentationEvents, ids::kRepresentationEventsInterface,
                  HostEvents::kRepresentation},
        EventPath{"UserInterface", ids::kUserInterfaceManager, ids::kUserInterfaceEvents,
                  ids::kUserInterfaceEventsInterface, HostEvents::kUserInterface},
        EventPath{"Assembly", 0, ids::kAssemblyEvents, ids::kAssemblyEventsInterface, HostEvents::kAssembly}),
    [](const testing::TestParamInfo<EventPath>& info) { return std::string(info.param.name); });

struct KindCase {
  DocumentType type;
  const wchar_t* path;
  const wchar_t* displayName;
  const IID* kindInterface;  // null: the kind has none
};

class CorvaelDocumentKindTest : public CorvaelTest, public testing::WithParamInterface<KindCase> {};

TEST_P(CorvaelDocumentKindTest, OpenedFileIsADocumentOfItsKind) {
  const KindCase& c = GetParam();
  Document* document = nullptr;
  ASSERT_EQ(S_OK, corvael_.User().OpenDocument(c.path, &document));
  EXPECT_EQ(static_cast<LONG>(c.type), ReadInt(document, ids::kDocumentType));
  EXPECT_EQ(c.path, ReadText(document, ids::kFullFileName));
  EXPECT_EQ(c.displayName, ReadText(document, ids::kDisplayName));

  Ref<IUnknown> typed;
  EXPECT_EQ(S_OK, document->QueryInterface(ids::kDocumentInterface, typed.put_void()));
  if (c.kindInterface != nullptr) {
    EXPECT_EQ(S_OK, document->QueryInterface(*c.kindInterface, typed.put_void()));
  }
  // A document answers no other kind's interface.
  const IID* kinds[] = {&ids::kPartDocumentInterface, &ids::kAssemblyDocumentInterface,
                        &ids::kDrawingDocumentInterface};
  for (const IID* other : kinds) {
    if (other != c.kindInterface) {
      EXPECT_EQ(E_NOINTERFACE, document->QueryInterface(*other, typed.put_void()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CorvaelDocumentKindTest,
    testing::Values(KindCase{DocumentType::kPart, L"C:\\Work\\Gear.qpt", L"Gear", &ids::kPartDocumentInterface},
                    KindCase{DocumentType::kAssembly, L"C:\\Work\\Drive.QAM", L"Drive",
                             &ids::kAssemblyDocumentInterface},
                    KindCase{DocumentType::kDrawing, L"C:\\Work\\Drive.qdw", L"Drive", &ids::kDrawingDocumentInterface},
                    KindCase{DocumentType::kDrawing, L"C:\\Work\\Old.dwg", L"Old", &ids::kDrawingDocumentInterface},
                    KindCase{DocumentType::kPresentation, L"C:\\Work\\Drive.qpn", L"Drive", nullptr}));

TEST_F(CorvaelTest, NewDocumentsAreNumberedPerKindUnsavedAndActive) {
  Document* part = corvael_.User().NewDocument(DocumentType::kPart);
  Document* assembly = corvael_.User().NewDocument(DocumentType::kAssembly);
  Document* secondPart = corvael_.User().NewDocument(DocumentType::kPart);
  EXPECT_EQ(L"Part1", part->DisplayName());
  EXPECT_EQ(L"Assembly1", assembly->DisplayName());
  EXPECT_EQ(L"Part2", secondPart->DisplayName());
  EXPECT_EQ(L"", ReadText(secondPart, ids::kFullFileName));
  EXPECT_EQ(static_cast<IDispatch*>(secondPart), ReadObject(&corvael_.App(), ids::kActiveDocument).get());
  Ref<IDispatch> documents = ReadObject(&corvael_.App(), ids::kDocuments);
  EXPECT_EQ(3, ReadInt(documents.get(), ids::kCount));
}

TEST_F(CorvaelTest, ActiveDocumentIsNullWithoutDocuments) {
  Variant active;
  ASSERT_EQ(S_OK, GetProperty(&corvael_.App(), ids::kActiveDocument, &active));
  EXPECT_EQ(VT_DISPATCH, active.Type());
  EXPECT_EQ(nullptr, active.pdispVal);
}

TEST_F(CorvaelTest, OpeningAnOpenFileActivatesIt) {
  Designer& designer = corvael_.User();
  Document* gear = nullptr;
  Document* again = nullptr;
  ASSERT_EQ(S_OK, designer.OpenDocument(L"C:\\Work\\Gear.qpt", &gear));
  designer.NewDocument(DocumentType::kDrawing);
  ASSERT_EQ(S_OK, designer.OpenDocument(L"c:\\work\\GEAR.qpt", &again));
  EXPECT_EQ(gear, again);
  EXPECT_EQ(gear, corvael_.App().ActiveDocument());
  EXPECT_EQ(2u, corvael_.App().Documents().Count());
  EXPECT_EQ(E_INVALIDARG, designer.OpenDocument(L"C:\\Work\\notes.txt", &again));
  EXPECT_EQ(nullptr, again);
}

TEST_F(CorvaelTest, DocumentIsFoundByTheFullFileNameItWasGiven) {
  Document* part = corvael_.User().NewDocument(DocumentType::kPart);
  ASSERT_EQ(S_OK, PutProperty(part, ids::kFullFileName, Variant::String(L"C:\\Work\\Bolt.qpt")));
  Ref<IDispatch> documents = ReadObject(&corvael_.App(), ids::kDocuments);
  Variant found;
  ASSERT_EQ(S_OK, Invoke(documents.get(), ids::kItemByName, DISPATCH_METHOD, {Variant::String(L"C:\\Work\\Bolt.qpt")},
                         &found));
  EXPECT_EQ(static_cast<IDispatch*>(part), found.pdispVal);
}

// Documents are found by name through an index: it follows every change of
// the name and forgets a closed document, so that neither an old name nor a
// closed document is found.
TEST_F(CorvaelTest, TheDocumentsAreFoundByTheNameTheyHaveNow) {
  Designer& designer = corvael_.User();
  Collection& documents = corvael_.App().Documents();
  Document* gear = nullptr;
  Document* cover = nullptr;
  ASSERT_EQ(S_OK, designer.OpenDocument(L"C:\\Work\\Gear.qpt", &gear));
  ASSERT_EQ(S_OK, designer.OpenDocument(L"C:\\Work\\Cover.qpt<Simple>", &cover));
  EXPECT_EQ(cover, documents.Find(L"c:\\work\\cover.QPT<simple>"));
  EXPECT_EQ(nullptr, documents.Find(L"C:\\Work\\Cover.qpt"));

  // A copy leaves the document under its name; a save as renames it.
  ASSERT_EQ(S_OK, designer.SaveCopyAs(gear, L"C:\\Work\\GearCopy.qpt"));
  EXPECT_EQ(gear, documents.Find(L"C:\\Work\\Gear.qpt"));
  EXPECT_EQ(nullptr, documents.Find(L"C:\\Work\\GearCopy.qpt"));
  ASSERT_EQ(S_OK, designer.SaveDocumentAs(gear, L"C:\\Work\\Wheel.qpt"));
  EXPECT_EQ(gear, documents.Find(L"C:\\Work\\Wheel.qpt"));
  EXPECT_EQ(nullptr, documents.Find(L"C:\\Work\\Gear.qpt"));

  // An add-in that writes the full file name, and another level of detail.
  ASSERT_EQ(S_OK, PutProperty(gear, ids::kFullFileName, Variant::String(L"C:\\Work\\Hub.qpt")));
  EXPECT_EQ(gear, documents.Find(L"C:\\Work\\Hub.qpt"));
  EXPECT_EQ(nullptr, documents.Find(L"C:\\Work\\Wheel.qpt"));
  cover->SetLevelOfDetail(L"");
  EXPECT_EQ(cover, documents.Find(L"C:\\Work\\Cover.qpt"));
  EXPECT_EQ(nullptr, documents.Find(L"C:\\Work\\Cover.qpt<Simple>"));

  // Closed and released: not found, and opening the file makes a new one.
  Ref<IDispatch> held(gear);
  ASSERT_EQ(S_OK, designer.CloseDocument(gear));
  EXPECT_EQ(nullptr, documents.Find(L"C:\\Work\\Hub.qpt"));
  ASSERT_EQ(S_OK, designer.ReleaseDocument(gear));
  Document* reopened = nullptr;
  ASSERT_EQ(S_OK, designer.OpenDocument(L"C:\\Work\\Hub.qpt", &reopened));
  EXPECT_NE(gear, reopened);
  EXPECT_EQ(reopened, documents.Find(L"C:\\Work\\Hub.qpt"));
  EXPECT_EQ(2u, documents.Count());
}

TEST_F(CorvaelTest, ClosingLeavesAnObjectThatFailsAndActivatesTheNewestOther) {
  Designer& designer = corvael_.User();
  Document* first = designer.NewDocument(DocumentType::kPart);
  Document* second = designer.NewDocument(DocumentType::kAssembly);
  Document* third = designer.NewDocument(DocumentType::kDrawing);
  ASSERT_EQ(S_OK, designer.ActivateDocument(first));
  EXPECT_EQ(first, corvael_.App().ActiveDocument());

  Ref<IDispatch> held(first);  // as an add-in's document map holds it
  ASSERT_EQ(S_OK, designer.CloseDocument(first));
  EXPECT_EQ(third, corvael_.App().ActiveDocument());
  EXPECT_EQ(2u, corvael_.App().Documents().Count());
  Variant type;
  EXPECT_EQ(E_FAIL, GetProperty(held.get(), ids::kDocumentType, &type));
  EXPECT_EQ(E_INVALIDARG, designer.CloseDocument(first));
  EXPECT_EQ(E_INVALIDARG, designer.ActivateDocument(first));

  ASSERT_EQ(S_OK, designer.CloseDocument(second));
  EXPECT_EQ(third, corvael_.App().ActiveDocument());
  ASSERT_EQ(S_OK, designer.CloseDocument(third));
  EXPECT_EQ(nullptr, corvael_.App().ActiveDocument());
}

}  // namespace
}  // namespace sim::host
