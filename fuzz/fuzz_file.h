// A fuzz input as a file: the readers read local files, so each input is
// written to a file of this process's own name before it is read.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzFile {
 public:
  explicit FuzzFile(const char* name)
      : path_(std::filesystem::temp_directory_path() /
              (std::string(name) + "_" + std::to_string(GetCurrentProcessId()) + ".txt")) {}
  ~FuzzFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;

  // The path of the file now holding the bytes.
  std::wstring Write(const uint8_t* data, size_t size) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path_.wstring();
  }

 private:
  std::filesystem::path path_;
};
