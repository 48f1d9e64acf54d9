#include "pdm/PdmQuote.h"

#include <string>

#include "core/base/MsgHandler.h"
#include "pdm/PdmAnswer.h"
#include "zel/diag.h"

namespace pdmquote {
namespace {

constexpr wchar_t kApostrophe = L'\'';
constexpr wchar_t kDoubleQuote = L'"';

// Where a template puts a text: inside which of its own quotes.
struct Place {
  wchar_t innermostQuote = 0;  // 0: bare
  bool insideDoubleQuotes = false;
};

Place PlaceOf(const std::wstring& openQuotes) {
  Place place;
  if (!openQuotes.empty()) place.innermostQuote = openQuotes.back();
  place.insideDoubleQuotes = openQuotes.find(kDoubleQuote) != std::wstring::npos;
  return place;
}

bool HoldsDoubleQuote(const CString& text) { return text.Find(kDoubleQuote) >= 0; }

bool IsNameCharacter(wchar_t ch) {
  if ((ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9')) return true;
  if (ch == L'_' || ch == L'.' || ch == L':' || ch == L'-') return true;
  // Letters beyond ASCII (a German property name): everything from the
  // Latin-1 letters on but the two signs among them, the surrogates, the
  // blanks and the byte-order mark.
  if (ch < 0xC0 || ch == 0xD7 || ch == 0xF7) return false;
  if (ch >= 0xD800 && ch <= 0xDFFF) return false;
  if ((ch >= 0x2000 && ch <= 0x206F) || ch == 0x3000 || ch == 0xFEFF) return false;
  return true;
}

bool HoldsNul(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == L'\0') return true;
  }
  return false;
}

bool AreNames(const CString& names) {
  int start = 0;
  for (int i = 0; i <= names.GetLength(); ++i) {
    if (i < names.GetLength() && names[i] != L' ') continue;
    if (i > start) {
      if (!IsName(names.Mid(start, i - start))) return false;
    }
    start = i + 1;
  }
  return true;
}

void LogRefusal(const wchar_t* what, const CString& text) {
  // The text up to a NUL: the log writes one request a line.
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"PDM request not sent, %s: %s", what,
                                           static_cast<const wchar_t*>(text));
}

// The text as it goes into the place, or false when it must not go in.
bool Fit(const Arg& arg, const Place& place, CString& fitted) {
  fitted = arg.GetText();
  if (arg.GetKind() != Arg::Kind::kOwn && HoldsNul(fitted)) {
    LogRefusal(L"a text holds a NUL", fitted);
    return false;
  }
  switch (arg.GetKind()) {
    case Arg::Kind::kOwn:
      return true;
    case Arg::Kind::kName:
      if (IsName(fitted)) return true;
      LogRefusal(L"not a name", fitted);
      return false;
    case Arg::Kind::kNames:
      if (AreNames(fitted)) return true;
      LogRefusal(L"not a list of names", fitted);
      return false;
    case Arg::Kind::kKey:
      fitted = pdmanswer::ReadKey(arg.GetText());
      return !fitted.IsEmpty();
    case Arg::Kind::kPath:
      if (HoldsDoubleQuote(fitted)) {
        CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                                 L"PDM request not sent, a file path holds a double quote: %s",
                                                 static_cast<const wchar_t*>(fitted));
        return false;
      }
      break;
    case Arg::Kind::kText:
      break;
  }
  if (place.insideDoubleQuotes && HoldsDoubleQuote(fitted)) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                             L"PDM request not sent, a text holds a double quote: %s",
                                             static_cast<const wchar_t*>(fitted));
    return false;
  }
  if (place.innermostQuote == kApostrophe) fitted.Replace(L"'", L"''");
  return true;
}

}  // namespace

Arg Key(const CString& key) { return Arg(Arg::Kind::kKey, key); }
Arg Path(const CString& path) { return Arg(Arg::Kind::kPath, path); }
Arg Text(const CString& text) { return Arg(Arg::Kind::kText, text); }
Arg Name(const CString& name) { return Arg(Arg::Kind::kName, name); }
Arg Names(const CString& names) { return Arg(Arg::Kind::kNames, names); }

bool IsName(const CString& name) {
  for (int i = 0; i < name.GetLength(); ++i) {
    if (!IsNameCharacter(name[i])) return false;
  }
  return true;
}
Arg Char(wchar_t ch) { return Arg(Arg::Kind::kOwn, CString(ch)); }

Arg Number(int number) {
  CString text;
  text.Format(L"%d", number);
  return Arg(Arg::Kind::kOwn, text);
}

bool Fill(CString& request, const wchar_t* templ, std::span<const Arg> args) {
  request.Empty();
  CString built;
  std::wstring openQuotes;
  std::size_t next = 0;
  for (const wchar_t* at = templ; *at != L'\0'; ++at) {
    const wchar_t ch = *at;
    if (ch == kApostrophe || ch == kDoubleQuote) {
      if (!openQuotes.empty() && openQuotes.back() == ch) {
        openQuotes.pop_back();
      } else {
        openQuotes.push_back(ch);
      }
      built.AppendChar(ch);
      continue;
    }
    if (ch != L'%' || (at[1] != L's' && at[1] != L'c' && at[1] != L'd' && at[1] != L'%')) {
      built.AppendChar(ch);
      continue;
    }
    ++at;
    if (*at == L'%') {
      built.AppendChar(L'%');
      continue;
    }
    if (next == args.size()) {
      zel::ReportDiagnostic(L"PDM request template has more places than arguments\n");
      return false;
    }
    CString fitted;
    if (!Fit(args[next++], PlaceOf(openQuotes), fitted)) return false;
    built += fitted;
  }
  if (next != args.size()) {
    zel::ReportDiagnostic(L"PDM request template has fewer places than arguments\n");
    return false;
  }
  request = built;
  return true;
}

// Joined, not formatted: a NUL in the value stays in the entry, so that the
// request that carries it is refused instead of sending the text before it.
CString FieldEntry(const CString& name, const CString& value) {
  if (HoldsDoubleQuote(value)) {
    CString doubled;
    for (int i = 0; i < value.GetLength(); ++i) {
      doubled.AppendChar(value[i]);
      if (value[i] == kApostrophe) doubled.AppendChar(kApostrophe);
    }
    return CString(L"'") + name + L"=" + doubled + L"'";
  }
  return CString(L"\"") + name + L"=" + value + L"\"";
}

CString ReadyFieldEntry(const CString& entry) {
  const int length = entry.GetLength();
  const bool doubleQuoted = length >= 2 && entry[0] == kDoubleQuote && entry[length - 1] == kDoubleQuote;
  const bool apostrophed = length >= 2 && entry[0] == kApostrophe && entry[length - 1] == kApostrophe;
  CString text = doubleQuoted || apostrophed ? entry.Mid(1, length - 2) : entry;
  if (doubleQuoted && !HoldsDoubleQuote(text)) return entry;
  if (apostrophed) {
    bool paired = true;
    for (int i = 0; i < text.GetLength() && paired; ++i) {
      if (text[i] != kApostrophe) continue;
      paired = i + 1 < text.GetLength() && text[i + 1] == kApostrophe;
      ++i;
    }
    if (paired) return entry;
    text.Replace(L"''", L"'");
  }
  if (!doubleQuoted && !apostrophed && text.FindOneOf(L"\"'") < 0) return entry;
  CString fresh;
  if (HoldsDoubleQuote(text)) {
    text.Replace(L"'", L"''");
    fresh.Format(L"'%s'", static_cast<const wchar_t*>(text));
  } else {
    fresh.Format(L"\"%s\"", static_cast<const wchar_t*>(text));
  }
  return fresh;
}

}  // namespace pdmquote
