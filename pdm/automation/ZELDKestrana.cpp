#include "pdm/automation/ZELDKestrana.h"

#include <afxwin.h>

#include "core/base/ComEntry.h"
#include "core/kernel/AddInCore.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmQuote.h"
#include "zel/result.h"

namespace {

// The procedure that runs another procedure for the document of a key.
constexpr wchar_t kForRelatedDocument[] = L"___ForRela";
constexpr wchar_t kForRelatedArguments[] = L"db=Folder_All_Document ZELKEY=%s %s %s";
constexpr wchar_t kExpressionForDocument[] = L"@(Where \"db=Folder_All_Document\" \"ZELKEY=%s\" %s)";

// The text as the caller sent it: its BSTR's length, not its first NUL, so
// that a NUL inside reaches the quoting helper, which refuses it, instead
// of cutting the text short unseen.
CString TextOf(BSTR text) { return text != nullptr ? CString(text, static_cast<int>(SysStringLen(text))) : CString(); }

}  // namespace

STDMETHODIMP CZELDKestrana::Prepare(BSTR Expr, BSTR* Eval) {
  return comentry::Run("CZELDKestrana::Prepare", [&] { return theKestranaApp.PrepCOM(Expr, Eval); });
}

STDMETHODIMP CZELDKestrana::Call(BSTR Name, BSTR Arg, LONG* pRetval) {
  return comentry::Run("CZELDKestrana::Call", [&] {
    CComBSTR noSecondArgument(L"");
    return theKestranaApp.CallCOM(Name, Arg, noSecondArgument, pRetval);
  });
}

STDMETHODIMP CZELDKestrana::CallEx(BSTR Zelkey, BSTR Name, BSTR Arg, LONG* pRetval) {
  return comentry::Run("CZELDKestrana::CallEx", [&] {
    // The caller's key goes into the request text: a text that is no key
    // could widen the request to other documents.
    CString arguments;
    if (!pdmquote::Fill(arguments, kForRelatedArguments,
                        {pdmquote::Key(TextOf(Zelkey)), pdmquote::Text(TextOf(Name)), pdmquote::Text(TextOf(Arg))})) {
      return E_INVALIDARG;
    }
    CComBSTR procedure(kForRelatedDocument);
    CComBSTR procedureArguments(arguments);
    CComBSTR noSecondArgument(L"");
    return theKestranaApp.CallCOM(procedure, procedureArguments, noSecondArgument, pRetval);
  });
}

STDMETHODIMP CZELDKestrana::PrepareEx(BSTR Zelkey, BSTR Expr, BSTR* Eval) {
  return comentry::Run("CZELDKestrana::PrepareEx", [&] {
    if (Eval != nullptr) *Eval = nullptr;
    CString expression;
    if (!pdmquote::Fill(expression, kExpressionForDocument,
                        {pdmquote::Key(TextOf(Zelkey)), pdmquote::Text(TextOf(Expr))})) {
      return E_INVALIDARG;
    }
    CComBSTR request(expression);
    return theKestranaApp.PrepCOM(request, Eval);
  });
}

STDMETHODIMP CZELDKestrana::GetZELKEY(IUnknown* Document, BSTR* Zelkey) {
  return comentry::Run("CZELDKestrana::GetZELKEY", [&] { return GetZELKEYBody(Document, Zelkey); });
}

HRESULT CZELDKestrana::GetZELKEYBody(IUnknown* document, BSTR* zelkey) {
  if (document == nullptr) return E_POINTER;
  CComPtr<IHostDocument> hostDocument;
  if (FAILED(document->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&hostDocument))) ||
      !hostDocument) {
    return E_POINTER;
  }
  const CString key = CAddInCore::GetInstance()->GetKeyForDocument(hostDocument);
  if (zelkey == nullptr) return E_POINTER;
  *zelkey = SysAllocString(key);
  return *zelkey == nullptr ? E_OUTOFMEMORY : S_OK;
}
