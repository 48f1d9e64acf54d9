// Checks on the simulated Corvael's journal for tests: what the host was
// asked to do and what it did. Header-only: only test code includes it, and
// the library needs no GoogleTest.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/host/host_journal.h"

namespace sim::host {

class JournalVerifier {
 public:
  // The lines from `first` on.
  explicit JournalVerifier(const HostJournal& journal, std::size_t first = 0)
      : lines_(journal.Lines().begin() + static_cast<std::ptrdiff_t>(std::min(first, journal.Size())),
               journal.Lines().end()) {}

  // The lines are exactly `expected`.
  testing::AssertionResult LinesAre(const std::vector<std::wstring>& expected) const {
    if (lines_ == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the host's journal differs\nexpected:\n"
                                       << Joined(expected) << "actual:\n"
                                       << Joined(lines_);
  }

  // Each of `expected` is a line, in this order; others may stand between.
  testing::AssertionResult ContainsInOrder(const std::vector<std::wstring>& expected) const {
    auto next = lines_.begin();
    for (const std::wstring& line : expected) {
      next = std::find(next, lines_.end(), line);
      if (next == lines_.end()) {
        return testing::AssertionFailure() << "no line \"" << Narrow(line) << "\" in its place\nactual:\n"
                                           << Joined(lines_);
      }
      ++next;
    }
    return testing::AssertionSuccess();
  }

  // The files the host wrote, in order.
  std::vector<std::wstring> Writes() const {
    std::vector<std::wstring> writes;
    const std::wstring prefix = L"wrote ";
    for (const std::wstring& line : lines_) {
      if (line.compare(0, prefix.size(), prefix) != 0) continue;
      const std::size_t name = line.rfind(L" (");
      writes.push_back(
          line.substr(prefix.size(), name == std::wstring::npos ? std::wstring::npos : name - prefix.size()));
    }
    return writes;
  }

  // No event of the journal is one of `event` at `timing` ("OnSaveDocument", 4098).
  testing::AssertionResult NoEvent(const std::wstring& event, LONG timing) const {
    const std::wstring mark = L", " + std::to_wstring(timing) + L")";
    for (const std::wstring& line : lines_) {
      if (line.compare(0, event.size() + 1, event + L"(") == 0 && line.find(mark) != std::wstring::npos) {
        return testing::AssertionFailure() << "the host fired " << Narrow(line);
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  static std::string Narrow(const std::wstring& text) {
    std::string narrow;
    for (const wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
  }
  static std::string Joined(const std::vector<std::wstring>& lines) {
    std::string joined;
    for (const std::wstring& line : lines) joined += "  " + Narrow(line) + "\n";
    return joined;
  }

  std::vector<std::wstring> lines_;
};

}  // namespace sim::host
