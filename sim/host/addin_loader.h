// How Corvael loads an add-in, one step per call so that tests can stop, fail
// or repeat any of them: load the library, let it register, find its class
// in the registry, create its server through the class factory, then talk to
// the server late-bound as the host does. Every step returns the HRESULT it
// got and adds a line to the trace, "<call> -> <answer>", which the runner
// prints. Every call into the add-in crosses CallIntoAddIn, so an exception
// that escapes the add-in is recorded (EscapedExceptionsForTesting) and
// marked in the trace.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/corvael.h"
#include "sim/host/ref.h"
#include "sim/host/variant.h"

namespace sim::host {

// The class that a Corvael of version major.minor loads from `moduleFile`:
// a class under HKEY_CLASSES_ROOT\CLSID in the add-in category (Implemented
// Categories), whose Settings value SupportedSoftwareVersionEqualTo names
// the host version ("15.." is any 15, "15.1." only 15.1), and whose
// InprocServer32 is the file (compared without regard to case).
// REGDB_E_CLASSNOTREG when there is none.
HRESULT FindAddInClass(LONG major, LONG minor, std::wstring_view moduleFile, CLSID* clsid);

class AddInLoader {
 public:
  explicit AddInLoader(Corvael& host) : host_(host) {}
  // Releases a server still held and frees a library still loaded, without trace.
  ~AddInLoader();
  AddInLoader(const AddInLoader&) = delete;
  AddInLoader& operator=(const AddInLoader&) = delete;

  // LoadLibraryW of the add-in's file.
  HRESULT Load(std::wstring_view path);
  // The library's DllRegisterServer.
  HRESULT Register();
  // FindAddInClass for the host's version and the loaded file. The class
  // found joins the host's add-ins under its name, activated while the
  // server is.
  HRESULT FindClass();
  // DllGetClassObject for the class found, IClassFactory::CreateInstance for
  // IDispatch; the server is held until ReleaseServer.
  HRESULT CreateServer();

  // The server's members, called through IDispatch::Invoke by dispatch id.
  HRESULT Activate(bool firstTime);
  HRESULT ExecuteCommand(LONG commandId);
  // The Automation property; `automation` receives the object (may be null).
  HRESULT GetAutomation(Ref<IDispatch>* automation);
  HRESULT Deactivate();

  // Releases the server; the trace shows the count that Release returned.
  HRESULT ReleaseServer();
  // The library's DllCanUnloadNow.
  HRESULT CanUnloadNow();
  // FreeLibrary; refused with E_UNEXPECTED while the server is held.
  HRESULT Unload();
  // The library's DllUnregisterServer. When it is not loaded, it is loaded for
  // the call and freed again, as a registration tool does.
  HRESULT Unregister();

  // Any other late-bound call into an add-in object, guarded and traced as
  // "<description> -> <answer>". Arguments in the member's order.
  HRESULT Call(std::wstring_view description, IDispatch* target, DISPID id, WORD kind,
               std::span<const Variant> arguments, Variant* result);

  const std::vector<std::wstring>& Trace() const { return trace_; }
  const CLSID& AddInClass() const { return class_; }
  // DOES NOT AddRef; null before CreateServer and after ReleaseServer.
  IDispatch* Server() const { return server_.get(); }
  HMODULE Module() const { return module_; }

 private:
  template <typename Export>
  Export Find(const char* name) const;
  HRESULT CallExport(const char* name);
  HRESULT LoadLibraryTraced();
  HRESULT FreeLibraryTraced();
  void Record(std::wstring_view call, std::wstring_view answer, std::size_t escapesBefore);

  Corvael& host_;
  std::wstring path_;
  HMODULE module_ = nullptr;
  CLSID class_{};
  ApplicationAddIn* listing_ = nullptr;  // the host keeps it
  Ref<IDispatch> server_;
  std::vector<std::wstring> trace_;
};

}  // namespace sim::host
