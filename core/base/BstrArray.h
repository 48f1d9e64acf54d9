// BSTRs gathered in a vector and handed out as a one-dimensional string
// SAFEARRAY on demand, or a string array of the host's wrapped for reading.
// A string added passes to the array when the array is built, and the
// array's destruction frees it; an array of the host is only locked and
// unlocked, never destroyed.
#pragma once

#include <windows.h>
// windows.h first: the SDK's oleauto.h builds on it.
#include <oleauto.h>

#include <vector>

class CBstrArray {
 public:
  CBstrArray() = default;
  ~CBstrArray() { Clear(); }
  CBstrArray(const CBstrArray&) = delete;
  CBstrArray& operator=(const CBstrArray&) = delete;

  // Takes the string (which may be null) over.
  void Add(BSTR text) { m_strings.push_back(text); }
  // Wraps the host's array (not owned); Clear forgets it again.
  void Wrap(SAFEARRAY* hostArray);
  // The built (or wrapped) array, null when it cannot be made. When it
  // cannot be locked it is handed out empty and owned, and the strings that
  // could not pass to it are freed.
  SAFEARRAY* GetSafeArray();
  // The wrapped array's strings, locked until Clear: null unless the array
  // is a one-dimensional array of strings that can be locked; count receives
  // how many it holds.
  BSTR* LockStrings(LONG& count);
  // Unlocks, destroys the array when it is owned, forgets it and frees the
  // strings that no array took.
  void Clear();

 private:
  SAFEARRAY* m_pArray = nullptr;
  bool m_bOwnsArray = true;
  std::vector<BSTR> m_strings;
  void* m_pData = nullptr;
};
