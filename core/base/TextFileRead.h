// Reads a local text file line by line as wide text, whatever its encoding:
// the ANSI code page, UTF-16 in either byte order, or UTF-8. The encoding is
// found when the file is opened: by its byte-order mark, else by the
// system's text statistics (a UTF-16 file without mark), else ANSI. The INI
// reader and the transfer-file reader use it; both trim what they get.
#pragma once

#include <windows.h>

#include <cstdio>
#include <vector>

class CTextFileRead {
 public:
  CTextFileRead() = default;
  virtual ~CTextFileRead();
  CTextFileRead(const CTextFileRead&) = delete;
  CTextFileRead& operator=(const CTextFileRead&) = delete;

  // Opens the file for reading, shared with others who read or write it,
  // and finds its encoding. False when the file did not open or has fewer
  // than two bytes (an empty or one-byte file opens and is at its end at
  // once); callers ask IsOpen.
  bool Open(const wchar_t* path);
  bool IsOpen() const { return m_file != nullptr; }
  // The next line with its terminator (CR, LF or CR LF) into a buffer of
  // `size` wide characters. A line of more than size - 3 characters arrives
  // in pieces over several calls, which leaves room for CR, LF and the
  // terminating 0; a piece never ends inside a surrogate pair. False at the
  // end of the file, and for a buffer too small for a character with CR LF.
  bool ReadLine(wchar_t* buffer, int size);
  // False when nothing is open; afterwards another file can be opened.
  bool Close();

 private:
  enum Encoding { kAnsi = 0, kUtf16BigEndian = 1, kUtf16LittleEndian = 2, kUtf8 = 3 };
  static constexpr int kBlockSize = 1024;

  bool NextByte(BYTE& b);
  void Rewind();
  bool DetectEncoding();
  // One UTF-16 unit of the Unicode encodings; at the end of the file c is
  // left as it was.
  bool NextWideChar(char16_t& c);
  bool ReadNarrowLine(char* line, int size);
  bool ReadWideLine(wchar_t* buffer, int size);
  void NarrowToWide(const char* line, wchar_t* buffer, int size);
  void ClearReadState();

  std::FILE* m_file = nullptr;
  int m_nEncoding = kAnsi;
  bool m_bEof = false;
  BYTE m_block[kBlockSize] = {};
  int m_nPosition = -1;  // of the last byte handed out; -1: the block must be filled
  int m_nFilled = 0;     // bytes the last fill delivered
  int m_nBomLength = 0;
  bool m_bBomSkipDue = true;
  bool m_bLookAhead = false;
  BYTE m_lookAheadByte = 0;
  char16_t m_lookAheadChar = 0;
  std::vector<char> m_narrowLine;  // reused while it is large enough
};
