// Corvael's transaction manager: a named transaction started on a document
// groups the changes made until it ends into one undo step. Transactions
// nest as Corvael lets them: one started while another is open belongs to
// it. Ending a transaction twice fails; its end flag may be set after the
// end. The manager keeps every transaction it started, and a log of starts
// and ends in order ("start NAME", "end NAME"), for tests.
#pragma once

#include <string>
#include <vector>

#include "sim/host/dispatch_object.h"
#include "sim/host/document.h"
#include "sim/host/ref.h"

namespace sim::host {

class TransactionManager;

class Transaction : public DispatchObject {
 public:
  Transaction(TransactionManager& manager, Document* document, std::wstring name, std::size_t depth);

  const std::wstring& Name() const { return name_; }
  Document* TransactionDocument() const { return document_.get(); }
  // How many transactions were open when it started.
  std::size_t Depth() const { return depth_; }
  bool IsEnded() const { return ended_; }
  bool EndFlag() const;

 private:
  TransactionManager& manager_;
  Ref<Document> document_;
  std::wstring name_;
  std::size_t depth_;
  bool ended_ = false;
};

class TransactionManager : public DispatchObject {
 public:
  TransactionManager();

  const std::vector<Ref<Transaction>>& Started() const { return started_; }
  const std::vector<std::wstring>& Log() const { return log_; }
  std::size_t OpenCount() const { return open_; }

 private:
  friend class Transaction;
  void Ended(const Transaction& transaction);

  std::vector<Ref<Transaction>> started_;
  std::vector<std::wstring> log_;
  std::size_t open_ = 0;
};

}  // namespace sim::host
