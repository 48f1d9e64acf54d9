// The two-request queries: a "___ForRela" or "___ForAllRela" procedure makes
// the PDM append one group per document to a collecting symbol, and one
// expression reads the symbol back.
#include <vector>

#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmAnswer.h"
#include "zel/result.h"

using pdmquote::Key;
using pdmquote::Text;

namespace {

constexpr wchar_t kValuesSymbol[] = L"CrvKestranaValues";
constexpr wchar_t kDrawingKeysSymbol[] = L"RelatedDrawingZELKeys";

// The collecting symbols live in the one PDM client, whatever gateway object
// asks: a query that starts while another one filling the same symbol waits
// for its answer (the call pumps messages, so an automation call or a host
// event can come in) would clear and overwrite what the first one collects.
bool g_bCollectingValues = false;
bool g_bCollectingDrawingKeys = false;

class CollectingScope {
 public:
  CollectingScope(bool& flag, const wchar_t* symbol) : m_flag(flag), m_bOwner(!flag) {
    if (m_bOwner) {
      m_flag = true;
    } else {
      CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                               L"PDM query not sent, another query is collecting into %s", symbol);
    }
  }
  ~CollectingScope() {
    if (m_bOwner) m_flag = false;
  }
  CollectingScope(const CollectingScope&) = delete;
  CollectingScope& operator=(const CollectingScope&) = delete;

  bool Owns() const { return m_bOwner; }

 private:
  bool& m_flag;
  const bool m_bOwner;
};

// One group of a reply: its text, and whether its ">" really ends it. A
// group's ">" is followed by the next group's "<" (after its blank) or by the
// end of the reply (line ends there belong to no group); anything else there
// means that a value held a ">".
struct ReplyGroup {
  CString text;
  bool whole = true;
};

// The groups in reply order: from a "<" to the first ">" after it. What
// follows the last ">" is no group; after a broken one the next "<" starts
// the next group.
std::vector<ReplyGroup> SplitGroups(const CString& reply) {
  std::vector<ReplyGroup> groups;
  int at = 0;
  while (at < reply.GetLength()) {
    const int open = reply.Find(L'<', at);
    if (open < 0) break;
    const int close = reply.Find(L'>', open + 1);
    if (close < 0) break;
    int next = close + 1;
    while (next < reply.GetLength() && reply[next] == L' ') ++next;
    const CString rest = reply.Mid(next);
    const bool atEnd = rest.SpanIncluding(L" \r\n") == rest;
    groups.push_back({reply.Mid(open + 1, close - open - 1), atEnd || reply[next] == L'<'});
    at = close + 1;
  }
  return groups;
}

// The key and then every value of a group; an empty value (also the last
// one) is a value.
std::vector<CString> SplitFields(const CString& group) {
  std::vector<CString> fields;
  int start = 0;
  for (;;) {
    const int bar = group.Find(L'|', start);
    if (bar < 0) {
      fields.push_back(group.Mid(start));
      return fields;
    }
    fields.push_back(group.Mid(start, bar - start));
    start = bar + 1;
  }
}

// The value groups of the reply that hold exactly one value per expression;
// the others would put values under the wrong names and are logged.
std::vector<std::vector<CString>> ReadValueGroups(const CString& reply, std::size_t expressionCount) {
  std::vector<std::vector<CString>> groups;
  for (const ReplyGroup& group : SplitGroups(reply)) {
    if (!group.whole) {
      CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"PDM value group dropped, a value holds '>': <%s>",
                                               static_cast<const wchar_t*>(group.text));
      continue;
    }
    std::vector<CString> fields = SplitFields(group.text);
    if (fields.size() != expressionCount + 1) {
      CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                               L"PDM value group dropped, %d values for %d expressions: <%s>",
                                               static_cast<int>(fields.size()) - 1, static_cast<int>(expressionCount),
                                               static_cast<const wchar_t*>(group.text));
      continue;
    }
    groups.push_back(std::move(fields));
  }
  return groups;
}

// A group of a key that was not asked for can only come from a value that
// held "> <": its values would be planted under that key.
bool KeepIfAsked(bool asked, const CString& key) {
  if (!asked) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"PDM value group dropped, its key was not asked: %s",
                                             static_cast<const wchar_t*>(key));
  }
  return asked;
}

CString ClearSymbolArgument(const wchar_t* symbol) { return CString(symbol) + L"="; }

}  // namespace

int CKestranaApplication::GetValuesForDocument(std::vector<CString>& values, CString& key,
                                               const std::vector<CString>& expressions) {
  if (key.IsEmpty() || expressions.empty()) return 0;
  CString templ = L"db=Folder_All_Document ZELKEY=%s ___Environment CrvKestranaValues=$CrvKestranaValues <%s";
  std::vector<pdmquote::Arg> args = {Key(key), Key(key)};
  for (const CString& expression : expressions) {
    templ += L"|%s";
    args.push_back(Text(expression));
  }
  templ += L">";
  CString argument;
  if (!pdmquote::Fill(argument, templ, args)) return 0;
  const CollectingScope scope(g_bCollectingValues, kValuesSymbol);
  if (!scope.Owns()) return 0;

  IGNORE_RESULT(m_CallbackHandler.Call(L"___Environment", ClearSymbolArgument(kValuesSymbol), CString()));
  IGNORE_RESULT(m_CallbackHandler.Call(L"___ForRela", argument, CString()));
  CString reply;
  m_CallbackHandler.Prep(reply, L"$CrvKestranaValues");
  // The group names the key that the request carried; the caller's key
  // stays as it was passed.
  const CString asked = pdmanswer::ReadKey(key);
  for (std::vector<CString>& fields : ReadValueGroups(reply, expressions.size())) {
    if (!KeepIfAsked(fields[0] == asked, fields[0])) continue;
    values.insert(values.end(), fields.begin() + 1, fields.end());
  }
  return static_cast<int>(values.size());
}

int CKestranaApplication::GetValuesForDocuments(ValuesByKey& values, const CString& keyColumn,
                                                const std::vector<CString>& expressions) {
  if (values.empty() || keyColumn.IsEmpty() || expressions.empty()) return 0;
  // The condition lists every wanted key: one IN list in the column's
  // literals, each key inside its apostrophes.
  CString templ = L"db=Folder_All_Document \"%s IN (";
  for (std::size_t i = 0; i < values.size(); ++i) templ += i == 0 ? L"%c'%s'" : L",%c'%s'";
  templ += L")\" ___Environment CrvKestranaValues=$CrvKestranaValues <#%s";
  for (std::size_t i = 0; i < expressions.size(); ++i) templ += L"|%s";
  templ += L">";
  const auto fill = [&](wchar_t prefix, CString& argument) {
    std::vector<pdmquote::Arg> args = {Text(keyColumn)};
    for (const auto& entry : values) {
      args.push_back(pdmquote::Char(prefix));
      args.push_back(Text(entry.first));
    }
    args.push_back(Text(keyColumn));
    for (const CString& expression : expressions) args.push_back(Text(expression));
    return pdmquote::Fill(argument, templ, args);
  };
  // A text that the quoting refuses sends nothing at all, not even the
  // clearing of the symbol.
  CString argument;
  if (!fill(L'N', argument)) return static_cast<int>(values.size());
  const CollectingScope scope(g_bCollectingValues, kValuesSymbol);
  if (!scope.Owns()) return 0;

  IGNORE_RESULT(m_CallbackHandler.Call(L"___Environment", ClearSymbolArgument(kValuesSymbol), CString()));
  IGNORE_RESULT(fill(GetLiteralPrefix(L"Folder_All_Document", keyColumn), argument));
  IGNORE_RESULT(m_CallbackHandler.Call(L"___ForAllRela", argument, CString()));
  CString reply;
  m_CallbackHandler.Prep(reply, L"$CrvKestranaValues");
  // Several documents of one asked key append to its entry one after the
  // other.
  for (std::vector<CString>& fields : ReadValueGroups(reply, expressions.size())) {
    const auto entry = values.find(fields[0]);
    if (!KeepIfAsked(entry != values.end(), fields[0])) continue;
    entry->second.insert(entry->second.end(), fields.begin() + 1, fields.end());
  }
  return static_cast<int>(values.size());
}

std::vector<CString> CKestranaApplication::GetRelatedDrawingKeys(const CString& key) {
  std::vector<CString> keys;
  CString argument;
  // The condition with an empty key would name no model at all.
  if (!pdmquote::Fill(argument,
                      L"db=Folder_xref_Parent_EngineeringDocument (X_CHILD_ZELKEY=%s AND FILE_TYPE in ('QDW', "
                      L"'CRVDWG')) ___Environment RelatedDrawingZELKeys=$RelatedDrawingZELKeys <#ZELKEY>",
                      {Key(key)}))
    return keys;
  const CollectingScope scope(g_bCollectingDrawingKeys, kDrawingKeysSymbol);
  if (!scope.Owns()) return keys;

  IGNORE_RESULT(m_CallbackHandler.Call(L"___Environment", ClearSymbolArgument(kDrawingKeysSymbol), CString()));
  IGNORE_RESULT(m_CallbackHandler.Call(L"___ForAllRela", argument, CString()));
  CString reply;
  m_CallbackHandler.Prep(reply, L"$RelatedDrawingZELKeys");
  // A key holds no ">": a broken group is no key.
  for (const ReplyGroup& group : SplitGroups(reply)) {
    if (group.whole && !group.text.IsEmpty()) keys.push_back(group.text);
  }
  return keys;
}
