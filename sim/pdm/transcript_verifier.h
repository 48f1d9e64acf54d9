// Checks on the simulated client's transcript for tests, kept apart from the
// client so that its interface stays its own. Header-only: only test code
// includes it, and the library needs no GoogleTest.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "sim/pdm/request.h"
#include "sim/pdm/transcript.h"

namespace sim::pdm {

class TranscriptVerifier {
 public:
  explicit TranscriptVerifier(std::vector<TranscriptEntry> entries) : entries_(std::move(entries)) {}

  // The entries, one line each as DescribeEntry writes them, are exactly `expected`.
  testing::AssertionResult LinesAre(const std::vector<std::wstring>& expected) const {
    const std::vector<std::wstring> actual = DescribeEntries(entries_);
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the transcript differs\nexpected:\n"
                                       << Joined(expected) << "actual:\n"
                                       << Joined(actual);
  }

  // Each of `expected` is a line of the transcript, in this order; other
  // lines may stand between them.
  testing::AssertionResult ContainsInOrder(const std::vector<std::wstring>& expected) const {
    const std::vector<std::wstring> actual = DescribeEntries(entries_);
    auto next = actual.begin();
    for (const std::wstring& line : expected) {
      next = std::find(next, actual.end(), line);
      if (next == actual.end()) {
        return testing::AssertionFailure() << "no line \"" << line << "\" in its place\nactual:\n" << Joined(actual);
      }
      ++next;
    }
    return testing::AssertionSuccess();
  }

  // The client understood every request.
  testing::AssertionResult NoUnknownForms() const {
    for (const TranscriptEntry& entry : entries_) {
      if (!entry.unknownForms.empty()) {
        return testing::AssertionFailure() << "unknown to the client: " << DescribeEntry(entry);
      }
    }
    return testing::AssertionSuccess();
  }

  // Every request ran on the thread `threadId` (the client's).
  testing::AssertionResult AllRanOnThread(DWORD threadId) const {
    for (const TranscriptEntry& entry : entries_) {
      if (entry.threadId != threadId) {
        return testing::AssertionFailure()
               << DescribeEntry(entry) << " ran on thread " << entry.threadId << ", not " << threadId;
      }
    }
    return testing::AssertionSuccess();
  }

  // Some request matches `matcher`, and every one that does came from the
  // thread `callerThreadId` through its own proxy.
  testing::AssertionResult CameFrom(const RequestMatcher& matcher, DWORD callerThreadId) const {
    bool any = false;
    for (const TranscriptEntry& entry : entries_) {
      if (!matcher.Matches(entry.request)) continue;
      any = true;
      if (entry.callerThreadId != callerThreadId) {
        return testing::AssertionFailure()
               << DescribeEntry(entry) << " came from thread " << entry.callerThreadId << ", not " << callerThreadId;
      }
    }
    if (!any) return testing::AssertionFailure() << "no such request in\n" << Joined(DescribeEntries(entries_));
    return testing::AssertionSuccess();
  }

 private:
  static std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring joined;
    for (const std::wstring& line : lines) joined += L"  " + line + L"\n";
    return joined;
  }

  std::vector<TranscriptEntry> entries_;
};

}  // namespace sim::pdm
