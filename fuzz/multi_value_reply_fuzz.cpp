// The reply of the multi-value queries: groups " <key|value|...>" read back
// from the collecting symbol, as the PDM may send them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fake_pdm.h"
#include "fuzz_input.h"
#include "pdm/KestranaApplication.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FakePdm pdm;
  static CKestranaApplication gateway;
  static const bool connected = SUCCEEDED(gateway.SetCallback(static_cast<IQRTCallback*>(&pdm)));
  if (!connected) std::abort();
  pdm.answer = fuzzinput::Utf16Units(data, size);

  const std::vector<CString> expressions = {L"#DOCNAME0", L"#FILE_TYPE"};
  CKestranaApplication::ValuesByKey values{{L"1001", {}}, {L"1002", {}}};
  const int count = gateway.GetValuesForDocuments(values, L"ZELKEY", expressions);
  if (count != static_cast<int>(values.size())) std::abort();
  for (const auto& [key, found] : values) {
    // Every document gets its values whole or not at all.
    if (found.size() % expressions.size() != 0) std::abort();
  }

  std::vector<CString> single;
  CString key = L"1001";
  IGNORE_RESULT(gateway.GetValuesForDocument(single, key, expressions));
  IGNORE_RESULT(gateway.GetRelatedDrawingKeys(L"1001"));
  return 0;
}
