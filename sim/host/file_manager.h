// Corvael's file manager: what the host knows about files that need not be
// open, namely the levels of detail stored in an assembly file, the one that
// was last active, and the master document of a document name. Paths and
// names compare without regard to case.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/host/dispatch_object.h"

namespace sim::host {

class FileManager : public DispatchObject {
 public:
  FileManager();

  // The levels of detail stored in the file. A file the host has not been
  // told about answers a null array, as for a file it cannot read.
  void SetLevelsOfDetail(std::wstring_view path, std::vector<std::wstring> names);
  // The level of detail last active in the file; "" unless set.
  void SetLastActiveLevelOfDetail(std::wstring_view path, std::wstring_view name);
  // The master document of a full document name; the name itself unless set.
  void SetMasterDocumentName(std::wstring_view documentName, std::wstring_view masterName);
  // The files that the file operation was asked for, with its value, in order.
  const std::vector<std::pair<std::wstring, LONG>>& FileOperations() const { return fileOperations_; }

 private:
  struct NoCaseLess {
    bool operator()(const std::wstring& left, const std::wstring& right) const;
  };

  std::map<std::wstring, std::vector<std::wstring>, NoCaseLess> levels_;
  std::map<std::wstring, std::wstring, NoCaseLess> lastActive_;
  std::map<std::wstring, std::wstring, NoCaseLess> masters_;
  std::vector<std::pair<std::wstring, LONG>> fileOperations_;
};

}  // namespace sim::host
