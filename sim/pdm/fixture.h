// Reads a PDM model from a fixture: a small text file in sections (see
// README.md for the format).
//   [document 1001]             a document by its ZELKEY: "path" and fields
//   path = C:\Work\Bracket.crvprt
//   DOCNAME0 = C:\Work\Bracket.crvprt
//   [part 2001]                 a part by its ZELKEY: fields
//   [configuration Corvael]     configuration values of a section
//   [document type 12]          settings of a document type by its id
//   [extensions]                document types by file extension
//   [attributes]                the client's configuration attributes
//   [texts]                     message texts by key
//   [symbols]                   symbols
//   [application]               values of the client program, #(Appl:name)
//   [field types]               column types, #(=fieldtype("FIELD"))
//   [client]                    current document = <ZELKEY>
//   [file C:\Kestrana\x.ini]      a local file: "encoding = ...", "| line"s
//   [folder C:\Libraries\Nuts]    a local folder
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "sim/pdm/pdm_model.h"

namespace sim::pdm {

// Adds what the fixture says to `model`. E_INVALIDARG for a malformed
// fixture, with "line <n>: <what>" in *error; the model then holds the lines
// before it.
HRESULT LoadFixture(std::wstring_view text, PdmModel& model, std::wstring* error);
// The same from a UTF-8 file; E_FAIL when it cannot be read.
HRESULT LoadFixtureFile(const std::filesystem::path& file, PdmModel& model, std::wstring* error);

}  // namespace sim::pdm
