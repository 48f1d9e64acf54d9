// The Kestrana client's callback interface as the simulated client
// describes it on Windows, so that the standard marshaler can hand the
// callback to other apartments. Its IID and method order are those of
// pdm/QRTCallback.h; the client registers this library when it starts,
// and the registration refuses a library without that IID.
import "oaidl.idl";

[
  object,
  uuid(5D44F090-D3C1-11D3-8314-00A0C98B5456),
  oleautomation,
  pointer_default(unique)
]
interface IQRTCallback : IDispatch {
  HRESULT Call([in] BSTR cmd, [in] BSTR arg1, [in] BSTR arg2, [out] long* ret);
  HRESULT Reserved8([in] BSTR input, [out] BSTR* output);
  HRESULT Reserved9([in] BSTR input, [out] BSTR* output);
  HRESULT Reserved10([in] BSTR input, [out] BSTR* output);
  HRESULT Utex([in] BSTR textId, [out] BSTR* text);
  HRESULT Prep([in] BSTR expr, [out] BSTR* result);
}

[
  uuid(7E88594E-BF86-4F8F-803A-573A4257D6A9),
  version(1.0),
  helpstring("Simulated Kestrana client callback")
]
library SimKestranaCallback {
  importlib("stdole2.tlb");
  interface IQRTCallback;
}
