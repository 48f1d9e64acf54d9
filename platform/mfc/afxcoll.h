// The MFC subset's string collections, on the templates of afxtempl.h: the
// element is a CString and the argument a const wchar_t*, as in MFC.
#pragma once

#include "afxstr.h"
#include "afxtempl.h"

class CStringList : public CList<CString, LPCWSTR> {};

class CStringArray : public CArray<CString, LPCWSTR> {};

class CMapStringToString : public CMap<CString, LPCWSTR, CString, LPCWSTR> {};

class CMapStringToPtr : public CMap<CString, LPCWSTR, void*, void*> {};
