#include "atlreg.h"

#include <cwctype>
#include <optional>
#include <string_view>

#include "zel/diag.h"
#include "zel/result.h"

namespace ATL {
namespace {

// ---------------------------------------------------------------------------
// The script as a tree

struct ScriptValue {
  std::wstring name;  // empty: the key's default value
  DWORD type = REG_SZ;
  std::wstring text;  // REG_SZ
  DWORD number = 0;   // REG_DWORD
};

enum class KeyFlag { kNone, kNoRemove, kForceRemove, kDelete };

struct ScriptKey;

struct KeyBody {
  std::vector<ScriptValue> values;
  std::vector<ScriptKey> subkeys;
};

struct ScriptKey {
  std::wstring name;
  KeyFlag flag = KeyFlag::kNone;
  std::optional<ScriptValue> defaultValue;
  KeyBody body;
};

struct ScriptRoot {
  HKEY key;
  KeyBody body;
};

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return true;
}

using Replacements = std::vector<std::pair<std::wstring, std::wstring>>;

// ---------------------------------------------------------------------------
// Tokens

enum class TokenKind { kOpen, kClose, kEquals, kWord, kQuoted };

struct Token {
  TokenKind kind;
  std::wstring text;  // words and quoted strings, replacements expanded
  std::size_t offset;
};

// Why a script was refused, for the diagnostic line.
struct ScriptError {
  const wchar_t* reason = nullptr;
  std::size_t offset = 0;
};

class Tokenizer {
 public:
  Tokenizer(std::wstring_view script, const Replacements& replacements, ScriptError& error)
      : script_(script), replacements_(replacements), error_(error) {}

  bool Run(std::vector<Token>& tokens) {
    for (;;) {
      while (pos_ < script_.size() && std::iswspace(static_cast<wint_t>(script_[pos_]))) ++pos_;
      if (pos_ == script_.size()) return true;
      const std::size_t start = pos_;
      const wchar_t c = script_[pos_];
      if (c == L'{' && !StartsBracedName()) {
        ++pos_;
        tokens.push_back(Token{TokenKind::kOpen, {}, start});
      } else if (c == L'}') {
        ++pos_;
        tokens.push_back(Token{TokenKind::kClose, {}, start});
      } else if (c == L'=') {
        ++pos_;
        tokens.push_back(Token{TokenKind::kEquals, {}, start});
      } else if (c == L'\'') {
        std::wstring text;
        if (!ReadQuoted(text)) return false;
        tokens.push_back(Token{TokenKind::kQuoted, std::move(text), start});
      } else {
        std::wstring text;
        if (!ReadWord(text)) return false;
        tokens.push_back(Token{TokenKind::kWord, std::move(text), start});
      }
    }
  }

 private:
  // A '{' that a name follows directly is a braced name such as a GUID; a
  // block's '{' stands alone.
  bool StartsBracedName() const {
    if (pos_ + 1 >= script_.size()) return false;
    const wchar_t next = script_[pos_ + 1];
    return !std::iswspace(static_cast<wint_t>(next)) && next != L'{' && next != L'}';
  }

  bool ReadWord(std::wstring& text) {
    const std::size_t start = pos_;
    if (script_[pos_] == L'{') {
      while (pos_ < script_.size() && script_[pos_] != L'}') {
        if (std::iswspace(static_cast<wint_t>(script_[pos_]))) return Fail(L"unterminated braced name", start);
        ++pos_;
      }
      if (pos_ == script_.size()) return Fail(L"unterminated braced name", start);
      ++pos_;
    } else {
      while (pos_ < script_.size() && !std::iswspace(static_cast<wint_t>(script_[pos_])) &&
             std::wstring_view(L"{}='").find(script_[pos_]) == std::wstring_view::npos) {
        ++pos_;
      }
    }
    return Expand(script_.substr(start, pos_ - start), start, text);
  }

  // 'text' with '' standing for one quote.
  bool ReadQuoted(std::wstring& text) {
    const std::size_t start = pos_++;
    std::wstring raw;
    for (;;) {
      if (pos_ == script_.size()) return Fail(L"unterminated quoted string", start);
      const wchar_t c = script_[pos_++];
      if (c != L'\'') {
        raw += c;
      } else if (pos_ < script_.size() && script_[pos_] == L'\'') {
        raw += L'\'';
        ++pos_;
      } else {
        break;
      }
    }
    return Expand(raw, start, text);
  }

  // %NAME% becomes its replacement, %% a percent sign.
  bool Expand(std::wstring_view raw, std::size_t offset, std::wstring& text) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != L'%') {
        text += raw[i];
        continue;
      }
      const std::size_t end = raw.find(L'%', i + 1);
      if (end == std::wstring_view::npos) return Fail(L"unterminated %replacement%", offset);
      const std::wstring_view name = raw.substr(i + 1, end - i - 1);
      if (name.empty()) {
        text += L'%';
      } else {
        const std::wstring* value = Find(name);
        if (value == nullptr) return Fail(L"unknown %replacement%", offset);
        text += *value;
      }
      i = end;
    }
    return true;
  }

  const std::wstring* Find(std::wstring_view name) const {
    for (const auto& [key, value] : replacements_) {
      if (EqualsIgnoringCase(key, name)) return &value;
    }
    return nullptr;
  }

  bool Fail(const wchar_t* reason, std::size_t offset) {
    error_ = ScriptError{reason, offset};
    return false;
  }

  std::wstring_view script_;
  const Replacements& replacements_;
  ScriptError& error_;
  std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Grammar

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, ScriptError& error) : tokens_(tokens), error_(error) {}

  bool Run(std::vector<ScriptRoot>& roots) {
    while (pos_ < tokens_.size()) {
      const Token& name = tokens_[pos_++];
      HKEY root = NULL;
      if (name.kind != TokenKind::kWord || (root = RootKey(name.text)) == NULL) {
        return Fail(L"a root key (HKCR, HKCU, HKLM, HKU) expected", name.offset);
      }
      if (!Take(TokenKind::kOpen)) return Fail(L"'{' expected after the root key", name.offset);
      ScriptRoot parsed{root, {}};
      if (!ParseBody(parsed.body, 1)) return false;
      roots.push_back(std::move(parsed));
    }
    return true;
  }

 private:
  // Deeper nesting than any registry needs is refused before it can exhaust
  // the stack.
  static constexpr int kMaxDepth = 64;

  static HKEY RootKey(std::wstring_view name) {
    static const struct {
      const wchar_t* shortName;
      const wchar_t* fullName;
      HKEY key;
    } kRoots[] = {
        {L"HKCR", L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKCU", L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKLM", L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKU", L"HKEY_USERS", HKEY_USERS},
    };
    for (const auto& root : kRoots) {
      if (EqualsIgnoringCase(name, root.shortName) || EqualsIgnoringCase(name, root.fullName)) return root.key;
    }
    return NULL;
  }

  bool ParseBody(KeyBody& body, int depth) {
    if (depth > kMaxDepth) return Fail(L"blocks nested too deeply", Offset());
    for (;;) {
      if (pos_ == tokens_.size()) return Fail(L"'}' missing at the end of the script", Offset());
      const Token& token = tokens_[pos_];
      if (token.kind == TokenKind::kClose) {
        ++pos_;
        return true;
      }
      if (IsKeyword(token, L"val")) {
        ++pos_;
        ScriptValue value;
        if (!ParseName(value.name)) return false;
        if (!Take(TokenKind::kEquals)) return Fail(L"'=' expected after a val name", token.offset);
        if (!ParseValue(value)) return false;
        body.values.push_back(std::move(value));
      } else {
        ScriptKey key;
        if (!ParseKey(key, depth)) return false;
        body.subkeys.push_back(std::move(key));
      }
    }
  }

  bool ParseKey(ScriptKey& key, int depth) {
    const Token& first = tokens_[pos_];
    if (IsKeyword(first, L"NoRemove")) {
      key.flag = KeyFlag::kNoRemove;
    } else if (IsKeyword(first, L"ForceRemove")) {
      key.flag = KeyFlag::kForceRemove;
    } else if (IsKeyword(first, L"Delete")) {
      key.flag = KeyFlag::kDelete;
    }
    if (key.flag != KeyFlag::kNone) ++pos_;
    if (!ParseName(key.name)) return false;
    if (Take(TokenKind::kEquals)) {
      ScriptValue value;
      if (!ParseValue(value)) return false;
      key.defaultValue = std::move(value);
    }
    if (Take(TokenKind::kOpen)) return ParseBody(key.body, depth + 1);
    return true;
  }

  bool ParseName(std::wstring& name) {
    if (pos_ == tokens_.size()) return Fail(L"a key or value name expected", Offset());
    const Token& token = tokens_[pos_];
    if ((token.kind != TokenKind::kWord && token.kind != TokenKind::kQuoted) || token.text.empty()) {
      return Fail(L"a key or value name expected", token.offset);
    }
    ++pos_;
    name = token.text;
    return true;
  }

  // s 'text' or d 'number'.
  bool ParseValue(ScriptValue& value) {
    if (pos_ + 1 >= tokens_.size()) return Fail(L"a value (s '...' or d '...') expected", Offset());
    const Token& type = tokens_[pos_];
    const Token& data = tokens_[pos_ + 1];
    if (data.kind != TokenKind::kQuoted) return Fail(L"a quoted value expected", data.offset);
    if (IsKeyword(type, L"s")) {
      value.type = REG_SZ;
      value.text = data.text;
    } else if (IsKeyword(type, L"d")) {
      value.type = REG_DWORD;
      if (!ParseNumber(data.text, value.number)) return Fail(L"a 32-bit number expected", data.offset);
    } else {
      return Fail(L"the value type s or d expected", type.offset);
    }
    pos_ += 2;
    return true;
  }

  // Decimal, or hexadecimal after 0x.
  static bool ParseNumber(std::wstring_view text, DWORD& number) {
    unsigned base = 10;
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
      base = 16;
      text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t result = 0;
    for (wchar_t c : text) {
      unsigned digit;
      if (c >= L'0' && c <= L'9') {
        digit = static_cast<unsigned>(c - L'0');
      } else if (base == 16 && std::iswxdigit(static_cast<wint_t>(c))) {
        digit = static_cast<unsigned>(std::towlower(static_cast<wint_t>(c)) - L'a' + 10);
      } else {
        return false;
      }
      result = result * base + digit;
      if (result > 0xFFFFFFFFu) return false;
    }
    number = static_cast<DWORD>(result);
    return true;
  }

  static bool IsKeyword(const Token& token, const wchar_t* keyword) {
    return token.kind == TokenKind::kWord && EqualsIgnoringCase(token.text, keyword);
  }

  bool Take(TokenKind kind) {
    if (pos_ < tokens_.size() && tokens_[pos_].kind == kind) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::size_t Offset() const {
    if (pos_ < tokens_.size()) return tokens_[pos_].offset;
    return tokens_.empty() ? 0 : tokens_.back().offset;
  }

  bool Fail(const wchar_t* reason, std::size_t offset) {
    error_ = ScriptError{reason, offset};
    return false;
  }

  const std::vector<Token>& tokens_;
  ScriptError& error_;
  std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Registry

HRESULT FromStatus(LSTATUS status) {
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

bool IsMissing(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// Closes the key when it goes out of scope.
class OpenKey {
 public:
  OpenKey() = default;
  ~OpenKey() {
    if (key_ != NULL) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY* Out() { return &key_; }
  operator HKEY() const { return key_; }

 private:
  HKEY key_ = NULL;
};

constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;

HRESULT SetValue(HKEY key, const ScriptValue& value) {
  const BYTE* data;
  DWORD size;
  if (value.type == REG_DWORD) {
    data = reinterpret_cast<const BYTE*>(&value.number);
    size = sizeof value.number;
  } else {
    data = reinterpret_cast<const BYTE*>(value.text.c_str());
    size = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
  }
  return FromStatus(RegSetValueExW(key, value.name.empty() ? NULL : value.name.c_str(), 0, value.type, data, size));
}

HRESULT DeleteTreeIfPresent(HKEY parent, const std::wstring& name) {
  const LSTATUS status = RegDeleteTreeW(parent, name.c_str());
  return IsMissing(status) ? S_OK : FromStatus(status);
}

bool HasSubKeys(HKEY key) {
  wchar_t name[MAX_PATH];
  DWORD length = MAX_PATH;
  const LSTATUS status = RegEnumKeyExW(key, 0, name, &length, NULL, NULL, NULL, NULL);
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

HRESULT Register(HKEY key, const KeyBody& body) {
  for (const ScriptValue& value : body.values) RETURN_IF_FAILED(SetValue(key, value));
  for (const ScriptKey& subkey : body.subkeys) {
    if (subkey.flag == KeyFlag::kDelete) {
      RETURN_IF_FAILED(DeleteTreeIfPresent(key, subkey.name));
      continue;
    }
    if (subkey.flag == KeyFlag::kForceRemove) RETURN_IF_FAILED(DeleteTreeIfPresent(key, subkey.name));
    OpenKey opened;
    RETURN_IF_FAILED(FromStatus(RegCreateKeyExW(key, subkey.name.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, kAccess,
                                                NULL, opened.Out(), NULL)));
    if (subkey.defaultValue) RETURN_IF_FAILED(SetValue(opened, *subkey.defaultValue));
    RETURN_IF_FAILED(Register(opened, subkey.body));
  }
  return S_OK;
}

HRESULT Unregister(HKEY key, const KeyBody& body) {
  for (const ScriptValue& value : body.values) {
    const LSTATUS status = RegDeleteValueW(key, value.name.c_str());
    if (!IsMissing(status)) RETURN_IF_FAILED(FromStatus(status));
  }
  for (const ScriptKey& subkey : body.subkeys) {
    if (subkey.flag == KeyFlag::kDelete) continue;
    bool keep;
    {
      OpenKey opened;
      const LSTATUS status = RegOpenKeyExW(key, subkey.name.c_str(), 0, kAccess, opened.Out());
      if (IsMissing(status)) continue;
      RETURN_IF_FAILED(FromStatus(status));
      if (subkey.flag != KeyFlag::kForceRemove) RETURN_IF_FAILED(Unregister(opened, subkey.body));
      keep = subkey.flag == KeyFlag::kNoRemove || (subkey.flag == KeyFlag::kNone && HasSubKeys(opened));
    }
    if (keep) continue;
    RETURN_IF_FAILED(DeleteTreeIfPresent(key, subkey.name));
  }
  return S_OK;
}

// ASCII or UTF-8; false for a malformed sequence. A null byte ends the
// script (resource compilers may pad with them).
bool DecodeUtf8(const char* bytes, std::size_t size, std::wstring& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  std::size_t i = 0;
  if (size >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) i = 3;
  while (i < size && s[i] != 0) {
    const unsigned char lead = s[i];
    int extra;
    char32_t c;
    if (lead < 0x80) {
      extra = 0;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      c = lead & 0x07;
    } else {
      return false;
    }
    if (size - i - 1 < static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    text += static_cast<wchar_t>(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

void ReportScriptError(const ScriptError& error) {
  std::wstring line = L"registry script refused: ";
  line += error.reason;
  line += L" (at character " + std::to_wstring(error.offset) + L")\n";
  zel::ReportDiagnostic(line.c_str());
}

}  // namespace

HRESULT CRegObject::AddReplacement(LPCOLESTR key, LPCOLESTR item) {
  if (key == NULL || item == NULL) return E_INVALIDARG;
  return zel::GuardComEntry("CRegObject::AddReplacement", [&] {
    replacements_.emplace_back(key, item);
    return S_OK;
  });
}

HRESULT CRegObject::ClearReplacements() {
  replacements_.clear();
  return S_OK;
}

HRESULT CRegObject::StringRegister(LPCOLESTR script) {
  if (script == NULL) return E_INVALIDARG;
  return zel::GuardComEntry("CRegObject::StringRegister", [&] { return Run(script, true); });
}

HRESULT CRegObject::StringUnregister(LPCOLESTR script) {
  if (script == NULL) return E_INVALIDARG;
  return zel::GuardComEntry("CRegObject::StringUnregister", [&] { return Run(script, false); });
}

HRESULT CRegObject::ScriptUpdate(const char* bytes, std::size_t size, BOOL bRegister) {
  if (bytes == NULL && size != 0) return E_INVALIDARG;
  return zel::GuardComEntry("CRegObject::ScriptUpdate", [&] {
    std::wstring script;
    if (!DecodeUtf8(bytes, size, script)) {
      zel::ReportDiagnostic(L"registry script refused: not ASCII or UTF-8\n");
      return DISP_E_EXCEPTION;
    }
    return Run(script, bRegister != FALSE);
  });
}

HRESULT CRegObject::Run(const std::wstring& script, bool registering) {
  ScriptError error;
  std::vector<Token> tokens;
  std::vector<ScriptRoot> roots;
  if (!Tokenizer(script, replacements_, error).Run(tokens) || !Parser(tokens, error).Run(roots)) {
    ReportScriptError(error);
    return DISP_E_EXCEPTION;
  }
  for (const ScriptRoot& root : roots) {
    RETURN_IF_FAILED(registering ? Register(root.key, root.body) : Unregister(root.key, root.body));
  }
  return S_OK;
}

}  // namespace ATL
