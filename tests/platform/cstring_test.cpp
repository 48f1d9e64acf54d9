// CString keeps MFC's answers at the edges: clamped counts and positions,
// -1 for "not found", Tokenize's end marker, the buffer protocol.
#include <afxstr.h>
#include <gtest/gtest.h>
#include <ole2.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct FindCase {
  const wchar_t* text;
  int actual;
  int expected;
};

TEST(CStringTest, FindAnswersMinusOneOutsideTheString) {
  const CString s(L"abcabc");
  const std::vector<FindCase> cases = {
      {L"Find('b')", s.Find(L'b'), 1},
      {L"Find('b', 2)", s.Find(L'b', 2), 4},
      {L"Find('b', 6)", s.Find(L'b', 6), -1},
      {L"Find('b', -1)", s.Find(L'b', -1), -1},
      {L"empty Find('a')", CString().Find(L'a'), -1},
      {L"Find(\"bc\", 2)", s.Find(L"bc", 2), 4},
      {L"Find(\"ca\")", s.Find(L"ca"), 2},
      {L"Find(\"cb\")", s.Find(L"cb"), -1},
      {L"Find(\"\", 6)", s.Find(L"", 6), 6},
      {L"Find(\"\", 7)", s.Find(L"", 7), -1},
      {L"Find(null)", s.Find(static_cast<const wchar_t*>(nullptr)), -1},
      {L"ReverseFind('c')", s.ReverseFind(L'c'), 5},
      {L"ReverseFind('z')", s.ReverseFind(L'z'), -1},
      {L"FindOneOf(\"xcb\")", s.FindOneOf(L"xcb"), 1},
      {L"FindOneOf(\"\")", s.FindOneOf(L""), -1},
  };
  for (const FindCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.text;
}

struct TextCase {
  const wchar_t* operation;
  CString actual;
  const wchar_t* expected;
};

void ExpectAll(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) EXPECT_EQ(std::wstring(c.actual), c.expected) << c.operation;
}

TEST(CStringTest, ExtractionClampsCountsAndPositions) {
  const CString s(L"abcdef");
  ExpectAll({
      {L"Mid(2)", s.Mid(2), L"cdef"},
      {L"Mid(2, 2)", s.Mid(2, 2), L"cd"},
      {L"Mid(-1, 2)", s.Mid(-1, 2), L"ab"},
      {L"Mid(4, 10)", s.Mid(4, 10), L"ef"},
      {L"Mid(2, -1)", s.Mid(2, -1), L""},
      {L"Mid(7, 1)", s.Mid(7, 1), L""},
      {L"Mid(10)", s.Mid(10), L""},
      {L"Left(3)", s.Left(3), L"abc"},
      {L"Left(10)", s.Left(10), L"abcdef"},
      {L"Left(-1)", s.Left(-1), L""},
      {L"Right(2)", s.Right(2), L"ef"},
      {L"Right(10)", s.Right(10), L"abcdef"},
      {L"Right(-2)", s.Right(-2), L""},
      {L"empty Mid(0, 3)", CString().Mid(0, 3), L""},
      {L"SpanIncluding(\"bca\")", s.SpanIncluding(L"bca"), L"abc"},
      {L"SpanIncluding(\"x\")", s.SpanIncluding(L"x"), L""},
      {L"SpanExcluding(\"xd\")", s.SpanExcluding(L"xd"), L"abc"},
      {L"SpanExcluding(\"\")", s.SpanExcluding(L""), L"abcdef"},
  });
}

TEST(CStringTest, TrimRemovesWhiteSpaceCharactersOrSets) {
  const CString padded(L" \t a b \r\n");
  ExpectAll({
      {L"Trim()", CString(padded).Trim(), L"a b"},
      {L"TrimLeft()", CString(padded).TrimLeft(), L"a b \r\n"},
      {L"TrimRight()", CString(padded).TrimRight(), L" \t a b"},
      {L"Trim() of blanks", CString(L"   ").Trim(), L""},
      {L"Trim() of empty", CString().Trim(), L""},
      {L"Trim('x')", CString(L"xxaxbxx").Trim(L'x'), L"axb"},
      {L"Trim(\"xy\")", CString(L"yxaxyby").Trim(L"xy"), L"axyb"},
      {L"TrimLeft(\"ab\")", CString(L"abcab").TrimLeft(L"ab"), L"cab"},
      {L"TrimRight('b')", CString(L"abcbb").TrimRight(L'b'), L"abc"},
      {L"Trim(\"\")", CString(L" a ").Trim(L""), L" a "},
  });
}

struct EditCase {
  const wchar_t* operation;
  const wchar_t* input;
  std::function<int(CString&)> edit;
  const wchar_t* expected;
  int result;
};

TEST(CStringTest, EditsAnswerCountsOrLengths) {
  const std::vector<EditCase> cases = {
      {L"Replace('a', 'x')", L"banana", [](CString& s) { return s.Replace(L'a', L'x'); }, L"bxnxnx", 3},
      {L"Replace(\"ana\", \"o\")", L"banana", [](CString& s) { return s.Replace(L"ana", L"o"); }, L"bona", 1},
      {L"Replace(\"a\", \"\")", L"banana", [](CString& s) { return s.Replace(L"a", L""); }, L"bnn", 3},
      {L"Replace(\"n\", null)", L"banana", [](CString& s) { return s.Replace(L"n", nullptr); }, L"baaa", 2},
      {L"Replace(\"a\", \"aa\")", L"aa", [](CString& s) { return s.Replace(L"a", L"aa"); }, L"aaaa", 2},
      {L"Replace(\"\", \"x\")", L"ab", [](CString& s) { return s.Replace(L"", L"x"); }, L"ab", 0},
      {L"Replace(\"z\", \"y\")", L"ab", [](CString& s) { return s.Replace(L"z", L"y"); }, L"ab", 0},
      {L"Replace(own text)", L"abab", [](CString& s) { return s.Replace(L"b", s.GetString()); }, L"aababaabab", 2},
      {L"Remove('a')", L"banana", [](CString& s) { return s.Remove(L'a'); }, L"bnn", 3},
      {L"Insert(2, 'X')", L"abc", [](CString& s) { return s.Insert(2, L'X'); }, L"abXc", 4},
      {L"Insert(-3, \"XY\")", L"abc", [](CString& s) { return s.Insert(-3, L"XY"); }, L"XYabc", 5},
      {L"Insert(10, \"!\")", L"abc", [](CString& s) { return s.Insert(10, L"!"); }, L"abc!", 4},
      {L"Insert(own text)", L"ab", [](CString& s) { return s.Insert(1, s.GetString()); }, L"aabb", 4},
      {L"Delete(1)", L"abcdef", [](CString& s) { return s.Delete(1); }, L"acdef", 5},
      {L"Delete(1, 3)", L"abcdef", [](CString& s) { return s.Delete(1, 3); }, L"aef", 3},
      {L"Delete(4, 10)", L"abcdef", [](CString& s) { return s.Delete(4, 10); }, L"abcd", 4},
      {L"Delete(-2, 3)", L"abcdef", [](CString& s) { return s.Delete(-2, 3); }, L"def", 3},
      {L"Delete(10, 1)", L"abcdef", [](CString& s) { return s.Delete(10, 1); }, L"abcdef", 6},
      {L"Delete(2, -1)", L"abcdef", [](CString& s) { return s.Delete(2, -1); }, L"abcdef", 6},
  };
  for (const EditCase& c : cases) {
    CString s(c.input);
    EXPECT_EQ(c.edit(s), c.result) << c.operation;
    EXPECT_EQ(std::wstring(s), c.expected) << c.operation;
  }
}

std::vector<std::wstring> Tokens(const CString& text, const wchar_t* delimiters) {
  std::vector<std::wstring> tokens;
  int position = 0;
  CString token = text.Tokenize(delimiters, position);
  for (int guard = 0; position != -1 && guard < 10; ++guard) {
    tokens.emplace_back(token);
    token = text.Tokenize(delimiters, position);
  }
  EXPECT_TRUE(token.IsEmpty()) << "the call that ends answers \"\"";
  return tokens;
}

TEST(CStringTest, TokenizeSkipsDelimitersAndEndsWithMinusOne) {
  struct TokenizeCase {
    const wchar_t* text;
    const wchar_t* delimiters;
    std::vector<std::wstring> expected;
  };
  const std::vector<TokenizeCase> cases = {
      {L"a,b;c", L",;", {L"a", L"b", L"c"}},
      {L",,a,,b,,", L",", {L"a", L"b"}},
      {L"  one two  ", L" ", {L"one", L"two"}},
      {L"", L",", {}},
      {L",,,", L",", {}},
      {L"abc", L"", {L"abc"}},
      {L"abc", nullptr, {L"abc"}},
  };
  for (const TokenizeCase& c : cases) EXPECT_EQ(Tokens(c.text, c.delimiters), c.expected) << c.text;

  const CString text(L"a,b,c");
  int position = 2;
  EXPECT_EQ(text.Tokenize(L",", position), L"b");
  EXPECT_EQ(position, 4);
  position = -1;
  EXPECT_EQ(text.Tokenize(L",", position), L"");
  EXPECT_EQ(position, -1);
}

TEST(CStringTest, CaseFoldsAsciiAndLatin1) {
  EXPECT_EQ(CString(L"stra\u00DFe m\u00FCller").MakeUpper(), L"STRA\u00DFE M\u00DCLLER");
  EXPECT_EQ(CString(L"\u00C4\u00D6\u00DC \u00D7 Q").MakeLower(), L"\u00E4\u00F6\u00FC \u00D7 q");
  EXPECT_EQ(CString(L"abc").MakeReverse(), L"cba");

  const CString name(L"M\u00FCller");
  EXPECT_EQ(name.CompareNoCase(L"M\u00DCLLER"), 0);
  EXPECT_LT(CString(L"a").CompareNoCase(L"B"), 0);
  EXPECT_LT(CString(L"_").CompareNoCase(L"a"), 0) << "folds to lower case, as _wcsicmp";
  EXPECT_GT(CString(L"abc").CompareNoCase(L"AB"), 0);
  EXPECT_EQ(CString().CompareNoCase(nullptr), 0);
  EXPECT_GT(CString(L"a").Compare(L"B"), 0) << "ordinal";
  EXPECT_NE(name.Compare(L"M\u00DCLLER"), 0);
}

TEST(CStringTest, ComparisonOperatorsTakeCStringsAndPointers) {
  const CString a(L"a");
  const CString b(L"b");
  EXPECT_TRUE(a == L"a" && L"a" == a && a != L"b" && L"b" != a);
  EXPECT_TRUE(a < b && b > a && a <= L"a" && L"b" >= a && a < L"b" && L"b" > a);
  EXPECT_TRUE(a == CString(L"a") && a != b);
  EXPECT_TRUE(CString() == nullptr);
}

TEST(CStringTest, ConstructionAndConcatenation) {
  EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  EXPECT_EQ(CString("M\xC3\xBCller"), L"M\u00FCller");
  EXPECT_EQ(CString(L'x', 3), L"xxx");
  EXPECT_EQ(CString(L"abcdef", 3), L"abc");
  EXPECT_EQ(CString(L"abc", -1), L"");

  const CString name(L"name");
  EXPECT_EQ(L"<" + name + L'>' + CString(L"!") + L"?", L"<name>!?");
  EXPECT_EQ(L'[' + name, L"[name");
  CString s;
  s += L"a";
  s += "b";
  s += L'c';
  s += name;
  EXPECT_EQ(s, L"abcname");
  s = "narrow";
  EXPECT_EQ(s, L"narrow");
  s = L'z';
  EXPECT_EQ(s, L"z");
}

TEST(CStringTest, IndexingChecksRange) {
  CString s(L"ab");
  EXPECT_EQ(s[1], L'b');
  EXPECT_EQ(s.GetAt(2), L'\0') << "the terminator may be read";
  s.SetAt(0, L'x');
  EXPECT_EQ(s, L"xb");
  EXPECT_THROW(s.GetAt(3), std::out_of_range);
  EXPECT_THROW(s.GetAt(-1), std::out_of_range);
  EXPECT_THROW(s.SetAt(2, L'y'), std::out_of_range);
}

TEST(CStringTest, FormatTakesCStringArguments) {
  const CString name(L"part");
  CString s;
  s.Format(L"%s: %ld %S", name, LONG{-1}, "n");
  EXPECT_EQ(s, L"part: -1 n");
  s.AppendFormat(L" [%s]", s);
  EXPECT_EQ(s, L"part: -1 n [part: -1 n]");
  s.Format(L"%d", 5);
  EXPECT_EQ(s, L"5");
}

TEST(CStringTest, BufferProtocol) {
  CString s;
  wchar_t* buffer = s.GetBuffer(10);
  std::wstring(L"hello").copy(buffer, 5);
  buffer[5] = L'\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"hello");
  EXPECT_EQ(s.GetLength(), 5);

  s.GetBuffer(10);
  s.ReleaseBuffer(3);
  EXPECT_EQ(s, L"hel");

  CString longer(L"abcdef");
  longer.GetBuffer(2)[1] = L'B';
  longer.ReleaseBuffer();
  EXPECT_EQ(longer, L"aBcdef") << "a smaller minimum keeps the text";

  CString cut(L"abc");
  cut.GetBuffer()[1] = L'\0';
  cut.ReleaseBuffer();
  EXPECT_EQ(cut, L"a");

  CString set(L"ab");
  std::wstring(L"wxyz").copy(set.GetBufferSetLength(4), 4);
  set.ReleaseBuffer();
  EXPECT_EQ(set, L"wxyz") << "no NUL within the buffer: its whole length";
}

TEST(CStringTest, SysStringRoundTrip) {
  const CString text(L"a\u00FCb");
  BSTR bstr = text.AllocSysString();
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(SysStringLen(bstr), 3u);
  EXPECT_EQ(CString(bstr), text);
  SysFreeString(bstr);

  BSTR empty = CString().AllocSysString();
  ASSERT_NE(empty, nullptr) << "an empty BSTR, not a null one";
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);

  BSTR reused = SysAllocString(L"old");
  EXPECT_EQ(CString(L"new text").SetSysString(&reused), reused);
  EXPECT_EQ(SysStringLen(reused), 8u);
  EXPECT_EQ(CString(reused), L"new text");
  SysFreeString(reused);
}

}  // namespace
