/*
 * Turns a scenario's path into parsed steps, or into one line on the error stream.
 * ReadScenarioFile widens the UTF-8 path, has InputFileRefusal check the file before it is opened,
 * then hands the whole text to ParseScenario. Paths and refusals are held wide, and EncodeUtf8
 * brings them back to bytes for the file system and the narrow error stream.
 */
#include "runner/ScenarioFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "zel/format.h"

namespace runner {
namespace {

std::string EncodeUtf8(const std::wstring& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = static_cast<char32_t>(text[i]);
    // UTF-16 pairs (the Windows build's wchar_t) make one code point.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i consumes the second
      // half, so the loop does not encode it again.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    }
    if (code < 0x80) {
      bytes += static_cast<char>(code);
    } else if (code < 0x800) {
      bytes += static_cast<char>(0xC0 | (code >> 6));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes += static_cast<char>(0xE0 | (code >> 12));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (code >> 18));
      bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return bytes;
}

}  // namespace

std::filesystem::path FilePath(const std::wstring& path) {
  const std::string bytes = EncodeUtf8(path);
  // The char8_t string makes std::filesystem read the bytes as UTF-8; a plain char string would be
  // read in the system's code page on Windows.
  return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

std::wstring InputFileRefusal(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return L"cannot be read";
  if (std::filesystem::is_directory(status)) return L"is a folder, not a file";
  if (!std::filesystem::is_regular_file(status)) return L"is a device or another thing that is not a file";
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return L"cannot be read";
  // A file of exactly kInputFileLimit bytes still passes.
  if (size > kInputFileLimit) {
    return L"is larger than " + std::to_wstring(kInputFileLimit) + L" bytes";
  }
  return std::wstring();
}

std::optional<ScenarioFile> ReadScenarioFile(const std::string& path, ScenarioProgram program, std::ostream& errors) {
  const std::wstring widePath = zel::WidenUtf8(path.c_str());
  const std::filesystem::path file = FilePath(widePath);
  if (const std::wstring refusal = InputFileRefusal(file); !refusal.empty()) {
    errors << path << ": " << EncodeUtf8(refusal) << "\n";
    return std::nullopt;
  }
  std::ifstream stream(file);
  std::stringstream text;
  if (stream) text << stream.rdbuf();
  // An empty file sets the fail bit of text, not of stream, so it still reaches the parser as
  // empty text.
  if (!stream) {
    errors << path << ": cannot be read\n";
    return std::nullopt;
  }
  ScenarioFile scenario;
  if (const auto error = ParseScenario(text.str(), scenario.steps, program)) {
    errors << path << ":" << error->line << ": " << error->message << "\n";
    return std::nullopt;
  }
  // Either separator counts: "examples/a.txt" gives the name "a.txt" and the folder "examples/".
  const auto slash = widePath.find_last_of(L"/\\");
  scenario.name = slash == std::wstring::npos ? widePath : widePath.substr(slash + 1);
  scenario.folder = slash == std::wstring::npos ? std::wstring() : widePath.substr(0, slash + 1);
  return scenario;
}

}  // namespace runner
