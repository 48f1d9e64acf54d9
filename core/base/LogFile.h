// What the add-in's two log files (crvlog.err and log_dde.err) share: UTF-16
// little-endian text whatever the width of wchar_t, a byte-order mark at the
// start of an empty file, the file opened and closed for every line so that
// it can be read, moved or deleted between lines, and the C library's
// asctime text as the time stamp.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace logfile {

// Appends the text to the file, after a byte-order mark when the file is
// empty. A file that cannot be opened loses the text: false.
bool AppendText(const wchar_t* path, std::wstring_view text);

// "Wed Jan  2 03:04:05 2008", as asctime writes it without its newline.
std::wstring AsctimeText(const SYSTEMTIME& time);

}  // namespace logfile
