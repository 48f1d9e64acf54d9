#include "ui/CmdAbout.h"

#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/base/ProductInfo.h"
#include "ui/InfoDialog.h"

CCmdAbout::~CCmdAbout() = default;

HRESULT CCmdAbout::Execute() {
  if (CAddInCore::GetInstance()->IsInitialized()) {
    InfoDialog box;
    box.DoModal();
    return S_OK;
  }
  // Before the PDM client has initialised the add-in there are no PDM texts
  // yet: the hint is fixed, in both languages of the product.
  CString word;
  CProductInfo::GetInstance()->GetProductWord(word);
  const CString caption = word + L" Corvael Integration";
  const CString text = L"Attention!\nTo activate the " + word + L" AddIn you have to open a document with " + word +
                       L".\n\nAchtung!\nDas " + word +
                       L" Zusatzmodul wird erst aktiviert, wenn Sie ein Dokument \u00fcber " + word + L" \u00f6ffnen.";
  MessageBoxW(theHostAppHelper.GetMainWindow(), text, caption, MB_OK | MB_ICONEXCLAMATION);
  return S_OK;
}
