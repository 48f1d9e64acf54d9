// Reads the PDM keys that a drawing's title blocks carry: every title block
// may hold an entry named "ZELD_TITLE" whose value is the key of a document
// the drawing documents. The drawing's structure counts them as its
// children. The host's title-block objects are reached early-bound
// (zel/host_drawing_sources.h); the reader only reads.
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <oaidl.h>

#include "zel/host_drawing_sources.h"

// A view of a SAFEARRAY of VARIANTs that the host handed out: the data
// stays locked while it is read, and the host's array is never destroyed.
class CVariantArray {
 public:
  explicit CVariantArray(SAFEARRAY* array) : m_pArray(array) {}
  ~CVariantArray() { Clear(); }
  CVariantArray(const CVariantArray&) = delete;
  CVariantArray& operator=(const CVariantArray&) = delete;

  SAFEARRAY* GetSafeArray() const { return m_pArray; }
  // The number of elements of a one-dimensional array of VARIANTs; -1 for
  // any other array, so that its data is never read as VARIANTs.
  LONG GetVariantCount() const;
  // The locked elements; null when the array cannot be locked.
  VARIANT* Lock();
  // Unlocks the data; the array itself stays the host's.
  void Clear();

 private:
  SAFEARRAY* m_pArray = nullptr;
  VARIANT* m_pData = nullptr;
};

// What one title block says: whether it held a usable "ZELD_TITLE" entry,
// and its text.
class CTitleBlockEntry {
 public:
  explicit CTitleBlockEntry(IHostTitleBlock* item);

  int IsFound() const { return m_bFound; }
  CString GetValue() const { return m_strValue; }

 private:
  // The entry's value: an array of two VARIANTs, a flag (1: the text
  // counts) and the text.
  void ReadValue(const VARIANT& value);

  int m_bFound = 0;
  CString m_strValue;
};

class CTitleBlockReader {
 public:
  CTitleBlockReader() = default;

  // Appends the value of every "ZELD_TITLE" entry of the drawing's title
  // blocks, in the order met (empty ones too; values in the list stay).
  // E_FAIL for a null drawing or one without source object; otherwise the
  // HRESULT of the last collection or interface call of the walk.
  HRESULT ReadTitleEntries(IDispatch* drawing, CStringList& values);
};
