// What the simulated Corvael was asked to do and what it did, in order, one
// line each: every request an add-in made through a member (Documents.Open,
// a document's Save, SaveAs, Close), every event the host fired (with each
// sink's answer and the handling code it read back), every file it wrote,
// every action it abandoned or left to an add-in. An event's line is written
// once the sinks have answered it, so the lines of what an add-in did inside
// the event come before it. Tests check it with `JournalVerifier`; the
// runner prints it.
//
//   asked: Save(C:\Work\Gearbox.qam)
//   OnSaveDocument(C:\Work\Gearbox.qam, 4097) -> S_OK, code 514
//   wrote C:\Work\Gearbox.qam (Gearbox)
//   save of C:\Work\Gearbox.qam abandoned: code 515 from C:\Work\Housing.qpt
#pragma once

#include <string>
#include <vector>

namespace sim::host {

class HostJournal {
 public:
  void Add(std::wstring line) { lines_.push_back(std::move(line)); }
  const std::vector<std::wstring>& Lines() const { return lines_; }
  std::size_t Size() const { return lines_.size(); }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::wstring> lines_;
};

}  // namespace sim::host
