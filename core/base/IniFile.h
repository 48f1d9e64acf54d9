// Reads a local INI-style configuration file into memory: named sections of
// key/value pairs. Names are compared exactly (letter case counts), and
// sections and keys are kept in the ordinal order of their names, not in
// the file's. Only reads; the add-in writes no such file.
#pragma once

#include <afxstr.h>

#include <map>
#include <memory>

class CIniSection {
 public:
  virtual ~CIniSection() = default;

  std::map<CString, CString> m_entries;
};

class CIniFile {
 public:
  using SectionMap = std::map<CString, std::unique_ptr<CIniSection>>;

  // What the last load found.
  enum State { kNotLoaded = 0, kLoaded = 1, kNoSection = -2, kNotOpened = -1 };

  CIniFile() = default;
  virtual ~CIniFile() = default;
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // Adds the file's sections, a section of a name already read replacing the
  // earlier one whole. True when at least one section is held. An empty
  // path changes nothing.
  bool Load(const CString& path);
  int GetState() const { return m_nState; }

  // Of the current section (m_itSection); the defaults, or "", while it
  // stands at the end. An empty value counts as missing.
  void GetSectionName(CString& name) const;
  int GetInt(const CString& key, int defaultValue) const;
  void GetString(CString& value, const CString& key, const CString& defaultValue) const;

  // Copies the named section's entries into out (value to key with swap),
  // then those of the section its "Super" entry names, which win on equal
  // keys. One level only: the super section's own "Super" is copied, not
  // followed. False when the section does not exist.
  bool GetSectionEntries(const CString& section, BOOL swap, std::map<CString, CString>& out) const;

  SectionMap m_sections;
  // The current section; its users walk m_sections with it. Loading does
  // not move it.
  SectionMap::const_iterator m_itSection = m_sections.end();

 private:
  // The current section's value of the key; null when missing or empty.
  const CString* CurrentValue(const CString& key) const;

  int m_nState = kNotLoaded;
  CString m_strFileName;
};
