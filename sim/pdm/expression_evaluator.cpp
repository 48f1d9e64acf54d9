/*
 * Evaluates the client's expressions against the model: literal text in which #, @ and $ forms are
 * replaced by fields, settings, symbols, query results and function values. One Evaluating object
 * serves each call; its Template walks the text and hands bracketed forms to BracketForm or
 * SymbolForm, and queries and some functions come back to Template for nested text. The record in
 * scope travels down as a parameter, and Query swaps it for the record it found. A form that
 * cannot be read yields "" and is listed as unknown; one that is read but has no value is not
 * listed.
 */
#include "sim/pdm/expression_evaluator.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <optional>

namespace sim::pdm {
namespace {

// The same value as npos, so substr(0, kNone) takes the whole text; several callers lean on that
// when they find no separator.
constexpr std::wstring_view::size_type kNone = std::wstring_view::npos;

bool IsNameChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_'; }

// Empty text is no name, so "#()" ends as an unknown form and "=5" is no readable condition.
bool IsName(std::wstring_view text) {
  if (text.empty()) return false;
  for (wchar_t c : text) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

std::wstring_view Trim(std::wstring_view text) {
  const auto first = text.find_first_not_of(L" \t");
  if (first == kNone) return {};
  const auto last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The parenthesis that closes the one at `open`; parentheses inside double
// quotes do not count.
std::wstring_view::size_type FindClosing(std::wstring_view text, std::wstring_view::size_type open) {
  // Zero until the loop counts the parenthesis at `open` itself: in "(a(b)c)" the depth goes 1, 2,
  // 1, 0 and the position of the last character, 6, is returned.
  int depth = 0;
  bool quoted = false;
  for (auto i = open; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'"') quoted = !quoted;
    if (quoted) continue;
    if (c == L'(') ++depth;
    if (c == L')' && --depth == 0) return i;
  }
  return kNone;
}

// Where `token` (letter case aside) first stands outside SQL literals and
// outside parentheses; npos when nowhere.
std::wstring_view::size_type FindTopLevel(std::wstring_view text, std::wstring_view token) {
  bool literal = false;
  int depth = 0;
  for (auto i = std::wstring_view::size_type{0}; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\'') literal = !literal;
    if (literal) continue;
    // Tested before the depth changes, so that a token which is itself a parenthesis can be found:
    // Condition looks for ")" this way.
    if (depth == 0 && StartsWithIgnoringCase(text.substr(i), token)) return i;
    if (c == L'(') ++depth;
    if (c == L')') --depth;
  }
  return kNone;
}

// A double-quoted word at the start of `text` (its text in *word), or else a
// bare word up to the next blank. Returns what follows it.
std::optional<std::wstring_view> TakeWord(std::wstring_view text, std::wstring_view* word) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == L'"') {
    // The word ends at the next double quote, which cannot be escaped: from "A=1 AND B=2" #NAME
    // the word is A=1 AND B=2, and #NAME with the blank before it is returned.
    const auto close = text.find(L'"', 1);
    if (close == kNone) return std::nullopt;
    *word = text.substr(1, close - 1);
    return text.substr(close + 1);
  }
  const auto end = text.find_first_of(L" \t");
  *word = text.substr(0, end);
  return end == kNone ? std::wstring_view() : text.substr(end);
}

// An SQL string literal, optionally prefixed by N, with its apostrophes
// doubled inside: the whole of `text` or nothing.
std::optional<std::wstring> SqlLiteral(std::wstring_view text) {
  if (!text.empty() && (text.front() == L'N' || text.front() == L'n')) text.remove_prefix(1);
  if (text.size() < 2 || text.front() != L'\'' || text.back() != L'\'') return std::nullopt;
  std::wstring value;
  for (auto i = std::wstring_view::size_type{1}; i + 1 < text.size(); ++i) {
    if (text[i] == L'\'') {
      // An apostrophe inside needs a second one that is not the closing one. N'it''s' gives it's,
      // while 'a'' is refused, since its last apostrophe would have to serve twice.
      if (text[i + 1] != L'\'' || i + 2 == text.size()) return std::nullopt;
      ++i;
    }
    value += text[i];
  }
  return value;
}

// "UPPER(x)" gives x.
std::optional<std::wstring_view> InsideUpper(std::wstring_view text) {
  if (!StartsWithIgnoringCase(text, L"UPPER(") || text.back() != L')') return std::nullopt;
  // UPPER( has 6 characters and the closing parenthesis 1: UPPER(NAME), 11 long, leaves the 4
  // characters from position 6.
  return Trim(text.substr(6, text.size() - 7));
}

// Where a condition's operator stands: the first "=" or " LIKE " outside an
// SQL literal.
struct Operator {
  std::wstring_view::size_type position;
  std::wstring_view::size_type length;
  bool like;
};

std::optional<Operator> FindOperator(std::wstring_view condition) {
  bool literal = false;
  for (auto i = std::wstring_view::size_type{0}; i < condition.size(); ++i) {
    if (condition[i] == L'\'') literal = !literal;
    if (literal) continue;
    if (condition[i] == L'=') return Operator{i, 1, false};
    if (StartsWithIgnoringCase(condition.substr(i), L" LIKE ")) return Operator{i, 6, true};
  }
  return std::nullopt;
}

// Handles one pattern element per call and recurses on what is left; text and pattern have to run
// out together. Letter case counts here, so a caller that ignores it passes both sides in upper
// case.
bool LikeFrom(std::wstring_view text, std::wstring_view pattern) {
  if (pattern.empty()) return text.empty();
  const wchar_t head = pattern.front();
  if (head == L'%') {
    // Lets % stand for no character, then one, up to the whole rest, which is why skip may equal
    // text.size(). With text AB1 and pattern %1 the match comes at skip 2.
    for (auto skip = std::wstring_view::size_type{0}; skip <= text.size(); ++skip) {
      if (LikeFrom(text.substr(skip), pattern.substr(1))) return true;
    }
    return false;
  }
  if (text.empty()) return false;
  if (head == L'_') return LikeFrom(text.substr(1), pattern.substr(1));
  if (head == L'[') {
    // The search starts at 2 so that the set holds at least one character: []] is the set of one
    // closing bracket. Without a closing bracket the [ falls through to the last line and matches
    // itself.
    const auto close = pattern.find(L']', 2);
    if (close != kNone) {
      std::wstring_view set = pattern.substr(1, close - 1);
      // [^a] accepts any character but a, while [^] is the set that holds ^ itself.
      const bool negated = set.size() > 1 && set.front() == L'^';
      if (negated) set.remove_prefix(1);
      bool inSet = false;
      for (auto i = std::wstring_view::size_type{0}; i < set.size(); ++i) {
        // A range needs a character on both sides of the dash, so the dash in [a-] is itself a
        // member. In [0-9x] the loop reads 0-9 at i = 0 and x at i = 3.
        if (i + 2 < set.size() && set[i + 1] == L'-') {
          inSet = inSet || (text.front() >= set[i] && text.front() <= set[i + 2]);
          i += 2;
        } else {
          inSet = inSet || text.front() == set[i];
        }
      }
      return inSet != negated && LikeFrom(text.substr(1), pattern.substr(close + 1));
    }
  }
  return text.front() == head && LikeFrom(text.substr(1), pattern.substr(1));
}

// One evaluation: the model, the unknown forms met, and the way in.
class Evaluating {
 public:
  explicit Evaluating(const PdmModel& model) : model_(model) {}

  std::vector<std::wstring> TakeUnknownForms() { return std::move(unknown_); }

  std::optional<RecordTest> ConditionOf(std::wstring_view condition, const Record* scope) {
    return Condition(condition, scope);
  }

  bool TooDeep() const { return tooDeep_; }

  // A template: literal text with expressions in it.
  std::wstring Template(std::wstring_view text, const Record* scope) {
    // The client refuses an expression nested deeper than it reads, rather
    // than run out of stack on it.
    if (depth_ >= kMaxNesting) tooDeep_ = true;
    // Once set, the flag stays: the outer calls get empty pieces and unwind, and EvaluateFor then
    // drops the text put together so far.
    if (tooDeep_) return {};
    ++depth_;
    std::wstring out = TemplateAtThisDepth(text, scope);
    --depth_;
    return out;
  }

 private:
  std::wstring TemplateAtThisDepth(std::wstring_view text, const Record* scope) {
    std::wstring out;
    std::wstring_view::size_type i = 0;
    while (i < text.size()) {
      const wchar_t c = text[i];
      const bool opens = i + 1 < text.size() && text[i + 1] == L'(';
      if ((c == L'#' || c == L'@' || c == L'$') && opens) {
        const auto close = FindClosing(text, i + 1);
        if (close == kNone) {
          // An unclosed form takes the rest of the text with it: a#(b gives a, and #(b is
          // reported.
          out += Unknown(text.substr(i));
          break;
        }
        const std::wstring_view form = text.substr(i, close + 1 - i);
        const std::wstring_view inside = text.substr(i + 2, close - i - 2);
        out += c == L'$' ? SymbolForm(form, inside) : BracketForm(form, inside, scope);
        i = close + 1;
      } else if ((c == L'#' || c == L'$') && i + 1 < text.size() && IsNameChar(text[i + 1])) {
        auto end = i + 1;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        // The name runs as far as name characters go: #NAME_2.dwg reads the field NAME_2. To end
        // it earlier it has to stand in parentheses, as in #(NAME)_2.
        const std::wstring_view name = text.substr(i + 1, end - i - 1);
        // What the symbol or field holds is inserted as it is; forms inside it are not evaluated.
        out += c == L'$' ? model_.Symbol(name).value_or(L"") : Field(name, scope);
        i = end;
      } else {
        out += c;
        ++i;
      }
    }
    return out;
  }

  std::wstring Unknown(std::wstring_view form) {
    unknown_.emplace_back(form);
    return {};
  }

  static std::wstring TrueFalse(bool value) { return value ? L"TRUE" : L"FALSE"; }
  static bool InList(std::wstring_view list, std::wstring_view entry) {
    // Running up to list.size() inclusive gives an empty list one entry, the empty one: InList("",
    // "") is true, which isMemberOfGroup has to guard against. The min turns a missing ";" into
    // the end of the list.
    for (std::size_t start = 0; start <= list.size();) {
      const auto end = std::min(list.find(L';', start), list.size());
      if (EqualsIgnoringCase(Trim(list.substr(start, end - start)), entry)) return true;
      start = end + 1;
    }
    return false;
  }

  static std::wstring Field(std::wstring_view name, const Record* scope) {
    return scope != nullptr ? scope->Field(name).value_or(L"") : L"";
  }

  // #(...) and @(...).
  std::wstring BracketForm(std::wstring_view form, std::wstring_view inside, const Record* scope) {
    // The prefixes tested here and below end in a character that no name can hold, so a plain
    // field such as #(DTY) or #(where) passes them and reaches the name test near the end.
    if (StartsWithIgnoringCase(inside, L"INI:")) {
      const std::wstring_view rest = inside.substr(4);
      // Only the first colon splits: INI:A:B:C asks for A and B:C.
      const auto colon = rest.find(L':');
      if (colon == kNone) return Unknown(form);
      return model_.Configuration(rest.substr(0, colon), rest.substr(colon + 1)).value_or(L"");
    }
    if (StartsWithIgnoringCase(inside, L"DTYID:")) {
      const std::wstring_view rest = inside.substr(6);
      const auto colon = rest.find(L':');
      if (colon == kNone) return Unknown(form);
      return model_.DocumentTypeSetting(rest.substr(0, colon), rest.substr(colon + 1)).value_or(L"");
    }
    if (StartsWithIgnoringCase(inside, L"DTYDocTypes:Ext0="))
      return model_.DocumentTypesOfExtension(inside.substr(17)).value_or(L"");
    if (StartsWithIgnoringCase(inside, L"DTY:")) {
      const auto type = scope != nullptr ? scope->Field(L"FILE_TYPE") : std::nullopt;
      return type ? model_.DocumentTypeSetting(*type, inside.substr(4)).value_or(L"") : L"";
    }
    if (StartsWithIgnoringCase(inside, L"CFGAttribute "))
      return model_.Attribute(Trim(inside.substr(13))).value_or(L"");
    if (StartsWithIgnoringCase(inside, L"Appl:")) return model_.ApplicationValue(inside.substr(5)).value_or(L"");
    if (StartsWithIgnoringCase(inside, L"where ")) return Query(form, inside.substr(6), scope);
    if (StartsWithIgnoringCase(inside, L"ZELKEYfromPath ")) return KeyOfPath(form, inside.substr(15));
    if (!inside.empty() && inside.front() == L'=') return Function(form, inside, scope);
    if (EqualsIgnoringCase(inside, L"status:id")) return Field(L"STATUS_ID", scope);
    if (StartsWithIgnoringCase(inside, L"call FindCurrentRevision ")) {
      const Record* document = model_.FindRecord(Folder::kDocuments, Trim(inside.substr(25)));
      return Field(L"CurrentRevisionKey", document);
    }
    if (IsName(inside)) return Field(inside, scope);
    return Unknown(form);
  }

  std::wstring Query(std::wstring_view form, std::wstring_view rest, const Record* scope) {
    // `rest` is the database, the condition (in double quotes if it holds blanks) and the result
    // expression: db=F "A=1" #B gives field B of the first record of F whose field A is 1.
    std::wstring_view database;
    std::wstring_view condition;
    const auto afterDatabase = TakeWord(rest, &database);
    if (!afterDatabase || !StartsWithIgnoringCase(database, L"db=")) return Unknown(form);
    const auto expression = TakeWord(*afterDatabase, &condition);
    const auto folder = PdmModel::FolderNamed(database.substr(3));
    if (!expression || !folder) return Unknown(form);
    const auto meets = Condition(Trim(condition), scope);
    if (!meets) return Unknown(form);
    if (const auto candidates = Candidates(*folder, Trim(condition), scope)) {
      for (const Record* record : *candidates) {
        // The record found becomes the scope, so #NAME in the expression reads from it, while
        // #NAME in the condition was read from the record outside. The first match ends the query.
        if ((*meets)(*record)) return Template(Trim(*expression), record);
      }
      return {};
    }
    for (const Record& record : model_.Records(*folder)) {
      if ((*meets)(record)) return Template(Trim(*expression), &record);
    }
    return {};
  }

  // For a condition that is one equality of a field with a value, the
  // records that can meet it, found through the model's indexes; nullopt
  // for any other condition (every record is tried).
  std::optional<std::vector<const Record*>> Candidates(Folder folder, std::wstring_view condition,
                                                       const Record* scope) {
    // Has to agree with Condition on what is a single equality: a list that lacks a matching
    // record would lose the result, while one with too many is harmless, since Query still applies
    // the full test.
    if (FindTopLevel(condition, L" AND ") != kNone || FindTopLevel(condition, L" IN ") != kNone) return std::nullopt;
    const auto op = FindOperator(condition);
    if (!op || op->like) return std::nullopt;
    std::wstring_view field = Trim(condition.substr(0, op->position));
    std::wstring_view value = Trim(condition.substr(op->position + op->length));
    if (const auto upper = InsideUpper(field)) field = *upper;
    if (const auto upper = InsideUpper(value)) value = *upper;
    if (!IsName(field) || value.empty()) return std::nullopt;
    std::wstring wanted;
    if (const auto literal = SqlLiteral(value)) {
      wanted = *literal;
    } else if (value.find_first_of(L" \t'") == kNone) {
      // Evaluated once more: the forms it does not know are reported once.
      const std::size_t reported = unknown_.size();
      wanted = Template(value, scope);
      unknown_.resize(reported);
    } else {
      return std::nullopt;
    }
    // Equal texts are equal in upper case too: the index holds each value
    // in upper case, and the condition itself then decides.
    return model_.RecordsWithField(folder, field, UpperCase(wanted));
  }

  // FIELD=value, FIELD = 'literal', UPPER(FIELD) = UPPER(N'literal') and the
  // same with LIKE; FIELD IN ('a', N'b'); conditions joined by AND, and a
  // condition in parentheses. A bare value is evaluated where the query
  // stands ("ZELKEY=#ZELKEY" is the record of the document in scope).
  std::optional<std::function<bool(const Record&)>> Condition(std::wstring_view condition, const Record* scope) {
    condition = Trim(condition);
    // Strips the parentheses only when the first one closes at the very end. For (A=1) the search
    // in A=1) gives 3, which is 5 - 2. For (A=1) AND (B=2) it gives 3 too, but 15 - 2 is 13, so
    // the text goes on to be split at AND.
    if (!condition.empty() && condition.front() == L'(' &&
        FindTopLevel(condition.substr(1), L")") == condition.size() - 2)
      return Condition(condition.substr(1, condition.size() - 2), scope);
    // AND has to be split off before the operator is looked for; otherwise the value of A in A=1
    // AND B=2 would read as 1 AND B=2. The recursion splits the right part again, and 5 is the
    // length of the token with its blanks.
    if (const auto at = FindTopLevel(condition, L" AND "); at != kNone) {
      auto left = Condition(condition.substr(0, at), scope);
      auto right = Condition(condition.substr(at + 5), scope);
      // One unreadable part makes the whole condition unreadable; dropping just that part would
      // let more records match.
      if (!left || !right) return std::nullopt;
      return [left = *left, right = *right](const Record& record) { return left(record) && right(record); };
    }
    if (const auto at = FindTopLevel(condition, L" IN "); at != kNone) return InList(condition, at);
    const auto op = FindOperator(condition);
    if (!op) return std::nullopt;
    std::wstring_view field = Trim(condition.substr(0, op->position));
    std::wstring_view value = Trim(condition.substr(op->position + op->length));
    bool ignoreCase = false;
    // UPPER on one side is enough to ignore case, because both texts are then compared in upper
    // case.
    if (const auto upper = InsideUpper(field)) {
      field = *upper;
      ignoreCase = true;
    }
    if (const auto upper = InsideUpper(value)) {
      value = *upper;
      ignoreCase = true;
    }
    if (!IsName(field) || value.empty()) return std::nullopt;
    std::wstring wanted;
    if (const auto literal = SqlLiteral(value)) {
      wanted = *literal;
    } else if (value.find_first_of(L" \t'") == kNone) {
      // Evaluated now, once for the whole query and not for each record. A bare value may be a
      // form, but one without blanks or apostrophes.
      wanted = Template(value, scope);
    } else {
      return std::nullopt;
    }
    if (ignoreCase) wanted = UpperCase(wanted);
    // The test keeps its own copies: the views point into the condition's text, and the test may
    // be called after that text is gone.
    return [field = std::wstring(field), wanted, ignoreCase, like = op->like](const Record& record) {
      const auto stored = record.Field(field);
      // A record without the field meets no condition on it, not even one against an empty literal
      // or LIKE '%'.
      if (!stored) return false;
      const std::wstring text = ignoreCase ? UpperCase(*stored) : *stored;
      return like ? MatchesLikePattern(text, wanted) : text == wanted;
    };
  }

  // FIELD IN (literal, ...), UPPER(FIELD) IN (...) comparing in upper case.
  static std::optional<std::function<bool(const Record&)>> InList(std::wstring_view condition,
                                                                  std::wstring_view::size_type at) {
    std::wstring_view field = Trim(condition.substr(0, at));
    std::wstring_view list = Trim(condition.substr(at + 4));
    bool ignoreCase = false;
    if (const auto upper = InsideUpper(field)) {
      field = *upper;
      ignoreCase = true;
    }
    if (!IsName(field) || list.size() < 2 || list.front() != L'(' || list.back() != L')') return std::nullopt;
    list = list.substr(1, list.size() - 2);
    std::vector<std::wstring> wanted;
    while (!list.empty()) {
      // Commas inside literals do not count, so 'a,b' stays one entry.
      const auto comma = FindTopLevel(list, L",");
      const auto literal = SqlLiteral(Trim(list.substr(0, comma)));
      if (!literal) return std::nullopt;
      wanted.push_back(ignoreCase ? UpperCase(*literal) : *literal);
      if (comma == kNone) break;
      list = list.substr(comma + 1);
    }
    return [field = std::wstring(field), wanted, ignoreCase](const Record& record) {
      const auto stored = record.Field(field);
      if (!stored) return false;
      const std::wstring text = ignoreCase ? UpperCase(*stored) : *stored;
      return std::find(wanted.begin(), wanted.end(), text) != wanted.end();
    };
  }

  std::wstring KeyOfPath(std::wstring_view form, std::wstring_view argument) {
    argument = Trim(argument);
    if (argument.size() < 2 || argument.front() != L'"' || argument.back() != L'"') return Unknown(form);
    const Record* document = model_.FindDocumentByPath(argument.substr(1, argument.size() - 2));
    return document != nullptr ? document->key : L"0";
  }

  // chkexist over the reference elements: "db=XREF_ELEMENT CHILD_ZELKEY=k",
  // optionally narrowed to the engineering documents' relationships, which
  // every reference of the model is. Whether a document references k.
  std::wstring ReferenceExists(std::wstring_view form, std::wstring_view query) {
    constexpr std::wstring_view kHead = L"db=XREF_ELEMENT CHILD_ZELKEY=";
    constexpr std::wstring_view kEngineering = L"AND RELATIONSHIP_ID like 'ZEL.XREF.DOC.ENG%'";
    query = Trim(query);
    if (query.size() <= kHead.size() || !EqualsIgnoringCase(query.substr(0, kHead.size()), kHead)) return Unknown(form);
    query.remove_prefix(kHead.size());
    const auto blank = query.find(L' ');
    const std::wstring_view child = query.substr(0, blank);
    const std::wstring_view rest = blank == kNone ? std::wstring_view() : Trim(query.substr(blank));
    // Any other narrowing is reported as unknown; ignoring it could answer TRUE for a reference it
    // excludes.
    if (child.empty() || (!rest.empty() && !EqualsIgnoringCase(rest, kEngineering))) return Unknown(form);
    for (const Record& reference : model_.ParentReferences()) {
      if (reference.Field(L"X_CHILD_ZELKEY").value_or(L"") == child) return TrueFalse(true);
    }
    return TrueFalse(false);
  }

  // #(=f(...)) and #(==f(...)). The rights of the document in scope are its
  // fields DynamicRights and StaticRights, each a ";"-list; the user's groups
  // are the symbol USERGROUPS, a ";"-list too.
  std::wstring Function(std::wstring_view form, std::wstring_view inside, const Record* scope) {
    // Takes off = or ==. Of ==crdynamic("A") this leaves crdynamic("A"), whose parenthesis at 9
    // ends the name; the argument is "A", still with its quotes.
    inside.remove_prefix(inside.size() > 1 && inside[1] == L'=' ? 2 : 1);
    const auto open = inside.find(L'(');
    if (open == kNone || inside.back() != L')') return Unknown(form);
    const std::wstring_view name = Trim(inside.substr(0, open));
    std::wstring_view argument = Trim(inside.substr(open + 1, inside.size() - open - 2));
    if (EqualsIgnoringCase(name, L"fieldtype") && argument.size() >= 2 && argument.front() == L'"' &&
        argument.back() == L'"') {
      return model_.FieldType(argument.substr(1, argument.size() - 2)).value_or(L"");
    }
    if (EqualsIgnoringCase(name, L"isJobServer") && argument.empty())
      return TrueFalse(model_.ApplicationValue(L"JobServer").value_or(L"") == L"1");
    if (argument.size() < 2 || argument.front() != L'"' || argument.back() != L'"') return Unknown(form);
    const std::wstring_view quoted = argument.substr(1, argument.size() - 2);
    // The right is compared as written, while chkexist and isMemberOfGroup evaluate their argument
    // first. Without a document in scope the list is empty, and a named right answers FALSE.
    if (EqualsIgnoringCase(name, L"crdynamic")) return TrueFalse(InList(Field(L"DynamicRights", scope), quoted));
    if (EqualsIgnoringCase(name, L"crstatic")) return TrueFalse(InList(Field(L"StaticRights", scope), quoted));
    if (EqualsIgnoringCase(name, L"chkexist")) return ReferenceExists(form, Template(quoted, scope));
    if (EqualsIgnoringCase(name, L"isMemberOfGroup")) {
      const std::wstring groups = Template(quoted, scope);
      const std::wstring own = model_.Symbol(L"USERGROUPS").value_or(L"");
      bool member = false;
      // One common group is enough: for A;B against the user's B;C the second round finds B. Empty
      // entries, as after a trailing ";", are skipped, since a user without groups would otherwise
      // match them.
      for (std::size_t start = 0; start <= groups.size() && !member;) {
        const auto end = std::min(groups.find(L';', start), groups.size());
        const std::wstring_view group = Trim(std::wstring_view(groups).substr(start, end - start));
        member = !group.empty() && InList(own, group);
        start = end + 1;
      }
      return TrueFalse(member);
    }
    return Unknown(form);
  }

  // $(NAME), $(NAME:-default), $(NAME:|+) (ends with a separator), $(NAME:|-) (does not).
  std::wstring SymbolForm(std::wstring_view form, std::wstring_view inside) {
    const auto colon = inside.find(L':');
    const std::wstring_view name = inside.substr(0, colon);
    if (!IsName(name)) return Unknown(form);
    const std::optional<std::wstring> value = model_.Symbol(name);
    if (colon == kNone) return value.value_or(L"");
    const std::wstring_view modifier = inside.substr(colon + 1);
    // The default stands in only when the model returns no value; an empty text it returns is
    // kept. The default is copied as written, so forms in it are not evaluated.
    if (!modifier.empty() && modifier.front() == L'-') return value ? *value : std::wstring(modifier.substr(1));
    if (modifier == L"|+") {
      if (!value) return {};
      const wchar_t last = value->back();
      return last == L'\\' || last == L'/' ? *value : *value + L'\\';
    }
    if (modifier == L"|-") {
      // Takes off all trailing separators, so C:\a\/ gives C:\a; an unset symbol gives "".
      std::wstring folder = value.value_or(L"");
      while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
      return folder;
    }
    return Unknown(form);
  }

  const PdmModel& model_;
  std::vector<std::wstring> unknown_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace

bool MatchesLikePattern(std::wstring_view text, std::wstring_view pattern) { return LikeFrom(text, pattern); }

Evaluation ExpressionEvaluator::Evaluate(std::wstring_view expression) const {
  return EvaluateFor(expression, model_.CurrentDocument());
}

Evaluation ExpressionEvaluator::EvaluateFor(std::wstring_view expression, const Record* scope) const {
  Evaluating evaluating(model_);
  std::wstring text = evaluating.Template(expression, scope);
  // An expression nested too deep gives no text at all, only the flag and the forms met until
  // then, as a partial text could pass for a result.
  if (evaluating.TooDeep()) return Evaluation{std::wstring(), evaluating.TakeUnknownForms(), true};
  return Evaluation{std::move(text), evaluating.TakeUnknownForms()};
}

std::optional<RecordTest> ExpressionEvaluator::ConditionFor(std::wstring_view condition, const Record* scope) const {
  // This object may end with the call: the test returned holds copies and does not refer back to
  // it.
  Evaluating evaluating(model_);
  return evaluating.ConditionOf(condition, scope);
}

}  // namespace sim::pdm
