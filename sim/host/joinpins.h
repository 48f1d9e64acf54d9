// Placement by named constraints (Joinpins): a part or an assembly offers
// Joinpins by name; placing a file into an assembly "using Joinpins" adds an
// occurrence of the file's document and one constraint to the assembly for
// every Joinpin name the two share. A file that shares none is placed all
// the same, without a constraint, as Corvael does; its caller sees that the
// constraint count did not change.
#pragma once

#include <string>
#include <vector>

#include "sim/host/collection.h"
#include "sim/host/components.h"

namespace sim::host {

class Document;

// A definition's constraints (0x600020C), with the Joinpin names its
// document offers.
class Constraints : public Collection {
 public:
  Constraints() = default;
  const std::vector<std::wstring>& Joinpins() const { return joinpins_; }
  void SetJoinpins(std::vector<std::wstring> names) { joinpins_ = std::move(names); }

 private:
  std::vector<std::wstring> joinpins_;
};

// Gives the definition its constraints and its occurrences the add using
// Joinpins.
void AttachJoinpins(ComponentDefinition& definition);
// The constraints of a part's or an assembly's definition; DOES NOT AddRef.
Constraints& ConstraintsOf(Document& document);

}  // namespace sim::host
