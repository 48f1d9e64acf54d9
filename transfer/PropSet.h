// A transfer data file in memory: which host properties receive which PDM
// values and which PDM fields receive which host values, one file per
// document kind. The reader only splits the text into sections and entries;
// what a section name, key or value means is up to the transfer passes.
#pragma once

#include <afxstr.h>
#include <oaidl.h>

#include <memory>
#include <vector>

// One entry: key, "=", value. A key written "Name,R" carries its type after
// the first comma (I, R, D, B); any other key is text.
class CProperty {
 public:
  CProperty() = default;
  CProperty(VARTYPE type, const CString& key, const CString& value) : m_vt(type), m_strKey(key), m_strValue(value) {}
  virtual ~CProperty() = default;

  VARTYPE m_vt = VT_BSTR;
  CString m_strKey;
  CString m_strValue;
};

// One section, its entries in file order (entries of one key all stay).
class CPropSheet {
 public:
  explicit CPropSheet(const CString& name = CString()) : m_strName(name) {}
  virtual ~CPropSheet() = default;
  CPropSheet(const CPropSheet&) = delete;
  CPropSheet& operator=(const CPropSheet&) = delete;

  CString GetName() const { return m_strName; }
  void AddProperty(std::unique_ptr<CProperty> property) { m_Properties.push_back(std::move(property)); }

  std::vector<std::unique_ptr<CProperty>> m_Properties;

 private:
  CString m_strName;
};

// One file, its sections in file order (sections of one name all stay).
class CPropSet {
 public:
  CPropSet() = default;
  virtual ~CPropSet() = default;
  CPropSet(const CPropSet&) = delete;
  CPropSet& operator=(const CPropSet&) = delete;

  // Reads the file into this empty set; true when it holds a section.
  // Malformed lines are skipped, never reported.
  bool Load(const CString& path);
  // The first section of the name, letter case aside; null when none.
  CPropSheet* FindSheet(const CString& name) const;

  std::vector<std::unique_ptr<CPropSheet>> m_Sheets;

 private:
  void ParseLine(CString line, CPropSheet*& current);
};
