/*
 * Holds counted references to host objects in order and answers lookups by position or name. Three
 * structures change together: items_ gives the order, nameKeys_ records each distinct item's key
 * and how often it is held, and byName_ leads from a key to its items. The key is stored when an
 * item joins, so removal works even if the name has changed since; lookups see a new name only
 * after Reindex.
 */
#include "sim/host/collection.h"

#include <algorithm>
#include <cwctype>

#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

// Folds one wchar_t at a time, so "Part1" and "PART1" share the key "part1".
std::wstring Folded(std::wstring_view name) {
  std::wstring folded(name);
  for (wchar_t& ch : folded) ch = static_cast<wchar_t>(std::towlower(ch));
  return folded;
}

// The integer kinds that callers pass as an index: VT_I4 mostly, VT_INT for
// a count read from elsewhere, VT_I2 from some script hosts.
bool ReadIndex(const VARIANT& key, LONG* index) {
  switch (key.vt) {
    case VT_I4:
      *index = key.lVal;
      return true;
    case VT_INT:
      *index = key.intVal;
      return true;
    case VT_I2:
      *index = key.iVal;
      return true;
    default:
      // The index stays unset, and ItemByIndexOrName answers DISP_E_TYPEMISMATCH.
      return false;
  }
}

}  // namespace

Collection::Collection(NameOf nameOf) : nameOf_(std::move(nameOf)) {
  DefineGetter(ids::kCount, [this](const Arguments&, Variant& result) {
    result = Variant::Int(static_cast<LONG>(items_.size()));
    return S_OK;
  });
  // Item is called both as a parameterised get and as a method.
  Define(ids::kItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Param{VT_VARIANT}},
         [this](const Arguments& arguments, Variant& result) { return ItemByIndexOrName(arguments.At(0), result); });
  Define(ids::kItemByName, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Param{VT_BSTR}},
         [this](const Arguments& arguments, Variant& result) { return ItemByName(arguments.Text(0), result); });
}

// Without a name function all items share the empty key.
std::wstring Collection::KeyOf(IDispatch* item) const { return nameOf_ ? Folded(nameOf_(item)) : std::wstring(); }

Collection::~Collection() {
  for (IDispatch* item : items_) item->Release();
}

void Collection::Add(IDispatch* item) {
  item->AddRef();
  items_.push_back(item);
  // An item added twice keeps its first key: one entry in the index.
  Entry& entry = nameKeys_[item];
  if (entry.held++ != 0) return;
  entry.key = KeyOf(item);
  byName_[entry.key].push_back(item);
}

bool Collection::Remove(IDispatch* item) {
  const auto found = std::find(items_.begin(), items_.end(), item);
  if (found == items_.end()) return false;
  items_.erase(found);
  const auto entry = nameKeys_.find(item);
  // An item added twice has held 2: the first Remove leaves 1 and keeps it findable, the second
  // reaches 0 and drops its key.
  if (--entry->second.held == 0) {
    Unindex(item, entry->second.key);
    nameKeys_.erase(entry);
  }
  // Last: it may release the item's last reference.
  item->Release();
  return true;
}

bool Collection::ReplaceItem(IDispatch* item, IDispatch* replacement) {
  const auto found = std::find(items_.begin(), items_.end(), item);
  if (found == items_.end()) return false;
  // Referenced before the old item is released, so replacing an item by itself does not destroy
  // it.
  replacement->AddRef();
  *found = replacement;
  const auto entry = nameKeys_.find(item);
  if (--entry->second.held == 0) {
    Unindex(item, entry->second.key);
    nameKeys_.erase(entry);
  }
  // The replacement may already be listed elsewhere in the collection; then only its count rises
  // and its key stays.
  Entry& added = nameKeys_[replacement];
  if (added.held++ == 0) {
    added.key = KeyOf(replacement);
    byName_[added.key].push_back(replacement);
  }
  // Last: it may release the item's last reference.
  item->Release();
  return true;
}

void Collection::Reindex(IDispatch* item) {
  const auto entry = nameKeys_.find(item);
  if (entry == nameKeys_.end()) return;
  std::wstring key = KeyOf(item);
  if (key == entry->second.key) return;
  // Must use the old key, so it comes before the entry takes the new one. The item joins the new
  // key behind those already there.
  Unindex(item, entry->second.key);
  byName_[key].push_back(item);
  entry->second.key = std::move(key);
}

void Collection::Unindex(IDispatch* item, const std::wstring& key) {
  const auto named = byName_.find(key);
  if (named == byName_.end()) return;
  std::vector<IDispatch*>& items = named->second;
  items.erase(std::remove(items.begin(), items.end(), item), items.end());
  // Empty lists are dropped, which lets Find call front() on whatever list it meets.
  if (items.empty()) byName_.erase(named);
}

IDispatch* Collection::Find(std::wstring_view name) const {
  // Needed because unnamed items are all indexed under the empty key, where a lookup of "" would
  // otherwise hit one.
  if (!nameOf_) return nullptr;
  const auto named = byName_.find(Folded(name));
  // Among items of the same name, the one that joined the key first wins.
  return named == byName_.end() ? nullptr : named->second.front();
}

HRESULT Collection::ItemByIndexOrName(const VARIANT& key, Variant& result) const {
  if (key.vt == VT_BSTR) return ItemByName(TextOf(key), result);
  LONG index = 0;
  if (!ReadIndex(key, &index)) return DISP_E_TYPEMISMATCH;
  // With three items, 1 to 3 pass and 3 reads items_[2]. Testing for less than 1 first keeps 0
  // from reaching the subtraction below.
  if (index < 1 || static_cast<std::size_t>(index) > items_.size()) return E_INVALIDARG;
  result = Variant::Object(items_[static_cast<std::size_t>(index) - 1]);
  return S_OK;
}

HRESULT Collection::ItemByName(std::wstring_view name, Variant& result) const {
  IDispatch* item = Find(name);
  if (item == nullptr) return E_INVALIDARG;
  result = Variant::Object(item);
  return S_OK;
}

}  // namespace sim::host
