#include "sim/host/transactions.h"

#include "sim/host/host_ids.h"

namespace sim::host {

Transaction::Transaction(TransactionManager& manager, Document* document, std::wstring name, std::size_t depth)
    : manager_(manager), document_(document), name_(std::move(name)), depth_(depth) {
  DefineMethod(ids::kEndTransaction, {}, [this](const Arguments&, Variant&) {
    if (ended_) return E_FAIL;
    ended_ = true;
    manager_.Ended(*this);
    return S_OK;
  });
  DefineProperty(ids::kTransactionEndFlag, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
}

bool Transaction::EndFlag() const { return Property(ids::kTransactionEndFlag).boolVal != VARIANT_FALSE; }

TransactionManager::TransactionManager() {
  DefineMethod(ids::kStartTransaction, {Param{VT_DISPATCH}, Param{VT_BSTR}},
               [this](const Arguments& args, Variant& result) {
                 auto* document = dynamic_cast<Document*>(args.Object(0));
                 if (document == nullptr || document->IsClosed()) return E_INVALIDARG;
                 Ref<Transaction> transaction = Make<Transaction>(*this, document, args.Text(1), open_);
                 ++open_;
                 log_.push_back(L"start " + transaction->Name());
                 result = Variant::Object(transaction.get());
                 started_.push_back(transaction);
                 return S_OK;
               });
}

void TransactionManager::Ended(const Transaction& transaction) {
  if (open_ > 0) --open_;
  log_.push_back(L"end " + transaction.Name());
}

}  // namespace sim::host
