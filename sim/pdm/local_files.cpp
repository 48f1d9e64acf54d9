/*
 * Writes the model's local files and folders to disk, in the order the model lists them. Each
 * entry's path goes through LocalPathOf, its folders are made first, and a file's lines are then
 * encoded in memory and written in one go. The first failure ends the run, and entries placed
 * before it stay.
 */
#include "sim/pdm/local_files.h"

#include <fstream>
#include <system_error>

namespace sim::pdm {
namespace {

void AppendUtf16Le(std::string& bytes, std::wstring_view text) {
  auto unit = [&bytes](unsigned u) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  };
  for (const wchar_t c : text) {
    const auto code = static_cast<unsigned>(c);
    if (code > 0xFFFF) {
      // Only a 32-bit wchar_t gets here; 16-bit text already holds its pairs. 0x1F600 less 0x10000
      // is 0xF600, giving 0xD83D and 0xDE00.
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
  }
}

// The text in a narrow code page, through the system's conversion.
std::string Narrow(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // This call only measures. With an explicit length the size counts no terminator.
  const int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(codePage, 0, text.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::string Encode(const LocalFile& file) {
  std::wstring text;
  for (const std::wstring& line : file.lines) text += line + L"\r\n";
  switch (file.encoding) {
    case LocalFile::Encoding::kAnsi:
      return Narrow(CP_ACP, text);
    case LocalFile::Encoding::kUtf8:
      return Narrow(CP_UTF8, text);
    case LocalFile::Encoding::kUtf8WithMark:
      return "\xEF\xBB\xBF" + Narrow(CP_UTF8, text);
    case LocalFile::Encoding::kUtf16: {
      std::string bytes = "\xFF\xFE";
      AppendUtf16Le(bytes, text);
      return bytes;
    }
  }
  return {};
}

}  // namespace

HRESULT PlaceLocalFiles(const PdmModel& model, std::wstring* error) {
  for (const LocalFile& file : model.LocalFiles()) {
    const std::filesystem::path path = LocalPathOf(file.path);
    std::error_code failed;
    // A file needs only the folders above it; a folder that already exists is no failure.
    std::filesystem::create_directories(file.folder ? path : path.parent_path(), failed);
    bool placed = !failed;
    if (placed && !file.folder) {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << Encode(file);
      placed = static_cast<bool>(out);
    }
    if (!placed) {
      if (error != nullptr) *error = L"cannot place " + file.path;
      return E_FAIL;
    }
  }
  return S_OK;
}

}  // namespace sim::pdm
