// Linux build only: where Windows paths live on the Linux file system. A
// drive path ("C:\Vault\Part.ipt") maps below the file root
// (<root>/c/Vault/Part.ipt), a UNC path ("\\server\share\x") to
// <root>/unc/server/share/x, a rooted path without drive ("\x") to drive c,
// and a relative path to the working directory. Each name is resolved without
// regard to case against what exists on disk (an exact match first, else the
// first match in byte order); a name that does not exist keeps its case, and
// so does everything below it. "." and ".." are resolved by the text, as
// Windows does. A path that starts with "/" is a Linux path and is used as it
// is. The stand-in's own file functions (_waccess, LoadLibraryW,
// GetFileVersionInfoW) go through MapPath; the simulators should too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelwin {

// The Linux directory that holds the drives. Until a process sets one, it is
// the environment's ZELWIN_FILE_ROOT, or else the working directory at the
// first mapping. An empty root returns to that default.
void SetFileRoot(std::wstring root);
std::wstring GetFileRoot();

// The Linux path for a Windows path (UTF-8, as the Linux file system stores
// names); empty for an empty path.
std::filesystem::path MapPath(std::wstring_view windowsPath);

}  // namespace zelwin
