// A host interaction, as the command manager makes one for an add-in that
// lets the designer pick objects: the interaction's own event source, its
// selection events object (an event source as well) and the collection of
// the objects picked so far. The designer's picks and the end of the
// interaction are fired by the designer's actions (`Designer::Pick`,
// `Designer::EndInteraction`), which Corvael delivers through the main
// window's message queue, so they reach the add-in only while a message
// loop runs.
#pragma once

#include <functional>
#include <vector>

#include "sim/host/collection.h"
#include "sim/host/event_source.h"
#include "sim/host/ref.h"

namespace sim::host {

class SelectEvents : public EventSource {
 public:
  SelectEvents();

  // The selection filters added, in order.
  const std::vector<LONG>& Filters() const { return filters_; }
  // The objects picked so far; the same collection on every read. DOES NOT
  // AddRef.
  Collection& Selected() { return *selected_; }
  // Replaces what is picked (AddRef's each object).
  void SetSelected(const std::vector<IDispatch*>& objects);

 private:
  std::vector<LONG> filters_;
  Ref<Collection> selected_;
};

class Interaction : public EventSource {
 public:
  Interaction();

  SelectEvents& Select() { return *select_; }
  // Started and not stopped since.
  bool IsRunning() const { return running_; }
  int StartCount() const { return starts_; }
  int StopCount() const { return stops_; }
  // The add-in's flag that its pick runs (0x3005405).
  bool InUse() const;

 private:
  Ref<SelectEvents> select_;
  bool running_ = false;
  int starts_ = 0;
  int stops_ = 0;
};

// The interactions that the command manager made, kept for the host's life
// so that each keeps its identity and a test can inspect it afterwards.
class Interactions {
 public:
  // The interaction that the command manager hands out next.
  Interaction* Create();
  // A test's chance to set faults on the next interaction before the add-in
  // receives it; runs once.
  void PrepareNext(std::function<void(Interaction&)> prepare) { prepare_ = std::move(prepare); }

  std::size_t Count() const { return made_.size(); }
  // 0-based, in the order made; DOES NOT AddRef.
  Interaction& At(std::size_t index) const { return *made_.at(index); }
  // The most recently made interaction that runs; null when none.
  Interaction* Running() const;

 private:
  std::vector<Ref<Interaction>> made_;
  std::function<void(Interaction&)> prepare_;
};

}  // namespace sim::host
