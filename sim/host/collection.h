// A host collection: Count (0x7F000006), the default member Item (DISPID 0)
// by 1-based index or by name, and Item by name (0x7F000027). The collection
// is live: Count and Item read the current items. An index out of range and
// an unknown name answer E_INVALIDARG, as Corvael's collections do. Names
// and membership are found through indexes, so that a host with thousands
// of open documents answers a lookup as fast as one with a few; an item
// whose name changes is re-indexed by its owner (Reindex).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class Collection : public DispatchObject {
 public:
  // The name by which an item is found; names compare without regard to
  // case, as Windows file names do. Without it, lookups by name find nothing.
  using NameOf = std::function<std::wstring(IDispatch* item)>;

  explicit Collection(NameOf nameOf = {});
  ~Collection() override;

  // AddRef's the item and appends it.
  void Add(IDispatch* item);
  // Releases the item; false when it is not in the collection.
  bool Remove(IDispatch* item);
  // Puts `replacement` (AddRef'd) in the place of `item` (released); false
  // when `item` is not in the collection.
  bool ReplaceItem(IDispatch* item, IDispatch* replacement);
  bool Contains(IDispatch* item) const { return nameKeys_.count(item) != 0; }
  // The item's name changed: lookups find it under its new name only.
  void Reindex(IDispatch* item);
  std::size_t Count() const { return items_.size(); }
  // 0-based; DOES NOT AddRef.
  IDispatch* At(std::size_t index) const { return items_.at(index); }
  // DOES NOT AddRef; null when no item has the name.
  IDispatch* Find(std::wstring_view name) const;

 private:
  HRESULT ItemByIndexOrName(const VARIANT& key, Variant& result) const;
  HRESULT ItemByName(std::wstring_view name, Variant& result) const;

  // The name as the index keeps it: lower case.
  std::wstring KeyOf(IDispatch* item) const;
  void Unindex(IDispatch* item, const std::wstring& key);

  // Each item's key and how often the collection holds it.
  struct Entry {
    std::wstring key;
    int held = 0;
  };

  NameOf nameOf_;
  // Counted by hand: plain pointers move as one block when an item leaves,
  // which keeps closing documents one by one linear for thousands of them.
  std::vector<IDispatch*> items_;
  std::unordered_map<IDispatch*, Entry> nameKeys_;
  // The items of each key, in the order they joined it.
  std::unordered_map<std::wstring, std::vector<IDispatch*>> byName_;
};

}  // namespace sim::host
