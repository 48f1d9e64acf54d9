// The quoting helper: whatever text it lets into a request must stay inside
// its place. The simulated client's evaluator reads the request: a link-name
// query made with the text must find exactly the document whose link name is
// that text, by equality, and by a LIKE pattern when the text holds no
// wildcard (a LIKE pattern passes "%", "_" and "[" on as the database reads
// them: the PDM speaks to more than one database, and an escape is not
// portable).
// Texts holding "$" or "#" are the PDM's own macros, which it expands inside
// literals too (stored link names rely on it): they are not judged here.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "pdm/PdmQuote.h"
#include "sim/pdm/expression_evaluator.h"
#include "sim/pdm/pdm_model.h"

namespace {

constexpr wchar_t kEquals[] = L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(N'%s')\" #ZELKEY)";
constexpr wchar_t kLike[] = L"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) LIKE UPPER(N'%s')\" #ZELKEY)";

std::wstring Units(const CString& text) { return std::wstring(static_cast<const wchar_t*>(text), text.GetLength()); }

void CheckFindsOnlyItsDocument(const sim::pdm::PdmModel& model, const wchar_t* templ, const pdmquote::Arg& arg) {
  CString request;
  if (!pdmquote::Fill(request, templ, {arg})) return;  // refused: nothing is sent
  const sim::pdm::Evaluation evaluation = sim::pdm::ExpressionEvaluator(model).Evaluate(Units(request));
  if (!evaluation.unknownForms.empty() || evaluation.text != L"1001") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString text = fuzzinput::Utf16Text(data, size);
  const std::wstring units = Units(text);
  CString request;

  // Every kind of text in every kind of place: refused or filled, never more.
  for (const wchar_t* templ : {L"%s", L"'%s'", L"\"%s\"", L"\"'%s' %s\"", L"(%s)"}) {
    for (const pdmquote::Arg& arg : {pdmquote::Key(text), pdmquote::Path(text), pdmquote::Text(text),
                                     pdmquote::Name(text), pdmquote::Names(text)}) {
      const bool filled = std::wstring(templ).find(L"%s %s") != std::wstring::npos
                              ? pdmquote::Fill(request, templ, {arg, arg})
                              : pdmquote::Fill(request, templ, {arg});
      if (!filled && !request.IsEmpty()) std::abort();
      if (filled && Units(request).find(L'\0') != std::wstring::npos) std::abort();
    }
  }

  if (text.IsEmpty() || units.find_first_of(L"$#") != std::wstring::npos) return 0;
  // The document's link name is the text; another document's is a
  // neighbour that a broken-out condition or a wildcard would also reach.
  sim::pdm::PdmModel model;
  model.PutDocument(L"1000").fields[L"FILE_LINKNAME"] = units + L"x";
  model.PutDocument(L"1001").fields[L"FILE_LINKNAME"] = units;
  model.PutDocument(L"1002").fields[L"FILE_LINKNAME"] = L"x" + units;
  CheckFindsOnlyItsDocument(model, kEquals, pdmquote::Path(text));
  if (units.find_first_of(L"%_[") == std::wstring::npos) CheckFindsOnlyItsDocument(model, kLike, pdmquote::Path(text));
  return 0;
}
