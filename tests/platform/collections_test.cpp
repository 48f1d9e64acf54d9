// MFC iteration semantics: GetNext answers the element and moves on, a null
// POSITION is the end, and a list's positions survive edits elsewhere.
#include <afxcoll.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::wstring Forward(const CStringList& list) {
  std::wstring text;
  for (POSITION position = list.GetHeadPosition(); position != nullptr;) text += list.GetNext(position) + L" ";
  return text;
}

std::wstring Backward(const CStringList& list) {
  std::wstring text;
  for (POSITION position = list.GetTailPosition(); position != nullptr;) text += list.GetPrev(position) + L" ";
  return text;
}

TEST(CListTest, PositionsStayValidAcrossInsertionsAndRemovals) {
  CStringList list;
  const POSITION b = list.AddTail(L"b");
  const POSITION a = list.AddHead(L"a");
  const POSITION d = list.AddTail(L"d");
  const POSITION c = list.InsertBefore(d, L"c");
  list.InsertAfter(d, L"e");
  list.InsertBefore(nullptr, L"^");
  list.InsertAfter(nullptr, L"$");
  list.RemoveAt(b);

  EXPECT_EQ(Forward(list), L"^ a c d e $ ");
  EXPECT_EQ(Backward(list), L"$ e d c a ^ ");
  EXPECT_EQ(list.GetCount(), 6);
  EXPECT_EQ(list.GetAt(a), L"a");
  EXPECT_EQ(list.GetAt(c), L"c");
  list.SetAt(c, L"C");
  EXPECT_EQ(list.GetAt(list.FindIndex(2)), L"C");
}

TEST(CListTest, GetNextAnswersTheElementAndAdvancesToNullAtTheEnd) {
  CStringList list;
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.GetTailPosition(), nullptr);

  const POSITION first = list.AddTail(L"first");
  const POSITION second = list.AddTail(L"second");
  POSITION position = first;
  EXPECT_EQ(list.GetNext(position), L"first");
  EXPECT_EQ(position, second);
  list.GetNext(position) = L"changed";
  EXPECT_EQ(position, nullptr);
  EXPECT_EQ(list.GetTail(), L"changed");
  position = first;
  list.GetPrev(position);
  EXPECT_EQ(position, nullptr);
}

TEST(CListTest, RemovingTheCurrentElementWhileIterating) {
  CList<int> list;
  for (int i = 0; i < 6; ++i) list.AddTail(i);
  for (POSITION position = list.GetHeadPosition(); position != nullptr;) {
    const POSITION current = position;
    if (list.GetNext(position) % 2 == 0) list.RemoveAt(current);
  }
  std::vector<int> left;
  while (!list.IsEmpty()) left.push_back(list.RemoveHead());
  EXPECT_EQ(left, (std::vector<int>{1, 3, 5}));
}

TEST(CListTest, FindAndFindIndex) {
  CStringList list;
  const POSITION a = list.AddTail(L"a");
  const POSITION b = list.AddTail(L"b");
  const POSITION second_a = list.AddTail(L"a");
  EXPECT_EQ(list.Find(L"a"), a);
  EXPECT_EQ(list.Find(L"a", a), second_a);
  EXPECT_EQ(list.Find(L"a", second_a), nullptr);
  EXPECT_EQ(list.Find(L"z"), nullptr);
  EXPECT_EQ(list.FindIndex(1), b);
  EXPECT_EQ(list.FindIndex(3), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST(CListTest, HeadAndTailRemovalAndMisuse) {
  CStringList list;
  EXPECT_THROW(list.GetHead(), std::out_of_range);
  EXPECT_THROW(list.RemoveTail(), std::out_of_range);
  EXPECT_THROW(list.GetAt(nullptr), std::invalid_argument);

  list.AddTail(L"1");
  list.AddTail(L"2");
  list.AddTail(L"3");
  EXPECT_EQ(list.GetHead(), L"1");
  EXPECT_EQ(list.RemoveHead(), L"1");
  EXPECT_EQ(list.RemoveTail(), L"3");
  EXPECT_EQ(list.GetHeadPosition(), list.GetTailPosition());
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  list.AddHead(L"again");
  EXPECT_EQ(Forward(list), L"again ");
}

TEST(CArrayTest, IndexedEditsAndGrowth) {
  CStringArray array;
  EXPECT_EQ(array.GetUpperBound(), -1);
  EXPECT_EQ(array.Add(L"a"), 0);
  EXPECT_EQ(array.Add(L"c"), 1);
  array.InsertAt(1, L"b");
  array.InsertAt(5, L"f");  // past the end: grows with empty strings
  ASSERT_EQ(array.GetSize(), 6);
  EXPECT_EQ(array[1], L"b");
  EXPECT_EQ(array.GetAt(3), L"");
  EXPECT_EQ(array.GetAt(array.GetUpperBound()), L"f");

  array.RemoveAt(0, 2);
  EXPECT_EQ(array.GetCount(), 4);
  EXPECT_EQ(array[0], L"c");
  array.SetAt(1, L"d");
  array[2] = L"e";
  array.SetSize(3);
  EXPECT_EQ(array.GetAt(2), L"e");
  EXPECT_THROW(array.GetAt(3), std::out_of_range);
  EXPECT_THROW(array.SetAt(-1, L"x"), std::out_of_range);
  EXPECT_THROW(array.RemoveAt(2, 2), std::out_of_range);
  array.RemoveAll();
  EXPECT_TRUE(array.IsEmpty());

  CArray<int> numbers;
  numbers.SetSize(3);
  EXPECT_EQ(numbers[0] + numbers[1] + numbers[2], 0) << "new elements are zero";
}

TEST(CArrayTest, AddingAnElementOfTheSameArrayWhileItGrows) {
  CStringArray array;
  array.Add(L"a text long enough to live outside the string object");
  for (int i = 0; i < 40; ++i) array.Add(array[0]);
  array.InsertAt(0, array[array.GetUpperBound()], 3);
  for (INT_PTR i = 0; i < array.GetSize(); ++i) EXPECT_EQ(array[i], array[0]);
}

std::vector<std::pair<std::wstring, std::wstring>> Entries(const CMapStringToString& map) {
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  CString key;
  CString value;
  for (POSITION position = map.GetStartPosition(); position != nullptr;) {
    map.GetNextAssoc(position, key, value);
    entries.emplace_back(key, value);
  }
  return entries;
}

TEST(CMapTest, LookupSetAtAndRemoveKey) {
  CMapStringToString map;
  map.SetAt(L"b", L"2");
  map[L"a"] = L"1";
  map.SetAt(L"b", L"two");
  CString value;
  EXPECT_TRUE(map.Lookup(L"b", value));
  EXPECT_EQ(value, L"two");
  EXPECT_FALSE(map.Lookup(L"B", value)) << "keys are compared exactly";
  EXPECT_EQ(map[L"new"], L"") << "operator[] adds an empty value";
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_TRUE(map.RemoveKey(L"new"));
  EXPECT_FALSE(map.RemoveKey(L"new"));
  EXPECT_EQ(Entries(map), (std::vector<std::pair<std::wstring, std::wstring>>{{L"a", L"1"}, {L"b", L"two"}}));
  map.RemoveAll();
  EXPECT_EQ(map.GetStartPosition(), nullptr);

  CMapStringToPtr pointers;
  int target = 0;
  pointers.SetAt(L"target", &target);
  void* found = nullptr;
  EXPECT_TRUE(pointers.Lookup(L"target", found));
  EXPECT_EQ(found, &target);
}

TEST(CMapTest, IterationVisitsEachEntryOnceAndSurvivesRemovingTheCurrentOne) {
  CMap<int, int, CString, LPCWSTR> map;
  for (int key : {30, 10, 20, 40}) map.SetAt(key, CString(L'x', key / 10));
  std::vector<int> visited;
  int key = 0;
  CString value;
  for (POSITION position = map.GetStartPosition(); position != nullptr;) {
    map.GetNextAssoc(position, key, value);
    EXPECT_EQ(value.GetLength(), key / 10);
    visited.push_back(key);
    if (key == 20) map.RemoveKey(key);
  }
  EXPECT_EQ(visited, (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_FALSE(map.Lookup(20, value));
}

}  // namespace
