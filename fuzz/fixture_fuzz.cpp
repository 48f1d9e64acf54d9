// The simulated Kestrana client's fixture reader: any text is read or
// refused with its line, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "sim/pdm/fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = fuzzinput::Utf16Units(data, size);
  sim::pdm::PdmModel model;
  std::wstring error;
  const HRESULT hr = sim::pdm::LoadFixture(text, model, &error);
  if (FAILED(hr) && error.rfind(L"line ", 0) != 0) std::abort();
  return 0;
}
