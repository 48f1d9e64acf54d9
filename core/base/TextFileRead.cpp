#include "core/base/TextFileRead.h"

#include <io.h>

#include <cstring>

namespace {

constexpr char16_t kCarriageReturn = u'\r';
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// A surrogate pair into wide text: two units where wchar_t holds UTF-16, the
// one character they encode where it holds whole characters.
void StorePair(wchar_t* buffer, int& stored, char16_t high, char16_t low) {
  if constexpr (sizeof(wchar_t) == 2) {
    buffer[stored++] = static_cast<wchar_t>(high);
    buffer[stored++] = static_cast<wchar_t>(low);
  } else {
    buffer[stored++] = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
  }
}

}  // namespace

CTextFileRead::~CTextFileRead() { Close(); }

bool CTextFileRead::Open(const wchar_t* path) {
  Close();
  if (path == nullptr) return false;
  // The C runtime opens files shared for reading and writing: a file that
  // the PDM client or an editor holds open can still be read.
  m_file = _wfopen(path, L"rb");
  if (m_file == nullptr) return false;
  m_nPosition = -1;
  m_bLookAhead = false;
  return DetectEncoding();
}

bool CTextFileRead::Close() {
  if (m_file == nullptr) return false;
  std::clearerr(m_file);
  std::fclose(m_file);
  m_file = nullptr;
  ClearReadState();
  m_nBomLength = 0;
  m_bBomSkipDue = true;
  return true;
}

void CTextFileRead::ClearReadState() {
  m_nPosition = -1;
  m_nFilled = 0;
  m_bEof = false;
  m_bLookAhead = false;
}

bool CTextFileRead::NextByte(BYTE& b) {
  if (m_bLookAhead) {
    m_bLookAhead = false;
    b = m_lookAheadByte;
    return true;
  }
  if (m_nPosition == -1 || m_nPosition == kBlockSize - 1) {
    std::memset(m_block, 0, sizeof(m_block));
    m_nFilled = static_cast<int>(std::fread(m_block, 1, sizeof(m_block), m_file));
    if (m_nFilled <= 0) {
      m_bEof = true;
      b = 0;
      return false;
    }
    m_nPosition = 0;
    b = m_block[0];
    return true;
  }
  if (++m_nPosition >= m_nFilled) {
    m_bEof = true;
    b = 0;
    return false;
  }
  b = m_block[m_nPosition];
  return true;
}

void CTextFileRead::Rewind() {
  m_bLookAhead = false;
  std::clearerr(m_file);
  m_bEof = false;
  std::fseek(m_file, 0, SEEK_SET);
  m_nPosition = -1;
}

bool CTextFileRead::DetectEncoding() {
  if (m_file == nullptr) return false;
  BYTE first = 0, second = 0;
  if (!NextByte(first) || !NextByte(second)) return false;
  if (first == 0xFF && second == 0xFE) {
    m_nEncoding = kUtf16LittleEndian;
    m_nBomLength = 2;
  } else if (first == 0xFE && second == 0xFF) {
    m_nEncoding = kUtf16BigEndian;
    m_nBomLength = 2;
  } else if (first == 0xEF && second == 0xBB) {
    BYTE third = 0;
    if (!NextByte(third)) return false;
    m_nEncoding = third == 0xBF ? kUtf8 : kAnsi;
    m_nBomLength = third == 0xBF ? 3 : 0;
  } else {
    // Without a byte-order mark the system's statistics over the first
    // block tell UTF-16 in either byte order from narrow text.
    int tests = IS_TEXT_UNICODE_UNICODE_MASK | IS_TEXT_UNICODE_REVERSE_MASK;
    IsTextUnicode(m_block, m_nFilled, &tests);
    m_nEncoding = (tests & IS_TEXT_UNICODE_UNICODE_MASK)   ? kUtf16LittleEndian
                  : (tests & IS_TEXT_UNICODE_REVERSE_MASK) ? kUtf16BigEndian
                                                           : kAnsi;
    m_nBomLength = 0;
  }
  Rewind();
  return true;
}

bool CTextFileRead::NextWideChar(char16_t& c) {
  if (m_bBomSkipDue) {
    BYTE skipped = 0;
    for (int i = 0; i < m_nBomLength && NextByte(skipped); ++i) {
    }
    m_bBomSkipDue = false;
  }
  if (m_bLookAhead) {
    m_bLookAhead = false;
    c = m_lookAheadChar;
    return true;
  }
  BYTE first = 0, second = 0, third = 0;
  if (!NextByte(first)) return false;
  if (m_nEncoding != kUtf8) {
    if (!NextByte(second)) return false;
    c = m_nEncoding == kUtf16LittleEndian ? static_cast<char16_t>(second << 8 | first)
                                          : static_cast<char16_t>(first << 8 | second);
    return true;
  }
  if (first < 0x80) {
    c = first;
  } else if ((first & 0xE0) == 0xC0) {
    if (!NextByte(second)) return false;
    c = static_cast<char16_t>((first & 0x1F) << 6 | (second & 0x3F));
  } else if ((first & 0xF0) == 0xE0) {
    if (!NextByte(second) || !NextByte(third)) return false;
    c = static_cast<char16_t>(first << 12 | (second & 0x3F) << 6 | (third & 0x3F));
  } else {
    // A stray continuation byte, or the lead of a four-byte sequence: each
    // such byte stands for one replacement character.
    c = kReplacement;
  }
  return true;
}

bool CTextFileRead::ReadNarrowLine(char* line, int size) {
  if (m_bEof) return false;
  BYTE c = 0;
  if (!NextByte(c)) return false;
  const int limit = size - 3;
  int stored = 0;
  while (c != '\r' && c != '\n' && !m_bEof && stored < limit) {
    line[stored++] = static_cast<char>(c);
    NextByte(c);
  }
  if (c == '\r') {
    line[stored++] = '\r';
    NextByte(c);
  }
  if (c == '\n') {
    line[stored++] = '\n';
    NextByte(c);
  }
  line[stored] = '\0';
  m_bLookAhead = true;
  m_lookAheadByte = c;
  return true;
}

bool CTextFileRead::ReadWideLine(wchar_t* buffer, int size) {
  if (m_bEof) return false;
  char16_t c = 0;
  NextWideChar(c);
  const int limit = size - 3;
  int units = 0;   // UTF-16 units taken into this piece
  int stored = 0;  // wide characters written
  while (c != kCarriageReturn && c != kLineFeed && !m_bEof && units < limit) {
    // A pair whose second half would not fit starts the next piece; only a
    // buffer too small for any pair (size 4) takes its halves one by one.
    const bool pairFits = units + 2 <= limit;
    if (IsHighSurrogate(c) && !pairFits && units > 0) break;
    if (!IsHighSurrogate(c) || !pairFits) {
      buffer[stored++] = static_cast<wchar_t>(c);
      ++units;
      NextWideChar(c);
      continue;
    }
    char16_t next = c;
    NextWideChar(next);
    if (!m_bEof && IsLowSurrogate(next)) {
      StorePair(buffer, stored, c, next);
      units += 2;
      NextWideChar(c);
    } else {
      buffer[stored++] = static_cast<wchar_t>(c);
      ++units;
      c = next;
    }
  }
  if (c == kCarriageReturn) {
    buffer[stored++] = L'\r';
    NextWideChar(c);
  }
  if (c == kLineFeed) {
    buffer[stored++] = L'\n';
    NextWideChar(c);
  }
  buffer[stored] = L'\0';
  m_bLookAhead = true;
  m_lookAheadChar = c;
  return true;
}

void CTextFileRead::NarrowToWide(const char* line, wchar_t* buffer, int size) {
  MultiByteToWideChar(CP_ACP, 0, line, size, buffer, size);
}

bool CTextFileRead::ReadLine(wchar_t* buffer, int size) {
  // The smallest piece is one character with CR LF and the terminating 0.
  if (buffer == nullptr || size < 4) return false;
  std::memset(buffer, 0, static_cast<std::size_t>(size) * sizeof(wchar_t));
  if (m_file == nullptr || m_bEof) return false;
  if (m_nEncoding != kAnsi) return ReadWideLine(buffer, size);
  if (m_narrowLine.size() < static_cast<std::size_t>(size)) m_narrowLine.assign(static_cast<std::size_t>(size), '\0');
  std::memset(m_narrowLine.data(), 0, m_narrowLine.size());
  if (!ReadNarrowLine(m_narrowLine.data(), size)) return false;
  NarrowToWide(m_narrowLine.data(), buffer, size);
  return true;
}
