// Evaluates the expression texts that the add-in sends with Prep, over the
// client's model. A request text is a template: literal text with
// expressions in it, each replaced by its value ("$(QRTPATH:|+)Brovane\x.ini"
// is a folder and a file name). The forms it knows, "#" and "@" alike:
//   #(INI:section:key)           a configuration value
//   #(Appl:name)                 a value of the client program
//   #(CFGAttribute NAME)         a configuration attribute of the client
//   #(DTYID:id:key)              a setting of the document type with that id
//   #(DTYDocTypes:Ext0=ext)      the document types for files of an extension
//   #(DTY:key), @(DTY:key)       a setting of the type (FILE_TYPE) of the
//                                record in scope
//   #FIELD, #(FIELD)             a field of the record in scope (the current
//                                document outside a query)
//   @(Where "db=F" "cond" expr)  expr for the first record of folder F that
//   #(where db=F "cond" expr)    meets cond (quoted or a bare word); "" when
//                                none does. cond: FIELD=value, FIELD = 'lit',
//                                UPPER(FIELD) = UPPER(N'lit'), ... LIKE ...,
//                                FIELD IN ('a', N'b'), c AND c, (c)
//   @(ZELKEYfromPath "path")     the key of the document stored there, "0" for none
//   #(=fieldtype("FIELD"))       the column type of a field
//   #(=crdynamic("R")),          "TRUE" when R is in the ";"-list of the
//   #(==crstatic("R"))           record's field DynamicRights (StaticRights)
//   #(=chkexist("db=XREF_ELEMENT CHILD_ZELKEY=k ..."))  "TRUE" when a
//                                document references k
//   #(=isMemberOfGroup("g;h"))   "TRUE" when a group of the evaluated list is
//                                in the ";"-list of the symbol USERGROUPS
//   #(status:id)                 the field STATUS_ID of the record in scope
//   #(=isJobServer())            "TRUE" when #(Appl:JobServer) is "1"
//   #(call FindCurrentRevision k) the field CurrentRevisionKey of document k
//   $NAME, $(NAME), $(NAME:-default), $(NAME:|+), $(NAME:|-)   a symbol
// Any other form answers "" and is reported as unknown; an expression nested
// deeper than kMaxNesting is refused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/pdm/pdm_model.h"

namespace sim::pdm {

// How deep expressions may nest inside one another; a deeper request is
// refused with an error answer.
inline constexpr int kMaxNesting = 32;

struct Evaluation {
  std::wstring text;
  // The forms the client does not know, as they were written.
  std::vector<std::wstring> unknownForms;
  // Nested deeper than kMaxNesting: refused, text "".
  bool tooDeep = false;
};

// Whether a record meets a query's condition.
using RecordTest = std::function<bool(const Record&)>;

class ExpressionEvaluator {
 public:
  // DOES NOT copy the model: it must outlive the evaluator.
  explicit ExpressionEvaluator(const PdmModel& model) : model_(model) {}

  Evaluation Evaluate(std::wstring_view expression) const;
  // The same with `scope` as the record in scope (null: none), as a
  // procedure run for each record evaluates its text.
  Evaluation EvaluateFor(std::wstring_view expression, const Record* scope) const;
  // The test of a query condition; nullopt for a condition the client
  // cannot read.
  std::optional<RecordTest> ConditionFor(std::wstring_view condition, const Record* scope) const;

 private:
  const PdmModel& model_;
};

// SQL's LIKE as the PDM's database applies it: "%" any run of characters,
// "_" one character, "[abc]", "[a-z]" and "[^a]" one character of (or not
// of) a set; "[%]" is a literal "%". Letter case counts.
bool MatchesLikePattern(std::wstring_view text, std::wstring_view pattern);

}  // namespace sim::pdm
