// The early-bound interfaces of a drawing's title-block and external-file
// source (the object behind the drawing's property 0x7000113). Corvael
// answers these through their function tables only, so the add-in calls
// them by slot: each interface below keeps the host's slot order, counting
// from 0 with the three IUnknown and four IDispatch members first. Slots
// the add-in does not call are reserved in place and answer E_NOTIMPL.
// Only the drawing source and the title block are queried by interface id;
// the others are reached through them.
#pragma once

#include <oaidl.h>

#include "zel/guid.h"

// The slot lists keep the order of the function tables, a range to a line.
// clang-format off

// One reserved slot, and ten in a row (slots t0 to t9).
#define ZEL_RESERVED_SLOT(n) \
  virtual HRESULT STDMETHODCALLTYPE ReservedSlot##n() { return E_NOTIMPL; }
#define ZEL_RESERVED_SLOTS_10(t)                                                                    \
  ZEL_RESERVED_SLOT(t##0) ZEL_RESERVED_SLOT(t##1) ZEL_RESERVED_SLOT(t##2) ZEL_RESERVED_SLOT(t##3) \
  ZEL_RESERVED_SLOT(t##4) ZEL_RESERVED_SLOT(t##5) ZEL_RESERVED_SLOT(t##6) ZEL_RESERVED_SLOT(t##7) \
  ZEL_RESERVED_SLOT(t##8) ZEL_RESERVED_SLOT(t##9)

// An external file of the drawing.
struct IHostExternalFile : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1)
  ZEL_RESERVED_SLOTS_10(2) ZEL_RESERVED_SLOTS_10(3) ZEL_RESERVED_SLOTS_10(4) ZEL_RESERVED_SLOTS_10(5)
  ZEL_RESERVED_SLOTS_10(6) ZEL_RESERVED_SLOT(70) ZEL_RESERVED_SLOT(71) ZEL_RESERVED_SLOT(72)
  ZEL_RESERVED_SLOT(73)
  // Slot 74: whether the file belongs to the drawing's structure.
  virtual HRESULT STDMETHODCALLTYPE get_IsLinked(VARIANT_BOOL* linked) = 0;
  ZEL_RESERVED_SLOT(75) ZEL_RESERVED_SLOT(76) ZEL_RESERVED_SLOT(77) ZEL_RESERVED_SLOT(78) ZEL_RESERVED_SLOT(79)
  ZEL_RESERVED_SLOT(80) ZEL_RESERVED_SLOT(81) ZEL_RESERVED_SLOT(82) ZEL_RESERVED_SLOT(83) ZEL_RESERVED_SLOT(84)
  ZEL_RESERVED_SLOT(85)
  // Slot 86: the file's path.
  virtual HRESULT STDMETHODCALLTYPE get_FullPath(BSTR* path) = 0;
};

struct IHostExternalFiles : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1) ZEL_RESERVED_SLOT(20)
  ZEL_RESERVED_SLOT(21)
  // Slot 22: the file at an index (VT_I4).
  virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHostExternalFile** file) = 0;
  // Slot 23.
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
};

// An item placed on a sheet; type 7 is a title block.
struct IHostSheetItem : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1)
  ZEL_RESERVED_SLOTS_10(2) ZEL_RESERVED_SLOTS_10(3) ZEL_RESERVED_SLOTS_10(4) ZEL_RESERVED_SLOT(50)
  ZEL_RESERVED_SLOT(51) ZEL_RESERVED_SLOT(52) ZEL_RESERVED_SLOT(53)
  // Slot 54.
  virtual HRESULT STDMETHODCALLTYPE get_ItemType(LONG* type) = 0;
};

struct IHostSheetItems : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1) ZEL_RESERVED_SLOT(20)
  ZEL_RESERVED_SLOT(21)
  // Slot 22.
  virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHostSheetItem** item) = 0;
  ZEL_RESERVED_SLOT(23)
  // Slot 24.
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
};

struct IHostDrawingSheet : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1)
  ZEL_RESERVED_SLOTS_10(2) ZEL_RESERVED_SLOTS_10(3) ZEL_RESERVED_SLOTS_10(4) ZEL_RESERVED_SLOTS_10(5)
  ZEL_RESERVED_SLOTS_10(6) ZEL_RESERVED_SLOT(70) ZEL_RESERVED_SLOT(71) ZEL_RESERVED_SLOT(72)
  // Slot 73: the sheet's items.
  virtual HRESULT STDMETHODCALLTYPE get_Items(IHostSheetItems** items) = 0;
};

struct IHostDrawingSheets : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1) ZEL_RESERVED_SLOT(20)
  ZEL_RESERVED_SLOT(21)
  // Slot 22.
  virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHostDrawingSheet** sheet) = 0;
  // Slot 23.
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
};

// The drawing's source object, queried from its property 0x7000113.
struct IHostDrawingSource : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8)
  // Slot 9.
  virtual HRESULT STDMETHODCALLTYPE get_ExternalFiles(IHostExternalFiles** files) = 0;
  ZEL_RESERVED_SLOTS_10(1) ZEL_RESERVED_SLOT(20) ZEL_RESERVED_SLOT(21) ZEL_RESERVED_SLOT(22)
  ZEL_RESERVED_SLOT(23) ZEL_RESERVED_SLOT(24) ZEL_RESERVED_SLOT(25) ZEL_RESERVED_SLOT(26) ZEL_RESERVED_SLOT(27)
  ZEL_RESERVED_SLOT(28)
  // Slot 29.
  virtual HRESULT STDMETHODCALLTYPE get_Sheets(IHostDrawingSheets** sheets) = 0;
};
ZEL_DECLARE_UUID(IHostDrawingSource, "1086243D-9230-49F6-B7DE-FF082A683F50")

// One entry of a title block: its name and its two values, the second an
// array of VARIANTs.
struct IHostTitleBlockEntry : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1) ZEL_RESERVED_SLOT(20)
  ZEL_RESERVED_SLOT(21)
  // Slot 22.
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
  ZEL_RESERVED_SLOT(23)
  // Slot 24.
  virtual HRESULT STDMETHODCALLTYPE GetValues(VARIANT* first, VARIANT* second) = 0;
};

struct IHostTitleBlockEntries : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOTS_10(1)
  ZEL_RESERVED_SLOTS_10(2)
  // Slot 30.
  virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHostTitleBlockEntry** entry) = 0;
  ZEL_RESERVED_SLOT(31)
  // Slot 32.
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
};

// A sheet item of type 7, queried for this interface.
struct IHostTitleBlock : public IDispatch {
  ZEL_RESERVED_SLOT(7) ZEL_RESERVED_SLOT(8) ZEL_RESERVED_SLOT(9) ZEL_RESERVED_SLOT(10) ZEL_RESERVED_SLOT(11)
  ZEL_RESERVED_SLOT(12) ZEL_RESERVED_SLOT(13) ZEL_RESERVED_SLOT(14) ZEL_RESERVED_SLOT(15)
  // Slot 16.
  virtual HRESULT STDMETHODCALLTYPE get_Entries(IHostTitleBlockEntries** entries) = 0;
};
ZEL_DECLARE_UUID(IHostTitleBlock, "6D162051-7D3B-43E4-9955-99E780DD2607")

// clang-format on

#undef ZEL_RESERVED_SLOTS_10
#undef ZEL_RESERVED_SLOT
