// The keys a drawing's title blocks carry, read through the host's
// early-bound interfaces: the walk over sheets, items and entries, the
// value read only as what its types say it is, and the interfaces' slots
// where the host has its members.
#include <cstring>
#include <vector>

#include "lifecycle/base/TitleBlockReader.h"
#include "registration_support.h"
#include "sim/host/structure_members.h"

namespace {

using namespace registrationtest;
using sim::host::SheetItem;
using sim::host::Variant;

// --- Slots -----------------------------------------------------------------

// The function-table slot of a virtual member, as GCC's C++ ABI (both
// builds) encodes it in a pointer to member: one more than the byte offset.
template <class Member>
std::ptrdiff_t SlotOf(Member member) {
  struct Encoded {
    std::ptrdiff_t pointer;
    std::ptrdiff_t adjustment;
  } encoded{};
  static_assert(sizeof(Member) == sizeof(Encoded));
  std::memcpy(&encoded, &member, sizeof encoded);
  return (encoded.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(HostDrawingSourceSlots, EveryMemberStandsInTheHostsSlot) {
  struct Case {
    const char* member;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  };
  const Case cases[] = {
      {"source: external files", SlotOf(&IHostDrawingSource::get_ExternalFiles), 9},
      {"source: sheets", SlotOf(&IHostDrawingSource::get_Sheets), 29},
      {"external files: item", SlotOf(&IHostExternalFiles::get_Item), 22},
      {"external files: count", SlotOf(&IHostExternalFiles::get_Count), 23},
      {"external file: linked", SlotOf(&IHostExternalFile::get_IsLinked), 74},
      {"external file: path", SlotOf(&IHostExternalFile::get_FullPath), 86},
      {"sheets: item", SlotOf(&IHostDrawingSheets::get_Item), 22},
      {"sheets: count", SlotOf(&IHostDrawingSheets::get_Count), 23},
      {"sheet: items", SlotOf(&IHostDrawingSheet::get_Items), 73},
      {"items: item", SlotOf(&IHostSheetItems::get_Item), 22},
      {"items: count", SlotOf(&IHostSheetItems::get_Count), 24},
      {"item: type", SlotOf(&IHostSheetItem::get_ItemType), 54},
      {"title block: entries", SlotOf(&IHostTitleBlock::get_Entries), 16},
      {"entries: item", SlotOf(&IHostTitleBlockEntries::get_Item), 30},
      {"entries: count", SlotOf(&IHostTitleBlockEntries::get_Count), 32},
      {"entry: name", SlotOf(&IHostTitleBlockEntry::get_Name), 22},
      {"entry: values", SlotOf(&IHostTitleBlockEntry::GetValues), 24},
  };
  for (const Case& c : cases) EXPECT_EQ(c.slot, c.expected) << c.member;
}

// --- The reader ---------------------------------------------------------------

class TitleBlockReaderTest : public RegistrationTest {
 protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    drawing_ = New(DocumentType::kDrawing);
  }
  sim::host::DrawingSource& Source() { return sim::host::DrawingSourceOf(*drawing_); }
  std::vector<std::wstring> Read(HRESULT expected = S_OK) {
    CStringList values;
    values.AddTail(L"kept");
    EXPECT_EQ(CTitleBlockReader().ReadTitleEntries(drawing_, values), expected);
    std::vector<std::wstring> read;
    for (POSITION position = values.GetHeadPosition(); position != nullptr;)
      read.emplace_back(static_cast<const wchar_t*>(values.GetNext(position)));
    return read;
  }
  Document* drawing_ = nullptr;
};

TEST_F(TitleBlockReaderTest, EveryTitleBlocksKeyIsAppendedInTheOrderMet) {
  sim::host::DrawingSheet* first = Source().AddSheet();
  first->AddItem(3);
  first->AddTitleBlock(L"501");
  // A title block that the host does not offer as one is passed over.
  first->AddItem(7, false)->AddEntry(L"ZELD_TITLE", SheetItem::TitleValue(1, L"509"));
  sim::host::DrawingSheet* second = Source().AddSheet();
  second->AddTitleBlock(L"");
  // The last usable entry of an item is its value; other names are not read.
  SheetItem* twice = second->AddItem(7);
  twice->AddEntry(L"ZELD_TITLE", SheetItem::TitleValue(1, L"502"));
  twice->AddEntry(L"Zeld_Title", SheetItem::TitleValue(1, L"508"));
  twice->AddEntry(L"ZELD_TITLE", SheetItem::TitleValue(1, L"503"));
  EXPECT_EQ(Read(), (std::vector<std::wstring>{L"kept", L"501", L"", L"503"}));
}

TEST_F(TitleBlockReaderTest, ADrawingWithoutTitleBlocksAddsNothing) {
  Source().AddSheet()->AddItem(3);
  EXPECT_EQ(Read(), std::vector<std::wstring>{L"kept"});
}

TEST_F(TitleBlockReaderTest, CollectionsThatCountFromOneYieldAllButTheirLastItem) {
  Source().SetFirstIndex(1);
  const auto titleBlock = [](sim::host::DrawingSheet* sheet, const wchar_t* key) {
    SheetItem* item = sheet->AddItem(7);
    item->AddEntry(L"ZELD_TITLE", SheetItem::TitleValue(1, key));
    item->AddEntry(L"Sheet", SheetItem::TitleValue(1, L"-"));
  };
  sim::host::DrawingSheet* first = Source().AddSheet();
  sim::host::DrawingSheet* second = Source().AddSheet();
  titleBlock(first, L"501");
  titleBlock(first, L"502");
  titleBlock(second, L"503");
  // Index 0 is refused and index 1 is a collection's first item: the first
  // sheet, its first title block, that block's first entry. The last of
  // each collection is never asked for.
  EXPECT_EQ(Read(), (std::vector<std::wstring>{L"kept", L"501"}));
}

TEST_F(TitleBlockReaderTest, NoDrawingOrNoSourceFailsAndTheSourcesFailureIsTheAnswer) {
  CStringList values;
  EXPECT_EQ(CTitleBlockReader().ReadTitleEntries(nullptr, values), E_FAIL);
  drawing_->FailNextCalls(sim::host::ids::kDrawingSource, 1, E_ACCESSDENIED);
  EXPECT_EQ(CTitleBlockReader().ReadTitleEntries(drawing_, values), E_FAIL);
  EXPECT_EQ(CTitleBlockReader().ReadTitleEntries(New(DocumentType::kPart), values), E_FAIL);
  Source().FailSheets(E_OUTOFMEMORY);
  EXPECT_EQ(CTitleBlockReader().ReadTitleEntries(drawing_, values), E_OUTOFMEMORY);
  EXPECT_EQ(values.GetCount(), 0);
}

// The host's value is read only as what its types say it is: a one-
// dimensional array of VARIANTs, a flag that reads as the 16-bit 1, a text.
// Anything else is left out and the drawing's other keys still count.
TEST_F(TitleBlockReaderTest, AValueIsTakenOnlyWhenItsTypesAreAFlagAndAText) {
  const auto array = [](VARTYPE type, std::vector<Variant> elements) {
    SAFEARRAY* made = SafeArrayCreateVector(type, 0, static_cast<ULONG>(elements.size()));
    for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i) {
      if (type == VT_VARIANT) {
        SafeArrayPutElement(made, &i, &elements[static_cast<std::size_t>(i)]);
      } else {
        SafeArrayPutElement(made, &i, elements[static_cast<std::size_t>(i)].bstrVal);
      }
    }
    Variant value;
    value.vt = VT_ARRAY | type;
    value.parray = made;
    return value;
  };
  const auto flag = [](VARTYPE type, LONG value) {
    Variant v = Variant::Int(value);
    VariantChangeType(&v, &v, 0, type);
    return v;
  };
  SAFEARRAYBOUND square[2] = {{2, 0}, {0, 0}};
  Variant twoDimensions;
  twoDimensions.vt = VT_ARRAY | VT_VARIANT;
  twoDimensions.parray = SafeArrayCreate(VT_VARIANT, 2, square);
  Variant held = SheetItem::TitleValue(1, L"507");
  Variant byReference;
  byReference.vt = VT_BYREF | VT_ARRAY | VT_VARIANT;
  byReference.pparray = &held.parray;

  struct Case {
    const char* name;
    Variant value;
    const wchar_t* expected;  // null: left out
  };
  const Case cases[] = {
      {"the host's form", SheetItem::TitleValue(1, L"501"), L"501"},
      {"a 32-bit flag", array(VT_VARIANT, {flag(VT_I4, 1), Variant::String(L"502")}), L"502"},
      {"by reference", byReference, L"507"},
      {"flag 0", SheetItem::TitleValue(0, L"503"), nullptr},
      {"three elements", array(VT_VARIANT, {flag(VT_I2, 1), Variant::String(L"504"), Variant::String(L"x")}), nullptr},
      {"a number for the text", array(VT_VARIANT, {flag(VT_I2, 1), Variant::Int(505)}), nullptr},
      {"an array of texts", array(VT_BSTR, {Variant::String(L"1"), Variant::String(L"506")}), nullptr},
      {"two dimensions", twoDimensions, nullptr},
      {"a text", Variant::String(L"508"), nullptr},
      {"nothing", Variant(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document* drawing = New(DocumentType::kDrawing);
    sim::host::DrawingSheet* sheet = sim::host::DrawingSourceOf(*drawing).AddSheet();
    sheet->AddItem(7)->AddEntry(L"ZELD_TITLE", c.value);
    sheet->AddTitleBlock(L"600");
    CStringList values;
    EXPECT_EQ(CTitleBlockReader().ReadTitleEntries(drawing, values), S_OK);
    std::vector<std::wstring> read;
    for (POSITION position = values.GetHeadPosition(); position != nullptr;)
      read.emplace_back(static_cast<const wchar_t*>(values.GetNext(position)));
    std::vector<std::wstring> expected{L"600"};
    if (c.expected != nullptr) expected.insert(expected.begin(), c.expected);
    EXPECT_EQ(read, expected);
  }
}

}  // namespace
