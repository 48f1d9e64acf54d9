// Windows paths on the Linux file system, and the C runtime's file checks and wide fopen.

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <io.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "guard.h"
#include "paths.h"
#include "text.h"
#include "zelwin/files.h"

namespace {

using zelwin::detail::FromUtf8;
using zelwin::detail::ToUtf8;

struct FileRoot {
  std::mutex guard;
  std::filesystem::path root;  // empty until set or first used
};

FileRoot& TheFileRoot() {
  static FileRoot& fileRoot = *new FileRoot;  // outlives every module's static destructors
  return fileRoot;
}

std::filesystem::path CurrentRoot() {
  FileRoot& fileRoot = TheFileRoot();
  std::lock_guard<std::mutex> lock(fileRoot.guard);
  if (fileRoot.root.empty()) {
    const char* fromEnvironment = std::getenv("ZELWIN_FILE_ROOT");
    std::error_code ignored;  // without a working directory, "." stands for it
    fileRoot.root = fromEnvironment && *fromEnvironment ? std::filesystem::path(fromEnvironment)
                                                        : std::filesystem::current_path(ignored);
    if (fileRoot.root.empty()) fileRoot.root = ".";
  }
  return fileRoot.root;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The names of a relative path after "." and ".." are applied to the text.
std::vector<std::wstring> Names(std::wstring_view relative) {
  std::vector<std::wstring> names;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = start;
    while (end < relative.size() && !IsSeparator(relative[end])) ++end;
    const std::wstring_view name = relative.substr(start, end - start);
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.emplace_back(name);
    }
    start = end + 1;
  }
  return names;
}

// The entry of directory whose name equals name without regard to case: the
// exact one when it exists, else the first in byte order; empty when none.
std::string MatchInDirectory(const std::filesystem::path& directory, const std::string& name) {
  std::error_code error;
  if (std::filesystem::exists(directory / name, error)) return name;
  const std::wstring wanted = FromUtf8(name);
  std::string best;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    if (zelwin::detail::EqualsIgnoringCase(FromUtf8(candidate), wanted) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  return best;
}

bool HasWriteBit(const struct stat& status) { return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

// The status of a mapped path; when nothing stands there, the last error
// tells a missing file from a missing folder on its way.
bool StatExisting(const std::string& mapped, struct stat* status) {
  if (!mapped.empty() && stat(mapped.c_str(), status) == 0) return true;
  SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
  return false;
}

}  // namespace

namespace zelwin::detail {

std::filesystem::path ResolveBelow(const std::filesystem::path& base, std::wstring_view relative) {
  std::filesystem::path resolved = base;
  bool existing = true;
  for (const std::wstring& name : Names(relative)) {
    const std::string literal = ToUtf8(name);
    std::string match;
    if (existing) match = MatchInDirectory(resolved, literal);
    existing = !match.empty();
    resolved /= existing ? match : literal;
  }
  return resolved;
}

}  // namespace zelwin::detail

namespace zelwin {

void SetFileRoot(std::wstring root) {
  FileRoot& fileRoot = TheFileRoot();
  std::lock_guard<std::mutex> lock(fileRoot.guard);
  fileRoot.root = std::filesystem::path(ToUtf8(root));
}

std::wstring GetFileRoot() { return FromUtf8(CurrentRoot().string()); }

std::filesystem::path MapPath(std::wstring_view windowsPath) {
  if (windowsPath.empty()) return {};
  if (windowsPath.front() == L'/') return std::filesystem::path(ToUtf8(windowsPath));
  const bool hasDrive =
      windowsPath.size() >= 2 && windowsPath[1] == L':' &&
      ((windowsPath[0] >= L'A' && windowsPath[0] <= L'Z') || (windowsPath[0] >= L'a' && windowsPath[0] <= L'z'));
  if (hasDrive) {
    const char drive = static_cast<char>(windowsPath[0] | 0x20);
    return detail::ResolveBelow(CurrentRoot() / std::string(1, drive), windowsPath.substr(2));
  }
  if (windowsPath.size() >= 2 && IsSeparator(windowsPath[0]) && IsSeparator(windowsPath[1])) {
    return detail::ResolveBelow(CurrentRoot() / "unc", windowsPath.substr(2));
  }
  if (IsSeparator(windowsPath.front())) return detail::ResolveBelow(CurrentRoot() / "c", windowsPath);
  std::error_code ignored;  // without a working directory the path stays relative
  return detail::ResolveBelow(std::filesystem::current_path(ignored), windowsPath);
}

}  // namespace zelwin

extern "C" int _waccess(const wchar_t* path, int mode) {
  try {
    if (!path || (mode & ~6) != 0) {
      errno = EINVAL;
      return -1;
    }
    const std::string mapped = zelwin::MapPath(path).string();
    struct stat status;
    if (mapped.empty() || stat(mapped.c_str(), &status) != 0) {
      errno = ENOENT;
      return -1;
    }
    // Windows keeps a read-only attribute that even an administrator
    // respects; a file without any write bit stands for it. Directories are
    // always writable to _waccess.
    const bool isDirectory = S_ISDIR(status.st_mode);
    const bool writeDenied = (mode & 2) && !isDirectory && (!HasWriteBit(status) || access(mapped.c_str(), W_OK) != 0);
    const bool readDenied = (mode & 4) && access(mapped.c_str(), R_OK) != 0;
    if (writeDenied || readDenied) {
      errno = EACCES;
      return -1;
    }
    return 0;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

extern "C" FILE* _wfopen(const wchar_t* filename, const wchar_t* mode) {
  try {
    if (!filename || !mode || !*mode) {
      errno = EINVAL;
      return nullptr;
    }
    // fopen's own mode letters; Windows' further ones (encodings, caching
    // hints) are not supported.
    std::string narrowMode;
    for (const wchar_t* c = mode; *c; ++c) {
      if (*c == L't') continue;
      if (!std::wcschr(L"rwa+bx", *c)) {
        errno = EINVAL;
        return nullptr;
      }
      narrowMode += static_cast<char>(*c);
    }
    const std::string mapped = zelwin::MapPath(filename).string();
    if (mapped.empty()) {
      errno = ENOENT;
      return nullptr;
    }
    return std::fopen(mapped.c_str(), narrowMode.c_str());
  } catch (...) {
    errno = ENOMEM;
    return nullptr;
  }
}

extern "C" BOOL WINAPI PathIsDirectoryW(LPCWSTR pszPath) {
  return zelwin::detail::NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    if (pszPath == nullptr) return FALSE;
    const std::filesystem::path mapped = zelwin::MapPath(pszPath);
    std::error_code ignored;
    return !mapped.empty() && std::filesystem::is_directory(mapped, ignored) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
  });
}

extern "C" int _wremove(const wchar_t* path) {
  try {
    if (!path) {
      errno = EINVAL;
      return -1;
    }
    const std::string mapped = zelwin::MapPath(path).string();
    if (mapped.empty()) {
      errno = ENOENT;
      return -1;
    }
    return std::remove(mapped.c_str()) == 0 ? 0 : -1;
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
}

namespace {

// 100-nanosecond units since 1601 of a time since 1970.
FILETIME FileTimeOf(const struct timespec& time) {
  constexpr ULONGLONG kEpochDifference = 116444736000000000ULL;
  const ULONGLONG units =
      kEpochDifference + static_cast<ULONGLONG>(time.tv_sec) * 10000000ULL + static_cast<ULONGLONG>(time.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
}

}  // namespace

extern "C" BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                            LPVOID lpFileInformation) {
  try {
    if (!lpFileName || !lpFileInformation || fInfoLevelId != GetFileExInfoStandard) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const std::string mapped = zelwin::MapPath(lpFileName).string();
    struct stat status;
    if (!StatExisting(mapped, &status)) return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    const bool isDirectory = S_ISDIR(status.st_mode);
    DWORD attributes = isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (!isDirectory && !HasWriteBit(status)) attributes |= FILE_ATTRIBUTE_READONLY;
    data->dwFileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = FileTimeOf(status.st_ctim);
    data->ftLastAccessTime = FileTimeOf(status.st_atim);
    data->ftLastWriteTime = FileTimeOf(status.st_mtim);
    const ULONGLONG size = isDirectory ? 0 : static_cast<ULONGLONG>(status.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

extern "C" int WINAPI SHCreateDirectoryExW(HWND, LPCWSTR pszPath, const SECURITY_ATTRIBUTES*) {
  try {
    if (!pszPath) return ERROR_BAD_PATHNAME;
    const std::wstring_view path(pszPath);
    const bool absolute = (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
                          (!path.empty() && (path[0] == L'/' || path[0] == L'\\'));
    if (!absolute) return ERROR_BAD_PATHNAME;
    const std::filesystem::path mapped = zelwin::MapPath(path);
    std::error_code error;
    if (std::filesystem::exists(mapped, error)) return ERROR_ALREADY_EXISTS;
    if (!std::filesystem::create_directories(mapped, error) || error) return ERROR_PATH_NOT_FOUND;
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

namespace {

// What a find handle keeps: nothing beyond the one entry it found.
struct FindSearch {
  std::filesystem::path found;
};

bool HasWildcard(std::wstring_view name) { return name.find_first_of(L"*?") != std::wstring_view::npos; }

}  // namespace

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  try {
    if (!lpFileName || !lpFindFileData || !*lpFileName) {
      SetLastError(lpFileName && lpFindFileData ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
    }
    if (HasWildcard(lpFileName)) {
      SetLastError(ERROR_INVALID_NAME);
      return INVALID_HANDLE_VALUE;
    }
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(lpFileName, GetFileExInfoStandard, &attributes)) return INVALID_HANDLE_VALUE;
    const std::filesystem::path mapped = zelwin::MapPath(lpFileName);
    const std::wstring name = FromUtf8(mapped.filename().string());
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = WIN32_FIND_DATAW{};
    lpFindFileData->dwFileAttributes = attributes.dwFileAttributes;
    lpFindFileData->ftCreationTime = attributes.ftCreationTime;
    lpFindFileData->ftLastAccessTime = attributes.ftLastAccessTime;
    lpFindFileData->ftLastWriteTime = attributes.ftLastWriteTime;
    lpFindFileData->nFileSizeHigh = attributes.nFileSizeHigh;
    lpFindFileData->nFileSizeLow = attributes.nFileSizeLow;
    std::copy(name.begin(), name.end(), lpFindFileData->cFileName);
    return reinterpret_cast<HANDLE>(new FindSearch{mapped});
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

extern "C" BOOL WINAPI FindClose(HANDLE hFindFile) {
  if (!hFindFile || hFindFile == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete reinterpret_cast<FindSearch*>(hFindFile);
  return TRUE;
}

extern "C" BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  try {
    if (!lpFileName || !*lpFileName) {
      SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const std::string mapped = zelwin::MapPath(lpFileName).string();
    struct stat status;
    if (!StatExisting(mapped, &status)) return FALSE;
    if (S_ISDIR(status.st_mode) || !HasWriteBit(status) || std::remove(mapped.c_str()) != 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
