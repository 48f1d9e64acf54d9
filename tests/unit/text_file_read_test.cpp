// The text-file reader against files given byte by byte: each encoding with
// and without byte-order mark, the line terminators, lines longer than the
// buffer (never cut inside a character), undecodable bytes, and files that
// are empty or cannot be opened.
#include <windows.h>

#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/TextFileRead.h"

namespace {

namespace fs = std::filesystem;

std::string Utf16(const std::u16string& text, bool bigEndian) {
  // The bytes are appended one by one, so the zero bytes of UTF-16 are kept; a string made from a
  // plain char literal would end at the first of them.
  std::string bytes;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    // U+00E4 becomes E4 00 in little-endian order and 00 E4 in big-endian order.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}
std::string Le(const std::u16string& text) { return Utf16(text, false); }
std::string Be(const std::u16string& text) { return Utf16(text, true); }

const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kLeBom = "\xFF\xFE";
const std::string kBeBom = "\xFE\xFF";

class TextFileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::wstring Write(const std::string& bytes, const char* name = "file.txt") {
    const fs::path path = folder_ / name;
    // Binary mode keeps the line ends as given. The stream is a temporary, so the file is flushed
    // and closed at the end of this statement, before a reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.wstring();
  }

  // Every piece ReadLine hands out, with a buffer of `size` characters.
  static std::vector<std::wstring> ReadAll(CTextFileRead& reader, int size) {
    std::vector<std::wstring> pieces;
    std::vector<wchar_t> buffer(static_cast<std::size_t>(size));
    while (reader.ReadLine(buffer.data(), size)) {
      // A piece is taken up to its terminating null, so ReadLine has to end the buffer with one
      // every time it returns true.
      pieces.emplace_back(buffer.data());
      if (pieces.size() > 100) break;  // a reader that never ends
    }
    return pieces;
  }

  std::vector<std::wstring> Lines(const std::string& bytes, int size = 1000) {
    CTextFileRead reader;
    reader.Open(Write(bytes).c_str());
    // Only IsOpen is checked, since Open's own result also depends on the content: it is false for
    // an empty file that did open.
    EXPECT_TRUE(reader.IsOpen());
    return ReadAll(reader, size);
  }

  // The process id keeps test programs that run at the same time out of each other's folder. A
  // folder left over under the same id is emptied by SetUp.
  const fs::path folder_ = fs::temp_directory_path() / ("text_file_read_test_" + std::to_string(GetCurrentProcessId()));
};

struct EncodingCase {
  const char* what;
  std::string bytes;
  std::vector<std::wstring> lines;
};

TEST_F(TextFileReadTest, FindsTheEncodingByMarkOrStatisticsAndSkipsTheMark) {
  // The ANSI rows expect Windows-1252, where 80 is the euro sign and 8A is U+0160. Some literals
  // are split because a hex escape would otherwise take a following "e" or "A" as another digit.
  // UTF-8 without its mark is read byte by byte, so C3 A4 gives two characters.
  const EncodingCase cases[] = {
      {"UTF-8 with mark", kUtf8Bom + "K\xC3\xA4se=\xE2\x82\xAC\r\nx", {L"K\u00E4se=\u20AC\r\n", L"x"}},
      {"UTF-16LE with mark", kLeBom + Le(u"K\u00E4se\r\n\u4E00"), {L"K\u00E4se\r\n", L"\u4E00"}},
      {"UTF-16BE with mark", kBeBom + Be(u"K\u00E4se\r\n\u4E00"), {L"K\u00E4se\r\n", L"\u4E00"}},
      {"ANSI",
       "Gr\xFC\xDF"
       "e \x80 \x8A\n",
       {L"Gr\u00FC\u00DFe \u20AC \u0160\n"}},
      {"EF BB without BF is ANSI",
       "\xEF\xBB"
       "A\n",
       {L"\u00EF\u00BBA\n"}},
      {"UTF-16LE by statistics", Le(u"[Main]\r\nkey = v\u00E4lue\r\n"), {L"[Main]\r\n", L"key = v\u00E4lue\r\n"}},
      {"UTF-16BE by statistics", Be(u"[Main]\r\nkey = value\r\n"), {L"[Main]\r\n", L"key = value\r\n"}},
      {"UTF-8 without mark is ANSI", "K\xC3\xA4se\n", {L"K\u00C3\u00A4se\n"}},
      {"UTF-16 with an odd last byte loses it", kLeBom + Le(u"ab") + "c", {L"ab"}},
  };
  for (const EncodingCase& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.what;
}

TEST_F(TextFileReadTest, EachLineKeepsItsTerminator) {
  // In "\r\r\n\n" the first CR ends a line alone because no LF follows it, the second forms a pair
  // with the LF after it, and the last LF ends an empty line.
  const EncodingCase cases[] = {
      {"ANSI", "a\nb\rc\r\nd", {L"a\n", L"b\r", L"c\r\n", L"d"}},
      {"ANSI, CR before CR LF", "\r\r\n\n", {L"\r", L"\r\n", L"\n"}},
      {"UTF-8", kUtf8Bom + "a\nb\rc\r\nd", {L"a\n", L"b\r", L"c\r\n", L"d"}},
      {"UTF-16LE", kLeBom + Le(u"a\nb\rc\r\nd"), {L"a\n", L"b\r", L"c\r\n", L"d"}},
      {"UTF-16BE", kBeBom + Be(u"\r\r\n\n"), {L"\r", L"\r\n", L"\n"}},
  };
  for (const EncodingCase& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.what;
}

TEST_F(TextFileReadTest, ALongLineArrivesInPiecesOfSizeMinusThree) {
  const std::string ansi(1200, 'x');
  // A buffer of 1000 gives at most 997 characters of text, which leaves room for CR, LF and the
  // null. Of the 1200 characters 203 remain, and the line end comes with them without counting
  // towards the limit.
  EXPECT_EQ(Lines(ansi + "\r\ny"),
            (std::vector<std::wstring>{std::wstring(997, L'x'), std::wstring(203, L'x') + L"\r\n", L"y"}));
  const std::u16string wide(1200, u'w');
  EXPECT_EQ(Lines(kLeBom + Le(wide + u"\n")),
            (std::vector<std::wstring>{std::wstring(997, L'w'), std::wstring(203, L'w') + L"\n"}));
}

TEST_F(TextFileReadTest, TheCutNeverSplitsACharacter) {
  // A surrogate pair whose second half would be the piece's 998th unit
  // starts the next piece whole.
  const std::u16string beforePair(996, u'x');
  // After 996 units the pair would take units 997 and 998, one more than fits, so the first piece
  // ends one unit short.
  EXPECT_EQ(Lines(kLeBom + Le(beforePair + u"\U0001F600y\r\n")),
            (std::vector<std::wstring>{std::wstring(996, L'x'), L"\U0001F600y\r\n"}));
  // After 995 units the pair ends exactly at unit 997 and stays in the first piece.
  EXPECT_EQ(Lines(kBeBom + Be(std::u16string(995, u'x') + u"\U0001F600y")),
            (std::vector<std::wstring>{std::wstring(995, L'x') + L"\U0001F600", L"y"}));
  // UTF-8: two- and three-byte characters are counted as characters, also
  // across the reader's 1024-byte blocks.
  std::string umlauts;
  // These are 2400 bytes but 1200 characters, so a limit counted in bytes would cut the first
  // piece far earlier than at 997.
  for (int i = 0; i < 1200; ++i) umlauts += "\xC3\xA4";
  EXPECT_EQ(Lines(kUtf8Bom + umlauts),
            (std::vector<std::wstring>{std::wstring(997, L'\u00E4'), std::wstring(203, L'\u00E4')}));
  std::string euros;
  // With a buffer of 100 a piece holds 97 characters: four pieces take 388 of the 400, and 12
  // remain.
  for (int i = 0; i < 400; ++i) euros += "\xE2\x82\xAC";
  EXPECT_EQ(
      Lines(kUtf8Bom + euros, 100),
      (std::vector<std::wstring>{std::wstring(97, L'\u20AC'), std::wstring(97, L'\u20AC'), std::wstring(97, L'\u20AC'),
                                 std::wstring(97, L'\u20AC'), std::wstring(12, L'\u20AC')}));
}

TEST_F(TextFileReadTest, UndecodableUtf8BytesBecomeReplacementCharacters) {
  // An incomplete character at the end of the file is dropped without a replacement, unlike a bad
  // byte in the middle. FF FE after the UTF-8 mark is plain undecodable data, not a second mark.
  const EncodingCase cases[] = {
      {"stray continuation byte", kUtf8Bom + "a\x80z\n", {L"a\uFFFDz\n"}},
      {"four-byte sequence: one per byte", kUtf8Bom + "\xF0\x9F\x98\x80!", {L"\uFFFD\uFFFD\uFFFD\uFFFD!"}},
      {"lead byte at the end of the file", kUtf8Bom + "ab\xC3", {L"ab"}},
      {"invalid lead byte", kUtf8Bom + "\xFF\xFEx", {L"\uFFFD\uFFFDx"}},
  };
  for (const EncodingCase& c : cases) EXPECT_EQ(Lines(c.bytes), c.lines) << c.what;
}

TEST_F(TextFileReadTest, EmptyAndOneByteFilesOpenWithoutLines) {
  // The last text is two bytes, the start of a UTF-8 mark, and gives no line either. Open returns
  // false for all three though the file is open, so only IsOpen tells them from a missing file.
  for (const std::string& bytes : {std::string(), std::string("A"), std::string("\xEF\xBB")}) {
    CTextFileRead reader;
    EXPECT_FALSE(reader.Open(Write(bytes).c_str()));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(ReadAll(reader, 1000).empty());
  }
}

TEST_F(TextFileReadTest, AFileThatCannotBeOpenedReadsNothing) {
  CTextFileRead reader;
  EXPECT_FALSE(reader.Open((folder_ / "missing.txt").wstring().c_str()));
  EXPECT_FALSE(reader.IsOpen());
  // The buffer starts with an "x" so that the check below proves that the failing ReadLine wrote
  // an empty string into it.
  wchar_t buffer[16] = {L'x'};
  EXPECT_FALSE(reader.ReadLine(buffer, 16));
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_FALSE(reader.Close());
}

TEST_F(TextFileReadTest, AFileThatAnotherProgramHoldsOpenForWritingIsRead) {
  const std::wstring path = Write("[Main]\r\n");
  // Append mode holds the file open for writing and leaves its content alone; "wb" would have
  // emptied it.
  std::FILE* writer = _wfopen(path.c_str(), L"ab");
  ASSERT_NE(writer, nullptr);
  CTextFileRead reader;
  reader.Open(path.c_str());
  EXPECT_EQ(ReadAll(reader, 16), std::vector<std::wstring>{L"[Main]\r\n"});
  std::fclose(writer);
}

TEST_F(TextFileReadTest, AfterCloseTheReaderOpensAnotherFileAfresh) {
  CTextFileRead reader;
  reader.Open(Write(kLeBom + Le(u"first\n"), "a.txt").c_str());
  wchar_t buffer[16];
  ASSERT_TRUE(reader.ReadLine(buffer, 16));
  EXPECT_TRUE(reader.Close());
  EXPECT_FALSE(reader.IsOpen());
  // The second file has another encoding than the first, so an encoding or text kept from before
  // Close would show in the line read.
  reader.Open(Write(kUtf8Bom + "second\n", "b.txt").c_str());
  EXPECT_EQ(ReadAll(reader, 16), std::vector<std::wstring>{L"second\n"});
}

TEST_F(TextFileReadTest, ABufferTooSmallForACharacterAndItsLineEndReadsNothing) {
  CTextFileRead reader;
  reader.Open(Write("abc\n").c_str());
  wchar_t buffer[3];
  // A buffer of 3 leaves 3 - 3 = 0 characters for text. The call fails without using up input, so
  // the next reads still begin at "a"; false therefore does not always mean the end of the file.
  EXPECT_FALSE(reader.ReadLine(buffer, 3));
  // A buffer of 4 gives one character a piece, and the last piece also carries its line end.
  EXPECT_EQ(ReadAll(reader, 4), (std::vector<std::wstring>{L"a", L"b", L"c\n"}));
}

}  // namespace
