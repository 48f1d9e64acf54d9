#include "sim/pdm/transcript.h"

#include <cwchar>

namespace sim::pdm {
namespace {

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring Answer(const TranscriptEntry& entry) {
  if (entry.answeredBy == AnsweredBy::kPending) return L"pending";
  if (FAILED(entry.reply.hr)) {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08X", static_cast<unsigned>(entry.reply.hr));
    return std::wstring(L"failed ") + code;
  }
  if (entry.request.kind == RequestKind::kCall) return std::to_wstring(entry.reply.value);
  return Quoted(entry.reply.text);
}

}  // namespace

std::wstring DescribeEntry(const TranscriptEntry& entry) {
  const Request& request = entry.request;
  std::wstring line = std::wstring(RequestKindName(request.kind)) + L' ' + Quoted(request.text);
  if (request.kind == RequestKind::kCall) line += L' ' + Quoted(request.arg1) + L' ' + Quoted(request.arg2);
  line += L" -> " + Answer(entry);
  for (const std::wstring& form : entry.unknownForms) line += L" unknown: " + form;
  return line;
}

std::vector<std::wstring> DescribeEntries(const std::vector<TranscriptEntry>& entries) {
  std::vector<std::wstring> lines;
  lines.reserve(entries.size());
  for (const TranscriptEntry& entry : entries) lines.push_back(DescribeEntry(entry));
  return lines;
}

}  // namespace sim::pdm
