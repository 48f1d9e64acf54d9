// The readers of the PDM's answers: keys, numbers, the "no value" mark, and
// the yes/no comparisons, fed directly and as the answer the gateway gets.
#include <cstdint>
#include <cstdlib>

#include "fake_pdm.h"
#include "fuzz_input.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmAnswer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString answer = fuzzinput::Utf16Text(data, size);

  const CString key = pdmanswer::ReadKey(answer);
  // A key is a whole number text: reading it again gives it unchanged, and
  // it holds nothing that could leave its place in a request.
  Check(pdmanswer::ReadKey(key) == key);
  Check(key.FindOneOf(L" \t\r\n'\"()=;") < 0);
  Check(key.Find(L'\0') < 0 || key.IsEmpty());
  IGNORE_RESULT(pdmanswer::ReadNumber(answer));
  Check(pdmanswer::ReadValue(answer) == (answer == L"!" ? CString() : answer));

  static FakePdm pdm;
  static CKestranaApplication gateway;
  static const bool connected = SUCCEEDED(gateway.SetCallback(static_cast<IQRTCallback*>(&pdm)));
  Check(connected);
  pdm.answer.assign(static_cast<const wchar_t*>(answer), answer.GetLength());
  const CString found = gateway.FindKeyByPath(L"C:\\Work\\Bracket.crvprt");
  Check(found.IsEmpty() || found == pdmanswer::ReadKey(found));
  IGNORE_RESULT(gateway.GetIniInt(L"Corvael", L"TransferComponentsMode", 7));
  IGNORE_RESULT(gateway.HasWriteRight(L"1001"));
  IGNORE_RESULT(gateway.IsMarkupGroupMember(L"1001"));
  IGNORE_RESULT(gateway.IsStatusForNewVersion(L"1001"));
  IGNORE_RESULT(gateway.GetDocumentValue(L"1001", L"#DOCNAME0"));
  return 0;
}
