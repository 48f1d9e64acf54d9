// The MFC subset's template collections: CList, CArray and CMap, with MFC's
// names, signatures and iteration through POSITION values (GetNext answers
// the element and moves on; a null POSITION is the end).
//
// Deviations from MFC:
// - Misuse that MFC only asserts (an empty list's head, a null POSITION, an
//   index outside an array) throws std::out_of_range or std::invalid_argument.
// - CMap keeps its entries ordered by KEY (it needs KEY < KEY where MFC
//   needs a hash, and an ARG_KEY that converts to KEY); MFC's order is
//   unspecified, ours is sorted. GetNextAssoc costs a lookup; removing the
//   entry just answered keeps the position valid, as in MFC.
#pragma once

#include <windows.h>

#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

// An opaque place in a collection (MFC declares it in afx.h; it lives beside
// the collections that hand it out).
struct ZelPositionTag;
typedef ZelPositionTag* POSITION;

// A doubly linked list: a POSITION stays valid, whatever is inserted or
// removed elsewhere in the list, until its own element is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
 public:
  CList() = default;
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() { RemoveAll(); }

  INT_PTR GetCount() const noexcept { return m_count; }
  INT_PTR GetSize() const noexcept { return m_count; }
  BOOL IsEmpty() const noexcept { return m_count == 0; }

  TYPE& GetHead() { return NonEmpty(m_head)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_head)->data; }
  TYPE& GetTail() { return NonEmpty(m_tail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_tail)->data; }

  TYPE RemoveHead() { return Take(NonEmpty(m_head)); }
  TYPE RemoveTail() { return Take(NonEmpty(m_tail)); }
  POSITION AddHead(ARG_TYPE element) { return Link(nullptr, m_head, element); }
  POSITION AddTail(ARG_TYPE element) { return Link(m_tail, nullptr, element); }
  void RemoveAll() noexcept {
    while (m_head != nullptr) delete std::exchange(m_head, m_head->next);
    m_tail = nullptr;
    m_count = 0;
  }

  POSITION GetHeadPosition() const noexcept { return ToPosition(m_head); }
  POSITION GetTailPosition() const noexcept { return ToPosition(m_tail); }
  TYPE& GetNext(POSITION& position) { return Advance(position, &Node::next); }
  const TYPE& GetNext(POSITION& position) const { return Advance(position, &Node::next); }
  TYPE& GetPrev(POSITION& position) { return Advance(position, &Node::prev); }
  const TYPE& GetPrev(POSITION& position) const { return Advance(position, &Node::prev); }
  TYPE& GetAt(POSITION position) { return FromPosition(position)->data; }
  const TYPE& GetAt(POSITION position) const { return FromPosition(position)->data; }
  void SetAt(POSITION position, ARG_TYPE element) { FromPosition(position)->data = element; }
  void RemoveAt(POSITION position) { Take(FromPosition(position)); }

  // A null position inserts at the head (InsertBefore) or tail (InsertAfter).
  POSITION InsertBefore(POSITION position, ARG_TYPE element) {
    if (position == nullptr) return AddHead(element);
    Node* next = FromPosition(position);
    return Link(next->prev, next, element);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE element) {
    if (position == nullptr) return AddTail(element);
    Node* prev = FromPosition(position);
    return Link(prev, prev->next, element);
  }

  // The first element equal to value after start_after (from the head when
  // null), or null.
  POSITION Find(ARG_TYPE value, POSITION start_after = nullptr) const {
    for (Node* node = start_after != nullptr ? FromPosition(start_after)->next : m_head; node != nullptr;
         node = node->next) {
      if (node->data == value) return ToPosition(node);
    }
    return nullptr;
  }
  // Null for an index outside the list.
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= m_count) return nullptr;
    Node* node = m_head;
    while (index-- > 0) node = node->next;
    return ToPosition(node);
  }

 private:
  struct Node {
    Node* prev;
    Node* next;
    TYPE data;
  };

  static POSITION ToPosition(Node* node) noexcept { return reinterpret_cast<POSITION>(node); }
  static Node* FromPosition(POSITION position) {
    if (position == nullptr) throw std::invalid_argument("CList: null POSITION");
    return reinterpret_cast<Node*>(position);
  }
  static Node* NonEmpty(Node* end) {
    if (end == nullptr) throw std::out_of_range("CList: empty list");
    return end;
  }

  TYPE& Advance(POSITION& position, Node* Node::*step) const {
    Node* node = FromPosition(position);
    position = ToPosition(node->*step);
    return node->data;
  }

  POSITION Link(Node* prev, Node* next, ARG_TYPE element) {
    Node* node = new Node{prev, next, TYPE(element)};
    (prev != nullptr ? prev->next : m_head) = node;
    (next != nullptr ? next->prev : m_tail) = node;
    ++m_count;
    return ToPosition(node);
  }

  TYPE Take(Node* node) {
    (node->prev != nullptr ? node->prev->next : m_head) = node->next;
    (node->next != nullptr ? node->next->prev : m_tail) = node->prev;
    --m_count;
    TYPE data(std::move(node->data));
    delete node;
    return data;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = delete;
  CArray& operator=(const CArray&) = delete;

  INT_PTR GetSize() const noexcept { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const noexcept { return GetSize(); }
  BOOL IsEmpty() const noexcept { return m_items.empty(); }
  INT_PTR GetUpperBound() const noexcept { return GetSize() - 1; }
  // New elements are value-initialised (0 for numbers and pointers); MFC's
  // growth step is not needed.
  void SetSize(INT_PTR new_size, INT_PTR grow_by = -1) {
    static_cast<void>(grow_by);
    if (new_size < 0) throw std::out_of_range("CArray: negative size");
    m_items.resize(static_cast<std::size_t>(new_size));
  }
  void RemoveAll() noexcept { m_items.clear(); }

  TYPE& GetAt(INT_PTR index) { return m_items[Checked(index)]; }
  const TYPE& GetAt(INT_PTR index) const { return m_items[Checked(index)]; }
  void SetAt(INT_PTR index, ARG_TYPE element) { m_items[Checked(index)] = element; }
  TYPE& operator[](INT_PTR index) { return GetAt(index); }
  const TYPE& operator[](INT_PTR index) const { return GetAt(index); }

  // Answers the new element's index.
  INT_PTR Add(ARG_TYPE element) {
    TYPE item(element);  // before growing: the element may live in this array
    m_items.push_back(std::move(item));
    return GetUpperBound();
  }
  // Inserts count copies at index; an index past the end grows the array
  // first, as MFC does.
  void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
    if (index < 0) throw std::out_of_range("CArray index");
    if (count <= 0) return;
    const TYPE item(element);
    if (index > GetSize()) SetSize(index);
    m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), item);
  }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    if (index < 0 || count < 0 || count > GetSize() - index) throw std::out_of_range("CArray index");
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
  }

 private:
  std::size_t Checked(INT_PTR index) const {
    if (index < 0 || index >= GetSize()) throw std::out_of_range("CArray index");
    return static_cast<std::size_t>(index);
  }

  std::vector<TYPE> m_items;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
 public:
  CMap() = default;
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  INT_PTR GetCount() const noexcept { return static_cast<INT_PTR>(m_entries.size()); }
  INT_PTR GetSize() const noexcept { return GetCount(); }
  BOOL IsEmpty() const noexcept { return m_entries.empty(); }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const KEY& lookup = key;
    const auto found = m_entries.find(lookup);
    if (found == m_entries.end()) return FALSE;
    value = found->second;
    return TRUE;
  }
  // Adds a value-initialised entry for a new key.
  VALUE& operator[](ARG_KEY key) {
    const KEY& lookup = key;
    auto found = m_entries.find(lookup);
    if (found == m_entries.end()) found = m_entries.emplace(lookup, VALUE()).first;
    return found->second;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    const KEY& lookup = key;
    const auto found = m_entries.find(lookup);
    if (found == m_entries.end()) return FALSE;
    m_entries.erase(found);
    return TRUE;
  }
  void RemoveAll() noexcept { m_entries.clear(); }

  // Null for an empty map; the entries come in key order.
  POSITION GetStartPosition() const noexcept { return m_entries.empty() ? nullptr : ToPosition(&*m_entries.begin()); }
  void GetNextAssoc(POSITION& next, KEY& key, VALUE& value) const {
    if (next == nullptr) throw std::invalid_argument("CMap: null POSITION");
    const Entry& entry = *reinterpret_cast<const Entry*>(next);
    auto following = std::next(m_entries.find(entry.first));
    key = entry.first;
    value = entry.second;
    next = following == m_entries.end() ? nullptr : ToPosition(&*following);
  }

 private:
  // Not std::less<>: that one compares two classes that convert to pointers
  // (CString and const wchar_t*) as addresses.
  using Entries = std::map<KEY, VALUE>;
  using Entry = typename Entries::value_type;

  static POSITION ToPosition(const Entry* entry) noexcept {
    return reinterpret_cast<POSITION>(const_cast<Entry*>(entry));
  }

  Entries m_entries;
};
