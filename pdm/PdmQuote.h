// The one way in which text from outside the add-in (a document's data, a
// file name, an answer of the PDM) enters a PDM request. A request template
// keeps its own quoting; each inserted text is made fit for the place where
// the template puts it, or the request is refused and must not be sent:
// - a key is inserted only when it passes the key test (its text without
//   surrounding white space is inserted); otherwise the request is refused;
// - a file path or link name holding a double quote is refused with a log
//   line: no Windows file name can hold one, so it can only break the request;
// - inside the template's apostrophes, apostrophes are doubled;
// - inside the template's double quotes, a double quote is refused with a
//   log line (a field entry takes the apostrophe form instead, FieldEntry);
// - a LIKE pattern gets no escapes of its own: the PDM speaks to more than
//   one database, and a bracket class is one database's dialect;
// - a name from outside the PDM that the template inserts bare (an INI
//   section or key, a property or field name, a document type, a file
//   extension) passes the name test: letters, digits, "_", ".", ":" and "-";
//   a list of names passes it element by element (blank-separated). Any
//   other name is refused with a log line: "=", a quote, a parenthesis, "#",
//   "$", "@" or a blank would change what the PDM reads;
// - a text holding a NUL is refused with a log line: the PDM would read the
//   request only up to it, or the text behind it as more request;
// - a text that the template inserts bare stays as it is.
#pragma once

#include <afxstr.h>

#include <initializer_list>
#include <span>
#include <utility>

namespace pdmquote {

// One text for a place of a template, with what kind of text it is.
class Arg {
 public:
  enum class Kind { kKey, kPath, kText, kName, kNames, kOwn };

  Arg(Kind kind, CString text) : m_kind(kind), m_text(std::move(text)) {}
  Kind GetKind() const { return m_kind; }
  const CString& GetText() const { return m_text; }

 private:
  Kind m_kind;
  CString m_text;
};

// A document key.
Arg Key(const CString& key);
// A file path or a link name.
Arg Path(const CString& path);
// Any other text from outside the add-in.
Arg Text(const CString& text);
// A name from outside the PDM, and a blank-separated list of them.
Arg Name(const CString& name);
Arg Names(const CString& names);
// Whether the name passes the name test. The empty name does: what it means
// is each request's own rule.
bool IsName(const CString& name);
// A character or a number that the add-in chose itself.
Arg Char(wchar_t ch);
Arg Number(int number);

// Fills the template's places in order: "%s", "%c" and "%d" each take the
// next argument, "%%" is a percent sign that the template means as its own.
// On refusal the request is left empty and false is returned: the caller
// sends nothing and answers as without an answer.
bool Fill(CString& request, const wchar_t* templ, std::span<const Arg> args);
inline bool Fill(CString& request, const wchar_t* templ, std::initializer_list<Arg> args) {
  return Fill(request, templ, std::span<const Arg>(args.begin(), args.size()));
}

// A field entry NAME=VALUE in double quotes; a value that holds a double
// quote takes the apostrophe form, with its own apostrophes doubled.
CString FieldEntry(const CString& name, const CString& value);

// A field entry that a caller built ready-made, as one set step of the PDM's
// new-document dialog receives it. An entry that its quotes hold together
// ("NAME=value" with no double quote inside, 'NAME=value' with its inner
// apostrophes doubled, or a bare entry without any quote) goes as it is, so
// that macros such as $$(DATPATH) reach the PDM unchanged; any other entry
// has a stray quote in its value, and its text is quoted afresh the way
// FieldEntry quotes, so that the value stays one value.
CString ReadyFieldEntry(const CString& entry);

}  // namespace pdmquote
