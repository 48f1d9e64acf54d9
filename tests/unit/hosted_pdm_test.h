// The common ground of the tests that run the add-in in the simulated
// Corvael against the simulated Kestrana: the PDM starts from the seed that
// every such test needs (the registration fixture's own) followed by the
// test's sections, and a file-dialog test has the add-in's file-dialog sink
// advised to the host for its life.
#pragma once

#include <atlbase.h>

#include <string>

#include "lifecycle/ZELDFileUIEvents.h"
#include "registration_support.h"

namespace registrationtest {

class HostedPdmTest : public RegistrationTest {
 protected:
  // The test's PDM sections after the seed; "{folder}" in them stands for
  // Folder(), so that records name the files of this program's folder.
  virtual std::wstring OwnFixture() const = 0;
  const wchar_t* Fixture() const final;

  // A document opened from its file below the folder; its host references
  // are compared after the test.
  Document* OpenKeyed(const wchar_t* name);
  // Writes a file (its contents do not matter) and the folders it needs.
  static void WriteFile(const std::wstring& path);

 private:
  mutable std::wstring fixture_;
};

class FileDialogTest : public HostedPdmTest {
 protected:
  // `event` names the file-dialog event whose journal line the test reads.
  explicit FileDialogTest(const wchar_t* event) : event_(event) {}
  void SetUp() override;
  void TearDown() override;

  // The host command that runs when the dialog is announced: its internal
  // name, and its type where the handler reads one.
  void RunCommand(const wchar_t* name);
  void RunCommand(LONG type, const wchar_t* name);
  // The journal's line of the test's event (its result, code and file).
  std::wstring DialogLine();
  IDispatch* Source();

  CComObject<CZELDFileUIEvents>* sink_ = nullptr;

 private:
  const wchar_t* const event_;
  CComPtr<IUnknown> holder_;
};

}  // namespace registrationtest
