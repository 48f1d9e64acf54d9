// A map that keeps its entries in the order their keys were first inserted.
// Host documents are keyed by their interface pointers; walking a map
// ordered by pointer value would visit them in the order the host happened
// to allocate them, which differs from run to run and from build to build.
// What the add-in does for each document in turn (PDM records made, dialogs
// shown, files renamed) must follow the host's own order instead.
#pragma once

#include <cstddef>
#include <list>
#include <set>
#include <utility>

template <typename Key, typename Value>
class FirstSeenMap {
  using Entries = std::list<std::pair<Key, Value>>;

 public:
  using value_type = typename Entries::value_type;
  using iterator = typename Entries::iterator;
  using const_iterator = typename Entries::const_iterator;

  FirstSeenMap() = default;
  FirstSeenMap(const FirstSeenMap& other) { *this = other; }
  FirstSeenMap& operator=(const FirstSeenMap& other) {
    if (this == &other) return *this;
    clear();
    for (const value_type& entry : other.m_entries) Append(entry.first, entry.second);
    return *this;
  }
  FirstSeenMap(FirstSeenMap&&) noexcept = default;
  FirstSeenMap& operator=(FirstSeenMap&&) noexcept = default;

  // A key met for the first time goes to the end with a default value.
  Value& operator[](const Key& key) {
    const auto found = m_index.find(key);
    if (found != m_index.end()) return (*found)->second;
    return Append(key, Value{})->second;
  }

  iterator find(const Key& key) {
    const auto found = m_index.find(key);
    return found == m_index.end() ? m_entries.end() : *found;
  }
  const_iterator find(const Key& key) const {
    const auto found = m_index.find(key);
    return found == m_index.end() ? m_entries.end() : const_iterator(*found);
  }
  std::size_t count(const Key& key) const { return m_index.count(key); }

  iterator erase(iterator position) {
    m_index.erase(position);
    return m_entries.erase(position);
  }
  std::size_t erase(const Key& key) {
    const iterator found = find(key);
    if (found == m_entries.end()) return 0;
    erase(found);
    return 1;
  }
  void clear() {
    m_index.clear();
    m_entries.clear();
  }

  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }

 private:
  iterator Append(const Key& key, const Value& value) {
    const iterator added = m_entries.emplace(m_entries.end(), key, value);
    m_index.insert(added);
    return added;
  }

  // The index holds the entries' positions, not copies of the keys: a key
  // that holds a reference (a smart pointer) is held once.
  struct ByKey {
    using is_transparent = void;
    bool operator()(iterator left, iterator right) const { return left->first < right->first; }
    bool operator()(iterator left, const Key& right) const { return left->first < right; }
    bool operator()(const Key& left, iterator right) const { return left < right->first; }
  };

  Entries m_entries;
  std::set<iterator, ByKey> m_index;
};
