// The fault sweep: every PDM protocol of the add-in runs once to count its
// requests, then once for each of them failing in each way the client can
// fail it (an error answer, a reply lost after the client carried the
// request out, the client gone from that request on). After each run the
// protocols whose callers learn of every failure must have told it, and
// nothing may be left behind: no symbol that the protocol set still set
// (unless the gateway keeps its reset, which the next request sends), no
// reservation that the protocol released still held without the add-in
// knowing it, the transfer bracket closed, no dialog protocol left open
// that neither the caller nor the log knows of, no record that the PDM made
// unknown to the add-in unless the log names the loss.
//
// Each protocol the add-in gains is a row of Protocols(); the summary line
// says how many runs the sweep made.
#include <gtest/gtest.h>

#include <atlbase.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "components/ComponentManager.h"
#include "components/CustomComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "components/DocumentStructure.h"
#include "components/SpecialComponentManagers.h"
#include "components/StdPartManager.h"
#include "core/base/SharedFlags.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/Settings.h"
#include "core/kernel/UpperTierLinks.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/DialogHooks.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDFileAccessEvents.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "resource.h"
#include "simulated_pdm.h"
#include "sim/host/components.h"
#include "sim/host/corvael.h"
#include "sim/host/families.h"
#include "sim/host/dialog_hookup.h"
#include "sim/host/dialog_script.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "sim/host/structure_members.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "transfer/PropertyManager.h"

namespace {

using sim::pdm::Folder;
using sim::pdm::PdmModel;
using sim::pdm::RequestMatcher;

constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[document 1001]
path = C:\Work\Bracket.crvprt
DOCNAME0 = C:\Work\Bracket.crvprt
FILE_TYPE = QPT
FILE_LINKNAME = $$(DATPATH)\PARTS\BRACKET.CRVPRT
ENTITY_TYPE = ZEL.DOC.ENG
REVISION = A
HighestRevision = C
HasPart = 1

[document 1002]
path = C:\Work\Cover.crvprt
DOCNAME0 = C:\Work\Cover.crvprt
FILE_TYPE = QDW
references = 1001

[configuration Corvael]
TransferComponentsMode = 2

[texts]
ZELS549 = This document type cannot be created here.
crvt230 = Corvael Integration

[symbols]
USERID = designer
DATPATH = C:\Data

[field types]
FILE_LINKNAME = W
)";

constexpr wchar_t kPlate[] = L"C:\\Work\\Plate.crvprt";

// What a protocol run leaves for the checks: what the caller learnt, as text.
using Outcome = std::wstring;

// One protocol: what it needs of the PDM before each run, the run, the
// symbols it sets with the value each must have afterwards (as the client
// holds it: a cleared symbol is unset, "") unless the protocol failed before
// setting it, and the keys whose reservations
// it releases.
struct Protocol {
  const char* name;
  std::function<void(PdmModel&)> prepare;
  std::function<Outcome()> run;
  std::vector<std::pair<const wchar_t*, const wchar_t*>> symbols;
  std::vector<const wchar_t*> releases;
  // Whether the caller learns of every failed request: what it learnt then
  // differs from the run without faults. (Most protocols read some answers
  // only for the PDM's sake, as their Parts give it.)
  bool reportsEachFailure = false;
};

// Names the row in gtest's messages.
void PrintTo(const Protocol& protocol, std::ostream* out) { *out << protocol.name; }

std::wstring Text(const CString& text) { return static_cast<const wchar_t*>(text); }
std::wstring Number(int number) { return std::to_wstring(number); }

void AnswerDialog(PdmModel& model, const wchar_t* procedure, const wchar_t* answer) {
  model.Dialogs().ScriptAnswer(procedure, answer);
}

void Reserve(PdmModel& model, std::initializer_list<const wchar_t*> keys) {
  for (const wchar_t* key : keys) model.PutDocument(key).fields[L"LockUser"] = L"designer";
}

Outcome NewDocumentOutcome(int result, const CString& file) { return Number(result) + L" " + Text(file); }

// Where the registration protocols' documents get their files: a folder of
// this process's own.
std::wstring RegistrationFolder() { return L"C:\\ZeldSweep" + std::to_wstring(GetCurrentProcessId()); }

void NameNewDocuments(PdmModel& model) {
  model.Dialogs().NameNewDocuments(L"DTY:QPT", RegistrationFolder() + L"\\P{n}.qpt");
  model.Dialogs().NameNewDocuments(L"DTY:QAM", RegistrationFolder() + L"\\A{n}.qam");
  model.Dialogs().NameNewDocuments(L"QPT", RegistrationFolder() + L"\\C{n}.qpt");
}

// A registration in a simulated Corvael of the run's own; the add-in lets
// go of the host's documents before the host goes.
Outcome WithHost(const std::function<Outcome(sim::host::Corvael&)>& registration) {
  sim::host::Corvael host;
  const Outcome outcome = registration(host);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
  return outcome;
}

// The hand-over of a new assembly of two new parts: every name the PDM gave.
Outcome HandOver(sim::host::Corvael& host) {
  sim::host::Document* top = host.User().NewDocument(sim::host::DocumentType::kAssembly);
  for (int i = 0; i < 2; ++i) top->AddOccurrence(host.User().NewDocument(sim::host::DocumentType::kPart));
  IDispatch* document = top;
  int count = 0;
  ULONGLONG withoutKey = 0;
  const HRESULT hr = theComponentManager.TransferComponents(&document, count, withoutKey);
  Outcome outcome = Number(hr) + L" " + Number(count) + L" " + top->FullFileName();
  for (const auto& [registered, entry] : theComponentManager.m_RegisteredNames) outcome += L" " + Text(entry.Name);
  return outcome;
}

Outcome RegisterSpecialDocument(sim::host::Corvael& host) {
  sim::host::Document* harness = host.User().NewDocument(sim::host::DocumentType::kPart);
  harness->AddTypedEntry(L"HarnessPart", 0x10D02);
  CString file;
  const int result = theComponentManager.RegisterDocument(harness, nullptr, 0, file);
  return Number(result) + L" " + Text(file);
}

Outcome RegisterCustomStandardPart(sim::host::Corvael& host) {
  sim::host::Document* part = host.User().NewDocument(sim::host::DocumentType::kPart);
  part->Properties()
      .AddSet(L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81")
      ->AddProperty(L"IsCustomPart", CComVariant(L"1"));
  CString file;
  const int result = theComponentManager.RegisterDocument(part, nullptr, 0, file);
  return Number(result) + L" " + Text(file);
}

// A library of the standard parts below the run's folder, whose
// configuration file the PDM names; its parts are registered with the PDM's
// dialog.
std::wstring LibraryFolder() { return RegistrationFolder() + L"\\Lib"; }

void ConfigureLibrary(PdmModel& model) {
  NameNewDocuments(model);
  model.Dialogs().NameNewDocuments(L"STDQPT", RegistrationFolder() + L"\\S{n}.qpt");
  model.SetSymbol(L"QRTPATH", RegistrationFolder());
  model.SetConfiguration(L"Corvael", L"StdPartPath_1", LibraryFolder());
}

// A library part placed from its library, registered where it lies: the
// manager's answer and the key it keeps. The libraries are read afresh for
// each run and forgotten after it.
Outcome RegisterLibraryPart(sim::host::Corvael& host) {
  std::error_code ignored;
  std::filesystem::create_directories(sim::host::HostFilePath(LibraryFolder()), ignored);
  const std::filesystem::path configuration =
      sim::host::HostFilePath(RegistrationFolder() + L"\\Brovane\\Corvael\\StdPartsConfig.ini");
  std::filesystem::create_directories(configuration.parent_path(), ignored);
  std::ofstream(configuration, std::ios::binary) << "[Screws]\r\nNumber=1\r\n";
  theStdPartManager.UnloadForTesting();
  sim::host::Document* part = nullptr;
  IGNORE_RESULT(host.User().OpenDocument(LibraryFolder() + L"\\Pin.qpt", &part));
  if (part == nullptr) return L"not opened";
  const CComVariant subType(L"{9C88D3AF-C3EB-11D3-B79E-0060B0F159EF}");
  part->Properties()
      .AddSet(L"Design Tracking Properties", L"32853F0F-3444-11d1-9E93-0060B03C1CA6")
      ->AddProperty(L"Document SubType", subType);
  part->SetProperty(sim::host::ids::kSubType, sim::host::Variant::String(subType.bstrVal));
  CString file;
  const int result = theComponentManager.RegisterDocument(part, nullptr, 0, file);
  // The link name the record is known by.
  CString linkName = part->FullFileName().c_str();
  theStdPartManager.MakePDMPath(linkName, theStdPartManager.GetLibraryNumber(part));
  const Outcome outcome =
      Number(result) + L" " + Text(file) + L" " + Text(theDocumentInfoMap[part].GetKey()) + L" " + Text(linkName);
  theStdPartManager.UnloadForTesting();
  return outcome;
}

// A secondary document of the active part: the protocol's answer and the
// attachment's file.
Outcome CreateSecondaryDocument(CAddInCore&, IDispatch*) {
  CStringList entries;
  CString file;
  const int result = theSecondaryDocumentHelper.CreateSecondaryDocument(file, L"DTY:PDF", &entries, 1, L"1001");
  return Number(result) + L" " + Text(file);
}

// The structure of a part derived from document 1001, its key known: the
// save's start, element and end records, and what the send answered.
Outcome StructureOfPart(sim::host::Corvael& host) {
  sim::host::Document* part = host.User().NewDocument(sim::host::DocumentType::kPart);
  sim::host::Document* base = host.User().NewDocument(sim::host::DocumentType::kPart);
  part->AddReference(base);
  CAddInCore::GetInstance()->SetKeyForDocument(base, L"1001");
  CDocumentStructure structure(L"1002");
  const HRESULT hr = structure.Collect(part);
  return Number(hr) + L" " + Number(structure.Send());
}

// The structure of a drawing whose title block carries document 1001's key
// and whose linked external file is document 1001's file: the lookups and
// the records.
Outcome StructureOfDrawing(sim::host::Corvael& host) {
  sim::host::Document* drawing = host.User().NewDocument(sim::host::DocumentType::kDrawing);
  drawing->SetProperty(sim::host::ids::kIsDwgDrawing, sim::host::Variant::Bool(true));
  sim::host::DrawingSource& source = sim::host::DrawingSourceOf(*drawing);
  source.AddSheet()->AddTitleBlock(L"1001");
  source.AddExternalFile(L"C:\\Work\\Bracket.crvprt", true);
  CDocumentStructure structure(L"1002");
  const HRESULT hr = structure.Collect(drawing);
  return Number(hr) + L" " + Number(structure.Send());
}

// Where the active part's file is: the PDM's family file-type switch may
// write it anew.
std::wstring ActivePartFile() { return RegistrationFolder() + L"\\Bracket.crvprt"; }

// The add-in active in the host for the time of one run: the settings are
// made afresh, so each run reads the same PDM values; the add-in lets go of
// the host before the host goes.
Outcome WhileActive(sim::host::Corvael& host, const std::function<Outcome()>& run) {
  CComObject<CZELDAddInServer>* created = nullptr;
  if (FAILED(CComObject<CZELDAddInServer>::CreateInstance(&created))) return L"no add-in";
  CComPtr<CComObject<CZELDAddInServer>> server = created;
  if (FAILED(server->Activate(host.Site(), VARIANT_TRUE))) return L"not activated";
  const Outcome outcome = run();
  CAddInCore::GetInstance()->SetServer(nullptr);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
  CSettings::DeleteInstanceForTesting();
  return outcome;
}

// The core object's services in a simulated Corvael of the run's own, the
// add-in active in it, with a part that is document 1001 (its key cached)
// as the active document.
Outcome WithActivePart(const std::function<Outcome(CAddInCore&, IDispatch*)>& service) {
  sim::host::Corvael host;
  return WhileActive(host, [&] {
    sim::host::Document* part = host.User().NewDocument(sim::host::DocumentType::kPart);
    part->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(ActivePartFile()));
    host.App().SetActiveDocument(part);
    CAddInCore& core = *CAddInCore::GetInstance();
    core.SetKeyForDocument(part, L"1001");
    return service(core, part);
  });
}

// The PDM's names of the family documents' new records; a standard
// member's record names its standard place.
void NameFamilyDocuments(PdmModel& model) {
  model.Dialogs().NameNewDocuments(L"VARIPIECE", RegistrationFolder() + L"\\F{n}.qpt");
  model.Dialogs().NameNewDocuments(L"VARIPIECEUSER", RegistrationFolder() + L"\\U{n}.qpt");
  model.Dialogs().NameNewDocuments(L"VARIGROUPMEMBER", RegistrationFolder() + L"\\Gearbox\\GB{n}.qam");
  model.SetPath(model.PutDocument(L"1201"), RegistrationFolder() + L"\\Gearbox.qam");
}

// What a family registration left: its result, the file name it gave, and
// every file the host wrote or generated meanwhile.
Outcome FamilyOutcome(sim::host::Corvael& host, int result, const CString& fileName) {
  Outcome outcome = Number(result) + L" " + Text(fileName);
  for (const std::wstring& line : host.App().Journal().Lines())
    if (line.rfind(L"wrote ", 0) == 0 || line.rfind(L"generated ", 0) == 0) outcome += L" " + line;
  return outcome;
}

// A custom member placed in an assembly whose factory has no record yet:
// the factory's record first, then the member's, each file swapped in.
Outcome RegisterVaripieceMember(sim::host::Corvael& host) {
  return WhileActive(host, [&] {
    sim::host::Document* factory = nullptr;
    sim::host::Document* assembly = nullptr;
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Screw.qpt", &factory));
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Bench.qam", &assembly));
    if (factory == nullptr || assembly == nullptr) return Outcome(L"not opened");
    sim::host::FamilyFactory* family =
        sim::host::MakeFamilyFactory(host, factory, {L"Screw", L"DIN-912"}, {{L"M6X20.qpt", L"Screw M6x20"}});
    sim::host::Document* member = host.User().NewDocument(sim::host::DocumentType::kPart);
    sim::host::MakeFamilyMember(member, family, 0, true);
    assembly->AddOccurrence(member);
    CString fileName;
    const int result = theVaripieceManager.CreatePDMDocuments(member, 3, &fileName, assembly, 1);
    return FamilyOutcome(host, result, fileName);
  });
}

// A Varigroup member opened from another folder, its factory keyed: it is
// generated at its standard place and swapped in.
Outcome RegisterVarigroupMember(sim::host::Corvael& host) {
  return WhileActive(host, [&] {
    sim::host::Document* factory = nullptr;
    sim::host::Document* member = nullptr;
    sim::host::Document* assembly = nullptr;
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Gearbox.qam", &factory));
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Temp\\GB1.qam", &member));
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Plant.qam", &assembly));
    if (factory == nullptr || member == nullptr || assembly == nullptr) return Outcome(L"not opened");
    sim::host::FamilyFactory* family =
        sim::host::MakeFamilyFactory(host, factory, {L"Gearbox", L"GB-100"}, {{L"GB1.qam", L"Gearbox one"}});
    sim::host::MakeFamilyMember(member, family, 0);
    assembly->AddOccurrence(member);
    CString fileName;
    const int result = theVarigroupManager.CreatePDMDocuments(member, 2, &fileName, assembly);
    return FamilyOutcome(host, result, fileName);
  });
}

// The save check of a document that the designer may reserve, under the job
// server, the stored answer to the reservation question being yes.
Outcome SaveCheck(CAddInCore& core, IDispatch* part) {
  CSettings* settings = CSettings::GetInstance();
  if (settings == nullptr) return L"no settings";
  settings->m_nMsgForReservation = 0;
  settings->m_bReservationPromptArmed = 1;
  settings->m_bRespondMsgForReservation = 1;
  settings->m_bJobServerRunning = 1;
  LONG code = 514;
  const HRESULT hr = core.CheckBeforeSave(part, &code);
  return Number(hr) + L" " + Number(code);
}

void ReservableUnderTheJobServer(PdmModel& model) {
  sim::pdm::Record& document = model.PutDocument(L"1001");
  document.fields[L"DynamicRights"] = L"W";
  document.fields[L"StaticRights"] = L"L";
  model.SetAttribute(L"LockAllowed", L"1");
  model.SetSymbol(L"JobServerRunning", L"1");
}

// The parts' transfer file, written where the PDM names it; document 1001
// may be written.
void PartTransferFile(PdmModel& model, const std::string& text) {
  const std::wstring file = RegistrationFolder() + L"\\Transfer\\qpt.txt";
  const std::filesystem::path path = sim::host::HostFilePath(file);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  model.SetConfiguration(L"QPT", L"TransferDataFile", file);
  model.PutDocument(L"1001").fields[L"DynamicRights"] = L"W";
}

// The active part's summary set with a title.
sim::host::PropertySet* SummaryOf(IDispatch* part, const wchar_t* title) {
  auto* document = static_cast<sim::host::Document*>(static_cast<sim::host::DispatchObject*>(part));
  sim::host::PropertySet* set =
      document->Properties().AddSet(L"Summary Information", L"F29F85E0-4FF9-1068-AB91-08002B27B3D9");
  set->AddProperty(L"Title", sim::host::Variant::String(title));
  return set;
}

// A publisher that writes nothing: the sweep checks what the PDM is asked.
class QuietPublisher final : public IDWFPublisherLink {
 public:
  HRESULT Publish(IDispatch*, IDispatch*, const CString&) override { return S_OK; }
};

Outcome PublishDWF(CAddInCore& core, IDispatch* part) {
  QuietPublisher publisher;
  corelinks::SetDWFPublisher(&publisher);
  const HRESULT hr = core.PublishDWF(part, CString());
  corelinks::SetDWFPublisher(nullptr);
  return Number(hr);
}

// The keyed documents that the save protocols open: records of the PDM in
// the run's own folder, written there by the host's save.
void KeySavedDocuments(PdmModel& model) {
  model.SetPath(model.PutDocument(L"1101"), RegistrationFolder() + L"\\Wheel.qpt");
  model.SetPath(model.PutDocument(L"1102"), RegistrationFolder() + L"\\Cart.qam");
  model.PutDocument(L"1101").fields[L"DynamicRights"] = L"W";
  model.PutDocument(L"1102").fields[L"DynamicRights"] = L"W";
}

// The designer saves a modified keyed document through the host's own save
// action, the add-in's application sink advised: the host's answer and the
// files it wrote. An assembly's save writes its modified part first.
Outcome SaveThroughHost(sim::host::Corvael& host, bool assembly) {
  CComObject<CZELDApplicationEvents>* sink = nullptr;
  if (CComObject<CZELDApplicationEvents>::CreateInstance(&sink) != S_OK) return L"no sink";
  const CComPtr<IUnknown> held = sink->GetUnknown();
  IDispatch* source = static_cast<sim::host::DispatchObject*>(&host.App().Events(sim::host::HostEvents::kApplication));
  // The steps after the write show their status in this host, as an add-in
  // activated in it would have recorded it.
  theHostAppHelper.Init(&host.App());
  if (sink->DispEventAdvise(source) != S_OK) return L"not advised";
  sim::host::Document* part = nullptr;
  sim::host::Document* saved = nullptr;
  IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Wheel.qpt", &part));
  saved = part;
  if (assembly) {
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Cart.qam", &saved));
    if (saved != nullptr && part != nullptr) saved->AddOccurrence(part);
  }
  for (sim::host::Document* document : {part, saved})
    if (document != nullptr) document->SetProperty(sim::host::ids::kDirty, sim::host::Variant::Bool(true));
  const HRESULT hr = saved == nullptr ? E_INVALIDARG : host.User().SaveDocument(saved);
  IGNORE_RESULT(sink->DispEventUnadvise(source));
  Outcome outcome = Number(hr);
  for (const std::wstring& line : host.App().Journal().Lines())
    if (line.rfind(L"wrote ", 0) == 0) outcome += L" " + line;
  return outcome;
}

// An assembly with a part placed in it, both known to the PDM and written
// in the run's own folder, which the designer may write and version; the
// copied components are handed over without asking.
std::wstring InRunFolder(const wchar_t* name) { return RegistrationFolder() + name; }

void KeyAssemblyAndPart(PdmModel& model) {
  NameNewDocuments(model);
  const std::pair<const wchar_t*, const wchar_t*> documents[] = {{L"1201", L"\\Frame.qam"}, {L"1202", L"\\Bolt.qpt"}};
  for (const auto& [key, name] : documents) {
    sim::pdm::Record& record = model.PutDocument(key);
    model.SetPath(record, InRunFolder(name));
    record.fields[L"DOCNAME0"] = InRunFolder(name);
    record.fields[L"FILE_TYPE"] = key == std::wstring(L"1201") ? L"QAM" : L"QPT";
    record.fields[L"REVISION"] = L"A";
    record.fields[L"STATUS_ID"] = L"10";
    record.fields[L"DynamicRights"] = L"W";
  }
  model.SetAttribute(L"StatusForNewVersion", L".10.");
  model.SetConfiguration(L"Corvael", L"TransferCopiedComponentsMode", L"1");
  model.SetConfiguration(L"Corvael", L"TransferComponentsMode", L"1");
  model.SetText(L"MSG1756", L"Version $(tempREVISION) exists already. Make another one?");
}

void WriteRunFile(const std::wstring& path) {
  const std::filesystem::path file = sim::host::HostFilePath(path);
  std::filesystem::create_directories(file.parent_path());
  FILE* written = _wfopen(path.c_str(), L"wb");
  if (written != nullptr) std::fclose(written);
}

// The assembly active in a simulated Corvael of the run's own with the
// add-in active; the add-in lets go of the host before the host goes.
Outcome WithActiveAssembly(
    const std::function<Outcome(sim::host::Corvael&, sim::host::Document*, sim::host::Occurrence*)>& command) {
  sim::host::Corvael host;
  CComObject<CZELDAddInServer>* created = nullptr;
  if (FAILED(CComObject<CZELDAddInServer>::CreateInstance(&created))) return L"no add-in";
  CComPtr<CComObject<CZELDAddInServer>> server = created;
  if (FAILED(server->Activate(host.Site(), VARIANT_TRUE))) return L"not activated";
  sim::host::Document* assembly = nullptr;
  sim::host::Document* part = nullptr;
  for (const wchar_t* name : {L"\\Frame.qam", L"\\Bolt.qpt"}) WriteRunFile(InRunFolder(name));
  if (FAILED(host.User().OpenDocument(InRunFolder(L"\\Bolt.qpt"), &part)) ||
      FAILED(host.User().OpenDocument(InRunFolder(L"\\Frame.qam"), &assembly)))
    return L"not opened";
  sim::host::Occurrence* placed = assembly->AddOccurrence(part);
  const Outcome outcome = command(host, assembly, placed);
  CAddInCore::GetInstance()->SetServer(nullptr);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
  CSettings::DeleteInstanceForTesting();
  return outcome;
}

// A part that a host command made in the assembly, which stays active.
sim::host::Document* MadeByCommand(sim::host::Corvael& host, sim::host::Document* assembly) {
  sim::host::Document* made = host.User().NewDocument(sim::host::DocumentType::kPart);
  IGNORE_RESULT(host.User().ActivateDocument(assembly));
  assembly->AddOccurrence(made);
  assembly->AddOccurrence(made);
  return made;
}

Outcome CopyCommand(sim::host::Corvael& host, sim::host::Document* assembly, sim::host::Occurrence*) {
  theComponentManager.RecordNewDocumentsWithoutKey();
  sim::host::Document* made = MadeByCommand(host, assembly);
  const HRESULT hr = theComponentManager.TransferCopiedComponents(L"Copy");
  return Number(hr) + L" " + made->FullFileName() + L" " +
         Number(static_cast<int>(assembly->Definition()->Occurrences().Count()));
}

Outcome SubstituteCommand(sim::host::Corvael& host, sim::host::Document* assembly, sim::host::Occurrence*) {
  theComponentManager.RecordSavedComponents();
  sim::host::Document* made = MadeByCommand(host, assembly);
  const std::wstring temp = InRunFolder(L"\\Temp\\Substitute.qpt");
  made->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(temp));
  WriteRunFile(temp);
  made->MarkWritten();
  const HRESULT hr = theComponentManager.TransferUnknownSavedComponents();
  return Number(hr) + L" " + made->FullFileName() + L" " +
         Number(static_cast<int>(assembly->Definition()->Occurrences().Count()));
}

Outcome SaveWithNewComponents(sim::host::Corvael& host, sim::host::Document* assembly, sim::host::Occurrence*) {
  sim::host::Document* made = MadeByCommand(host, assembly);
  const int answer = theComponentManager.AskTransferNewComponents();
  if (answer == 1) IGNORE_RESULT(theComponentManager.TransferNewComponentsOnSave());
  return Number(answer) + L" " + made->FullFileName();
}

// The same assembly and part where the PDM's configuration asks before
// components are handed over; the designer answers Always, which goes back
// into the configuration.
void KeyAssemblyAndPartAsking(PdmModel& model) {
  KeyAssemblyAndPart(model);
  model.SetConfiguration(L"Corvael", L"TransferCopiedComponentsMode", L"2");
  model.SetConfiguration(L"Corvael", L"TransferComponentsMode", L"2");
}

Outcome AnsweringAlways(
    const std::function<Outcome(sim::host::Corvael&, sim::host::Document*, sim::host::Occurrence*)>& command) {
  sim::host::DialogScript user;
  user.QueueAnswer({sim::host::DialogAction::Click(IDC_TRANSFERMODE_ALWAYS)});
  const Outcome outcome = WithActiveAssembly(command);
  return outcome + L" asked " + Number(static_cast<int>(user.Shown().size()));
}

Outcome ReplaceComponent(int mode, sim::host::Occurrence* picked) {
  int reason = 0;
  const HRESULT hr = theComponentManager.CopyReplaceComponent(picked, mode, reason);
  return Number(hr) + L" " + Number(reason) + L" " + picked->Placed()->FullFileName();
}

// The save steps on the one save handler, in a simulated Corvael of the
// run's own with the add-in active in it; the operation of the update from
// the PDM ends with the handler, as at the deactivation.
Outcome WithSaveHandler(const std::function<Outcome(sim::host::Corvael&, CSaveDocumentHandler&)>& steps) {
  sim::host::Corvael host;
  CComObject<CZELDAddInServer>* created = nullptr;
  if (FAILED(CComObject<CZELDAddInServer>::CreateInstance(&created))) return L"no add-in";
  CComPtr<CComObject<CZELDAddInServer>> server = created;
  if (FAILED(server->Activate(host.Site(), VARIANT_TRUE))) return L"not activated";
  const Outcome outcome = steps(host, *CSaveDocumentHandler::GetInstance());
  CSaveDocumentHandler::DeleteInstance();
  CAddInCore::GetInstance()->SetServer(nullptr);
  theComponentManager.ReleaseDocuments();
  theDocumentInfoMap.RemoveAll();
  CSettings::DeleteInstanceForTesting();
  return outcome;
}

// Step 1 before the first write of a custom standard part: its PDM name.
Outcome NameCustomStandardPart(sim::host::Corvael& host, CSaveDocumentHandler& handler) {
  sim::host::Document* part = host.User().NewDocument(sim::host::DocumentType::kPart);
  part->Properties()
      .AddSet(L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81")
      ->AddProperty(L"IsCustomPart", CComVariant(L"1"));
  LONG code = 514;
  handler.BeginSave(part, CSaveDocumentHandler::kBefore, &code);
  const int result = handler.PrepareCustomStdPart();
  return Number(result) + L" " + part->FullFileName();
}

// Steps 9, 10, 12 and 14 after the write of a keyed drawing of the PDM file
// type "A", whose type publishes through a job, saved as a copy that the
// save-as dialog asked to be updated.
void KeyedDrawingOfTypeA(PdmModel& model) {
  model.PutDocument(L"1002").fields[L"FILE_TYPE"] = L"A";
  model.SetDocumentTypeSetting(L"A", L"PublishDWFMode", L"1");
  model.SetDocumentTypeSetting(L"A", L"JobDWFCreation", L"DWFJob");
}

Outcome StepsAfterTheWrite(sim::host::Corvael& host, CSaveDocumentHandler& handler) {
  sim::host::Document* model = host.User().NewDocument(sim::host::DocumentType::kPart);
  sim::host::Document* drawing = host.User().NewDocument(sim::host::DocumentType::kDrawing);
  drawing->AddReference(model);
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(model, L"1001");
  core->SetKeyForDocument(drawing, L"1002");
  LONG code = 514;
  handler.BeginSave(drawing, CSaveDocumentHandler::kAfter, &code);
  handler.m_strSaveCopyName = L"C:\\Work\\Cover copy.crvprt";
  handler.SetUpdateCopyFlag(1);
  Outcome outcome = Number(handler.PublishDWFOnSave());
  outcome += L" " + Number(handler.UpdateDwgFileType());
  outcome += L" " + Number(handler.UpdateCopyProperties());
  outcome += L" " + Number(handler.RequestAutoAssignment());
  return outcome;
}

// Step 11 around a save whose update from the PDM runs, the write check
// reserving the drawing that the update writes (under the job server, which
// answers the reservation question itself).
void UpdatedOnSave(PdmModel& model) {
  model.SetDocumentTypeSetting(L"QPT", L"PromptPropUpdate", L"1");
  sim::pdm::Record& drawing = model.PutDocument(L"1002");
  drawing.fields[L"DynamicRights"] = L"W";
  drawing.fields[L"StaticRights"] = L"L";
  model.SetAttribute(L"LockAllowed", L"1");
  model.SetSymbol(L"JobServerRunning", L"1");
}

Outcome UpdateAroundTheWrite(sim::host::Corvael& host, CSaveDocumentHandler& handler) {
  CSettings* settings = CSettings::GetInstance();
  if (settings == nullptr) return L"no settings";
  settings->m_nPromptPropUpdateMode = 0;
  settings->m_nMsgForReservation = 0;
  settings->m_bReservationPromptArmed = 1;
  settings->m_bRespondMsgForReservation = 1;
  settings->m_bJobServerRunning = 1;
  sim::host::Document* part = host.User().NewDocument(sim::host::DocumentType::kPart);
  sim::host::Document* drawing = host.User().NewDocument(sim::host::DocumentType::kDrawing);
  drawing->SetProperty(sim::host::ids::kFullFileName,
                       sim::host::Variant::String(RegistrationFolder() + L"\\Cover.qdw"));
  CAddInCore* core = CAddInCore::GetInstance();
  core->SetKeyForDocument(part, L"1001");
  core->SetKeyForDocument(drawing, L"1002");
  LONG code = 514;
  handler.BeginSave(part, CSaveDocumentHandler::kBefore, &code);
  Outcome outcome = Number(handler.UpdateFromPDMBeforeSave());
  LONG drawingCode = 514;
  outcome += L" " + Number(core->CheckBeforeSave(drawing, &drawingCode)) + L" " + Number(drawingCode);
  handler.BeginSave(part, CSaveDocumentHandler::kAfter, &code);
  outcome += L" " + Number(handler.UpdateFromPDMBeforeSave());
  return outcome;
}

// The designer saves a keyed part as a new document through the host's file
// dialog, the add-in's file-dialog sink advised: the host's answer and the
// name it saved under.
Outcome SaveAsThroughHost(sim::host::Corvael& host, bool copy) {
  // The handler reaches the host's Application through the activated server.
  CComObject<CZELDAddInServer>* created = nullptr;
  if (CComObject<CZELDAddInServer>::CreateInstance(&created) != S_OK) return L"no server";
  const CComPtr<CComObject<CZELDAddInServer>> server = created;
  if (server->Activate(host.Site(), VARIANT_TRUE) != S_OK) return L"not activated";
  CComObject<CZELDFileUIEvents>* sink = nullptr;
  if (CComObject<CZELDFileUIEvents>::CreateInstance(&sink) != S_OK) return L"no sink";
  const CComPtr<IUnknown> held = sink->GetUnknown();
  IDispatch* source = static_cast<sim::host::DispatchObject*>(&host.App().Events(sim::host::HostEvents::kFileUI));
  if (sink->DispEventAdvise(source) != S_OK) return L"not advised";
  sim::host::Document* part = nullptr;
  IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Wheel.qpt", &part));
  // The host's own dialog, where the add-in leaves the choice to it, is
  // escaped.
  sim::host::DialogScript user;
  std::wstring chosen;
  const HRESULT hr =
      part == nullptr ? E_INVALIDARG : host.User().SaveThroughDialog(part, copy, L"Wheel.qpt", {}, &chosen);
  IGNORE_RESULT(sink->DispEventUnadvise(source));
  CSaveDocumentHandler::DeleteInstance();
  IGNORE_RESULT(server->Deactivate());
  return Number(hr) + L" " + chosen;
}

// The action run with the add-in's file-dialog sink advised, the server
// activated so that the handler reaches the host's Application.
Outcome WithFileDialogSink(sim::host::Corvael& host, const std::function<Outcome()>& action) {
  CComObject<CZELDAddInServer>* created = nullptr;
  if (CComObject<CZELDAddInServer>::CreateInstance(&created) != S_OK) return L"no server";
  const CComPtr<CComObject<CZELDAddInServer>> server = created;
  if (server->Activate(host.Site(), VARIANT_TRUE) != S_OK) return L"not activated";
  CComObject<CZELDFileUIEvents>* sink = nullptr;
  if (CComObject<CZELDFileUIEvents>::CreateInstance(&sink) != S_OK) return L"no sink";
  const CComPtr<IUnknown> held = sink->GetUnknown();
  IDispatch* source = static_cast<sim::host::DispatchObject*>(&host.App().Events(sim::host::HostEvents::kFileUI));
  if (sink->DispEventAdvise(source) != S_OK) return L"not advised";
  const Outcome outcome = action();
  IGNORE_RESULT(sink->DispEventUnadvise(source));
  IGNORE_RESULT(server->Deactivate());
  return outcome;
}

// The designer opens a keyed part chosen in the PDM's selection through
// File Open: the host's answer and the name it opened.
Outcome OpenThroughHost(sim::host::Corvael& host) {
  return WithFileDialogSink(host, [&host] {
    std::wstring chosen;
    const HRESULT hr = host.User().OpenThroughDialog(L"", {L"Part Files (*.qpt)|*.qpt"}, &chosen);
    return Number(hr) + L" " + chosen;
  });
}

// The designer makes a shrinkwrap of a keyed assembly: the PDM's new part
// shown in the host's own dialog, which the designer confirms; the host's
// answer and the file it made.
Outcome NewComponentThroughHost(sim::host::Corvael& host) {
  return WithFileDialogSink(host, [&host] {
    host.App().CommandManager().SetProperty(sim::host::ids::kActiveCommandName,
                                            sim::host::Variant::String(L"AssemblyCreateShrinkwrapCmd"));
    sim::host::Document* assembly = nullptr;
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Cart.qam", &assembly));
    sim::host::DialogScript user;
    user.QueueAnswer({sim::host::DialogAction::Click(IDOK)});
    sim::host::Document* made = nullptr;
    const HRESULT hr =
        assembly == nullptr ? E_INVALIDARG : host.User().NewComponentThroughDialog(assembly, {}, nullptr, &made);
    RemoveNewComponentDialogHook();
    return Number(hr) + L" " + (made != nullptr ? made->FullFileName() : std::wstring());
  });
}

// The designer places a keyed part chosen in the PDM into a keyed assembly
// through the host's place command: the host's answer and the name placed.
Outcome PlaceThroughHost(sim::host::Corvael& host) {
  return WithFileDialogSink(host, [&host] {
    host.App().CommandManager().SetProperty(sim::host::ids::kActiveCommandType, sim::host::Variant::Int(2054));
    host.App().CommandManager().SetProperty(sim::host::ids::kActiveCommandName,
                                            sim::host::Variant::String(L"AssemblyPlaceComponentCmd"));
    sim::host::Document* assembly = nullptr;
    IGNORE_RESULT(host.User().OpenDocument(RegistrationFolder() + L"\\Cart.qam", &assembly));
    // The named-constraints question is escaped: the host places the part.
    sim::host::DialogScript user;
    std::wstring chosen;
    const HRESULT hr =
        assembly == nullptr ? E_INVALIDARG : host.User().InsertThroughDialog(assembly, {}, nullptr, &chosen);
    return Number(hr) + L" " + chosen;
  });
}

// A drawing that a document opened from the PDM references is missing: the
// designer agrees (the box's first button) and chooses it in the PDM; the
// code and the file the host gets.
Outcome ResolveThroughHost(sim::host::Corvael& host) {
  CComObject<CZELDAddInServer>* created = nullptr;
  if (CComObject<CZELDAddInServer>::CreateInstance(&created) != S_OK) return L"no server";
  const CComPtr<CComObject<CZELDAddInServer>> server = created;
  if (server->Activate(host.Site(), VARIANT_TRUE) != S_OK) return L"not activated";
  CComObject<CZELDFileAccessEvents>* sink = nullptr;
  if (CComObject<CZELDFileAccessEvents>::CreateInstance(&sink) != S_OK) return L"no sink";
  const CComPtr<IUnknown> held = sink->GetUnknown();
  g_bResolveThroughPDM = 1;
  CComBSTR name(L"Cover.qdw");
  CComBSTR library(L"");
  CComBSTR found;
  LONG code = 514;
  const HRESULT hr = sink->OnFileResolution(name, library, CComVariant(), 4098, nullptr, &found, &code);
  g_bResolveThroughPDM = 0;
  IGNORE_RESULT(server->Deactivate());
  return Number(hr) + L" " + Number(code) + L" " + (found ? std::wstring(found) : std::wstring());
}

// An assembly opened while the references are looked up in the PDM places
// a part whose file is not on disk: the host announces it, the designer
// agrees and chooses the vault's copy in the PDM; the host's answer and the
// files the assembly places then.
Outcome ResolveWhileOpening(sim::host::Corvael& host) {
  CComObject<CZELDAddInServer>* created = nullptr;
  if (CComObject<CZELDAddInServer>::CreateInstance(&created) != S_OK) return L"no server";
  const CComPtr<CComObject<CZELDAddInServer>> server = created;
  if (server->Activate(host.Site(), VARIANT_TRUE) != S_OK) return L"not activated";
  sim::host::Document* vault = nullptr;
  sim::host::Document* cart = nullptr;
  sim::host::Document* wheel = nullptr;
  if (FAILED(host.User().OpenDocument(RegistrationFolder() + L"\\Vault\\Wheel.qpt", &vault)) ||
      FAILED(host.User().SaveDocument(vault)) || FAILED(host.User().CloseDocument(vault)) ||
      FAILED(host.User().OpenDocument(RegistrationFolder() + L"\\Cart.qam", &cart)) ||
      FAILED(host.User().OpenDocument(RegistrationFolder() + L"\\Wheel.qpt", &wheel)))
    return L"no documents";
  cart->AddOccurrence(wheel);
  if (FAILED(host.User().SaveDocument(cart)) || FAILED(host.User().CloseDocument(cart)) ||
      FAILED(host.User().CloseDocument(wheel)))
    return L"not saved";
  CComObject<CZELDFileAccessEvents>* sink = nullptr;
  if (CComObject<CZELDFileAccessEvents>::CreateInstance(&sink) != S_OK) return L"no sink";
  const CComPtr<IUnknown> held = sink->GetUnknown();
  IDispatch* source = static_cast<sim::host::DispatchObject*>(&host.App().Events(sim::host::HostEvents::kFileAccess));
  if (sink->DispEventAdvise(source) != S_OK) return L"not advised";
  g_bResolveThroughPDM = 1;
  const HRESULT hr = host.User().OpenDocument(RegistrationFolder() + L"\\Cart.qam", &cart);
  g_bResolveThroughPDM = 0;
  Outcome outcome = Number(hr);
  if (cart != nullptr) {
    sim::host::Collection& occurrences = cart->Definition()->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i)
      outcome += L" " + static_cast<sim::host::Occurrence*>(occurrences.At(i))->Placed()->FullFileName();
  }
  IGNORE_RESULT(sink->DispEventUnadvise(source));
  IGNORE_RESULT(server->Deactivate());
  return outcome;
}

std::vector<Protocol> Protocols() {
  CKestranaApplication& app = theKestranaApp;
  const auto none = [](PdmModel&) {};
  return {
      // --- Configuration, values, texts, symbols, folders -------------------
      {"configuration read and write",
       none,
       [&app] {
         const int mode = app.GetTransferComponentsMode();
         app.SetTransferComponentsMode(1);
         return Number(mode) + L" " + Text(app.GetIniString(L"Corvael", L"TransferComponentsMode", L"-"));
       },
       {},
       {}},
      {"document value and text",
       none,
       [&app] { return Text(app.GetDocumentValue(L"1001", L"#DOCNAME0")) + Text(app.GetText(L"crvt230", 0, L"")); },
       {},
       {},
       true},
      {"folders and user", none, [&app] { return Text(app.GetDataPath()) + Text(app.GetUserId()); }, {}, {}, true},
      {"symbol read and write",
       none,
       [&app] {
         app.SetSymbol(L"tempZelkey", L"1001");
         return Text(app.GetSymbol(L"tempZelkey"));
       },
       {},
       {}},
      {"document type and document settings",
       none,
       [&app] {
         return Number(app.GetRefCompsInStructure(L"QPT")) + Number(app.GetNonEditMode(L"QPT")) +
                Text(app.GetDocTypesForExtension(L"crvprt")) + Number(app.GetPublishDWFMode(L"1001")) +
                Text(app.GetBOMDefinitionFile(L"1001")) + Number(app.IsLockAllowed());
       },
       {},
       {}},
      // --- Key lookups --------------------------------------------------------
      {"key by path", none, [&app] { return Text(app.FindKeyByPath(L"C:\\Work\\Bracket.crvprt")); }, {}, {}, true},
      {"key by link name",
       none,
       [&app] { return Text(app.FindKeyByLinkName(L"$$(DATPATH)\\PARTS\\BRACKET.CRVPRT")); },
       {},
       {}},
      {"values of many documents",
       none,
       [&app] {
         CKestranaApplication::ValuesByKey values{{L"1001", {}}, {L"1002", {}}};
         return Number(app.GetValuesForDocuments(values, L"ZELKEY", {L"#DOCNAME0", L"#FILE_TYPE"}));
       },
       {},
       {}},
      {"element description",
       [](PdmModel& model) { model.PutDocument(L"1001").fields[L"SHORT_DESC"] = L"Bracket"; },
       [&app] { return Text(app.GetElementShortDescription(L"1001")); },
       {},
       {},
       true},
      {"related drawings",
       none,
       [&app] { return Number(static_cast<int>(app.GetRelatedDrawingKeys(L"1001").size())); },
       {},
       {}},
      // --- Document requests --------------------------------------------------
      {"field change and properties",
       none,
       [&app] {
         CStringList entries;
         entries.AddTail(L"SHORT_DESC=Bracket");
         entries.AddTail(L"\"MATERIAL=Steel\"");
         return Number(app.ChangeField(L"1001", L"IDENT", L"B-1")) + Number(app.SetProperties(L"1001", &entries));
       },
       {},
       {}},
      {"revisions",
       none,
       [&app] { return Text(app.GetHighestVersion(L"1001")) + L" " + Text(app.FindCurrentRevision(L"1001")); },
       {{L"tempRevision", L""}},
       {}},
      {"rights and status",
       none,
       [&app] {
         return Number(app.HasWriteRight(L"1001")) + Number(app.IsStatusForNewVersion(L"1001")) +
                Text(app.GetLockUser(L"1001"));
       },
       {},
       {}},
      {"file type, notifications and client utilities",
       none,
       [&app] {
         app.SetFileType(L"1001", L"QPT");
         app.NotifySaveFile(L"C:\\Work\\Bracket.crvprt");
         app.NotifyCloseFile(L"C:\\Work\\Bracket.crvprt");
         app.SyncSelection();
         return Text(app.GetFileType(L"1001")) + Number(app.RunSaveCounter(L"C:\\Work\\Bracket.crvprt")) +
                Number(app.CreateJob(L"DWF", L"1001")) + Number(app.ShowElementDetails(L"1001")) +
                Number(app.ReportObsoleteDocuments(L"1001", 0)) + Number(app.IsReferenced(L"1001"));
       },
       {},
       {}},
      {"lock",
       none,
       [&app] {
         app.LockDocument(L"1001");
         return Outcome();
       },
       {{L"DisablePreLock", L""}},
       {}},
      {"unlock",
       [](PdmModel& model) { Reserve(model, {L"1001"}); },
       [&app] { return Number(app.UnlockDocument(L"1001")); },
       {{L"DisablePreUnLock", L""}},
       {}},
      // --- Structure, bill of materials, files, transfer bracket -----------
      {"document structure",
       none,
       [&app] {
         return Number(app.BeginDocumentStructure(L"1002")) +
                Number(app.AddDocumentStructureElement(L"1002", L"1001", 2)) +
                Number(app.EndDocumentStructure(L"1002", 0, L""));
       },
       {},
       {},
       true},
      {"document structure of a part", none, [] { return WithHost(StructureOfPart); }, {}, {}, true},
      {"document structure of a drawing with title blocks", none, [] { return WithHost(StructureOfDrawing); }, {}, {}},
      {"bill of materials",
       none,
       [&app] {
         return Number(app.StartBom(L"1001")) + Number(app.StartBomElement(L"1001")) +
                Number(app.AddBomElementInfo(L"1001", L"POS", L"1")) + Number(app.EndBomElement(L"1001", 0)) +
                Number(app.EndBom(L"1001", 0));
       },
       {},
       {},
       true},
      {"registered files",
       none,
       [&app] {
         CString file;
         CString number;
         return Number(app.RegisterExternBom(L"1001", L"C:\\Work\\Bom.txt")) +
                Number(app.AddAttachmentFile(L"1001", L"C:\\Work\\Note.txt", L"ATT", 1, 1)) +
                Number(app.PreCheckMarkupFile(L"C:\\Work\\Cover.dwf", file, number, L"1002"));
       },
       {},
       {}},
      {"transfer bracket with a new document",
       [](PdmModel& model) { AnswerDialog(model, L"ConfirmNewModal", kPlate); },
       [&app] {
         app.BeginTransferComponents();
         CString file;
         const int result = app.NewDocument(L"DTY:QPT", file, nullptr, 1, L"QPT");
         app.EndTransferComponents();
         return NewDocumentOutcome(result, file) + (app.IsTransferringComponents() ? L" open" : L"");
       },
       {{L"CrvTransferComponentsMode", L"FALSE"}, {L"CrvSaveAllButton", L"FALSE"}, {L"CrvSaveAll", L"0"}},
       {}},
      // --- Dialog protocols ---------------------------------------------------
      {"new document",
       [](PdmModel& model) { AnswerDialog(model, L"ConfirmNewModal", kPlate); },
       [&app] {
         CString file;
         CStringList fields;
         fields.AddTail(L"\"SHORT_DESC=Plate\"");
         return NewDocumentOutcome(app.NewDocument(L"DTY:QPT", file, &fields, 1, L"QPT"), file);
       },
       {},
       {}},
      {"new document without dialog",
       [](PdmModel& model) { AnswerDialog(model, L"SaveNewModalNoDialog", kPlate); },
       [&app] {
         CString file;
         return NewDocumentOutcome(app.NewDocument(L"DTY:QPT", file, nullptr, 0, L""), file);
       },
       {},
       {}},
      {"new attachment",
       [](PdmModel& model) { AnswerDialog(model, L"ConfirmNewAttachmentModal", L"C:\\Work\\Bracket.dwf"); },
       [&app] {
         app.SetNewFileExtension(L"dwf");
         CString file;
         return NewDocumentOutcome(app.NewAttachment(L"DWF_MARKUP", file, nullptr, 1, L"DWF", L"1001"), file);
       },
       {{L"attachment_parent_zelkey", L""}, {L"folderAttachment", L""}, {L"fileExt", L""}, {L"ActivatedBy", L""}},
       {}},
      {"copy",
       [](PdmModel& model) { AnswerDialog(model, L"ConfirmNewModal", kPlate); },
       [&app] {
         CString file;
         return NewDocumentOutcome(app.CopyDocument(L"1001", 0, file, 1), file);
       },
       {{L"CRV_PSEUDO_MODAL", L"0"}},
       {}},
      {"new version",
       [](PdmModel& model) { AnswerDialog(model, L"SaveNewModalNoDialog", kPlate); },
       [&app] {
         CString file;
         return NewDocumentOutcome(app.CopyDocument(L"1001", 1, file, 0), file);
       },
       {{L"CRV_PSEUDO_MODAL", L"0"}},
       {}},
      {"selection of a parent's attachment",
       [](PdmModel& model) { AnswerDialog(model, L"SelectAttachmentDocument", L"C:\\Work\\Bracket.dwf"); },
       [&app] {
         CString selected;
         return Number(app.SelectAttachmentDocument(L"#Txcrvt242", L"DWF", selected, L"1001")) + Text(selected);
       },
       {{L"attachment_parent_zelkey", L""}},
       {}},
      {"selection of a related drawing",
       [](PdmModel& model) { AnswerDialog(model, L"SelectRelatedDrawing", L"C:\\Work\\Cover.crvprt"); },
       [&app] {
         CString selected;
         return Number(app.SelectRelatedDrawing(L"#TxCRVT740", L"QDW CRVDWG", selected)) + Text(selected);
       },
       {{L"attachment_parent_zelkey", L""}},
       {}},
      {"selection of a document",
       [](PdmModel& model) { AnswerDialog(model, L"SelectDocument", kPlate); },
       [&app] {
         CString selected;
         return Number(app.SelectDocument(L"#Txcrvt242", L"QPT QAM", selected)) + Text(selected);
       },
       {{L"attachment_parent_zelkey", L""}},
       {}},
      {"smaller dialogs",
       [](PdmModel& model) {
         AnswerDialog(model, L"SelectItem", L"1002");
         AnswerDialog(model, L"OpenMissingItemDialog", L"0");
       },
       [&app] {
         CString item;
         return Number(app.OpenChangeDialog(L"1001")) + Number(app.SelectItem(L"Pick", item)) + Text(item) +
                Number(app.OpenMissingItemDialog());
       },
       {},
       {}},
      // --- Registration of host documents ---------------------------------------
      {"hand-over of a new assembly",
       NameNewDocuments,
       [] { return WithHost(HandOver); },
       {{L"CrvTransferComponentsMode", L"FALSE"}, {L"CrvSaveAllButton", L"FALSE"}, {L"CrvSaveAll", L"0"}},
       {}},
      {"special document registration", NameNewDocuments, [] { return WithHost(RegisterSpecialDocument); }, {}, {}},
      {"custom standard part registration",
       NameNewDocuments,
       [] { return WithHost(RegisterCustomStandardPart); },
       {},
       {}},
      {"Varipiece member with its factory",
       NameFamilyDocuments,
       [] { return WithHost(RegisterVaripieceMember); },
       {},
       {}},
      {"Varigroup member generated at its standard place",
       NameFamilyDocuments,
       [] { return WithHost(RegisterVarigroupMember); },
       {},
       {}},
      {"standard part registration", ConfigureLibrary, [] { return WithHost(RegisterLibraryPart); }, {}, {}},
      {"secondary document",
       [](PdmModel& model) {
         model.PutDocument(L"1001").fields[L"SHORT_DESC"] = L"Bracket";
         AnswerDialog(model, L"ConfirmNewAttachmentModal", L"C:\\Work\\Bracket.pdf");
       },
       [] { return WithActivePart(CreateSecondaryDocument); },
       {},
       {}},
      {"copy through the component manager",
       [](PdmModel& model) { AnswerDialog(model, L"ConfirmNewModal", kPlate); },
       [] {
         CString file;
         return Text(theComponentManager.RunPDMCopyDialog(file, L"1001", 0));
       },
       {{L"CRV_PSEUDO_MODAL", L"0"}},
       {}},
      // --- Components made by host commands and their replacement -----------
      {"copied components handed over after a copy command",
       KeyAssemblyAndPart,
       [] { return WithActiveAssembly(CopyCommand); },
       {{L"CrvTransferComponentsMode", L"FALSE"}, {L"CrvSaveAllButton", L"FALSE"}, {L"CrvSaveAll", L"0"}},
       {}},
      {"substitutes handed over after the substitute command",
       KeyAssemblyAndPart,
       [] { return WithActiveAssembly(SubstituteCommand); },
       {{L"CrvTransferComponentsMode", L"FALSE"}, {L"CrvSaveAllButton", L"FALSE"}, {L"CrvSaveAll", L"0"}},
       {}},
      {"new components handed over on save",
       KeyAssemblyAndPart,
       [] { return WithActiveAssembly(SaveWithNewComponents); },
       {{L"CrvTransferComponentsMode", L"FALSE"}, {L"CrvSaveAllButton", L"FALSE"}, {L"CrvSaveAll", L"0"}},
       {}},
      {"copied components handed over after the question, answered Always",
       KeyAssemblyAndPartAsking,
       [] { return AnsweringAlways(CopyCommand); },
       {{L"CrvTransferComponentsMode", L"FALSE"}, {L"CrvSaveAllButton", L"FALSE"}, {L"CrvSaveAll", L"0"}},
       {}},
      {"new components handed over on save after the question, answered Always",
       KeyAssemblyAndPartAsking,
       [] { return AnsweringAlways(SaveWithNewComponents); },
       {{L"CrvTransferComponentsMode", L"FALSE"}, {L"CrvSaveAllButton", L"FALSE"}, {L"CrvSaveAll", L"0"}},
       {}},
      {"component replaced by a PDM copy",
       [](PdmModel& model) {
         KeyAssemblyAndPart(model);
         AnswerDialog(model, L"ConfirmNewModal", InRunFolder(L"\\Bolt-2.qpt").c_str());
       },
       [] {
         return WithActiveAssembly([](sim::host::Corvael&, sim::host::Document*, sim::host::Occurrence* picked) {
           return ReplaceComponent(0, picked);
         });
       },
       {{L"CRV_PSEUDO_MODAL", L"0"}},
       {}},
      {"component replaced by a new version beside a higher one",
       [](PdmModel& model) {
         KeyAssemblyAndPart(model);
         model.PutDocument(L"1202").fields[L"HighestRevision"] = L"C";
         AnswerDialog(model, L"ConfirmNewModal", InRunFolder(L"\\Bolt-B.qpt").c_str());
       },
       [] {
         return WithActiveAssembly([](sim::host::Corvael&, sim::host::Document*, sim::host::Occurrence* picked) {
           return ReplaceComponent(1, picked);
         });
       },
       {{L"tempREVISION", L""}, {L"CRV_PSEUDO_MODAL", L"0"}},
       {}},
      {"component replaced by the newest version",
       [](PdmModel& model) {
         KeyAssemblyAndPart(model);
         model.PutDocument(L"1202").fields[L"CurrentRevisionKey"] = L"1203";
         model.PutDocument(L"1203").fields[L"DOCNAME0"] = InRunFolder(L"\\Bolt-C.qpt");
       },
       [] {
         return WithActiveAssembly([](sim::host::Corvael&, sim::host::Document*, sim::host::Occurrence* picked) {
           return ReplaceComponent(2, picked);
         });
       },
       {},
       {}},
      // --- Save checks, update workflows and the PDM client's services --------
      {"save check with a reservation under the job server",
       ReservableUnderTheJobServer,
       [] { return WithActivePart(SaveCheck); },
       {{L"DisablePreLock", L""}},
       {L"1001"}},
      {"family file-type switch",
       [](PdmModel& model) {
         model.PutDocument(L"1001").fields[L"DOCNAME0"] = ActivePartFile();
         model.PutDocument(L"1002").references.clear();
       },
       [] {
         return WithActivePart([](CAddInCore& core, IDispatch* part) {
           core.UpdateVaripieceFileType(part, 1);
           return Outcome();
         });
       },
       {},
       {}},
      {"related drawings lookup",
       [](PdmModel& model) {
         sim::pdm::Record& second = model.PutDocument(L"1003");
         second.fields[L"FILE_TYPE"] = L"CRVDWG";
         second.fields[L"DOCNAME0"] = L"C:\\Work\\Bracket-2.crvdrw";
         second.references = {L"1001"};
         AnswerDialog(model, L"SelectRelatedDrawing", L"C:\\Work\\Bracket-2.crvdrw");
       },
       [] {
         return WithActivePart([](CAddInCore& core, IDispatch*) {
           CString path;
           const HRESULT hr = core.FindRelatedDrawing(path);
           return Number(hr) + L" " + Text(path);
         });
       },
       {{L"tempZelkey", L""}, {L"attachment_parent_zelkey", L""}},
       {}},
      {"job creation",
       none,
       [] {
         return WithActivePart([](CAddInCore& core, IDispatch*) {
           core.CreatePDMJob(L"DWF-Job", L"1001");
           return Outcome();
         });
       },
       {},
       {}},
      {"DWF publication checks",
       [](PdmModel& model) {
         model.SetDocumentTypeSetting(L"QPT", L"ContainerAutoDWF", RegistrationFolder() + L"\\Bracket.dwf");
         model.SetDocumentTypeSetting(L"QPT", L"JobDWFCreation", L"DWF-Job");
       },
       [] { return WithActivePart(PublishDWF); },
       {},
       {}},
      {"DWF publication without a job",
       [](PdmModel& model) {
         model.SetDocumentTypeSetting(L"QPT", L"ContainerAutoDWF", RegistrationFolder() + L"\\Bracket.dwf");
       },
       [] { return WithActivePart(PublishDWF); },
       {},
       {}},
      {"switch to the PDM client",
       none,
       [] {
         return WithActivePart([](CAddInCore& core, IDispatch*) {
           core.SwitchToPDM(0, 0);
           return Outcome();
         });
       },
       {},
       {}},
      // --- Saves through the host's own save action ---------------------------
      {"save of a keyed part",
       KeySavedDocuments,
       [] { return WithHost([](sim::host::Corvael& host) { return SaveThroughHost(host, false); }); },
       {},
       {}},
      {"save of a keyed assembly",
       KeySavedDocuments,
       [] { return WithHost([](sim::host::Corvael& host) { return SaveThroughHost(host, true); }); },
       {},
       {}},
      // --- Property passes -----------------------------------------------------
      {"field list and properties in apostrophes",
       [](PdmModel& model) { PartTransferFile(model, "[PropertiesToKESTRANA]\nDESC=<Summary Information.Title>\n"); },
       [] {
         return WithActivePart([](CAddInCore&, IDispatch* part) {
           SummaryOf(part, L"12\" bolt, O'Brien's");
           CPropertyManager manager;
           std::vector<CKestranaApplication::PropertyEntry> entries;
           const HRESULT hr = manager.BuildFieldList(part, L"PropertiesToKESTRANA", &entries, 1);
           return Number(hr) + L" " + Number(theKestranaApp.SetProperties(L"1001", &entries));
         });
       },
       {},
       {}},
      {"property update of a keyed part",
       [](PdmModel& model) { PartTransferFile(model, "[Summary Information]\nTitle=#SHORT_DESC\nMade,D=#MADE\n"); },
       [] {
         return WithActivePart([](CAddInCore&, IDispatch* part) {
           sim::host::PropertySet* set = SummaryOf(part, L"");
           CPropertyManager manager;
           const HRESULT hr = manager.UpdateProperties(part, 1);
           return Number(hr) + L" " + set->FindProperty(L"Title")->Value().Text();
         });
       },
       {},
       {}},
      {"display names of a keyed part",
       none,
       [] {
         return WithActivePart([](CAddInCore&, IDispatch* part) {
           CPropertyManager manager;
           const HRESULT hr = manager.UpdateDisplayNames(part, 1);
           return Number(hr) + L" " +
                  static_cast<sim::host::Document*>(static_cast<sim::host::DispatchObject*>(part))->DisplayName();
         });
       },
       {},
       {}},
      // --- Save steps --------------------------------------------------------
      {"save step naming a custom standard part",
       NameNewDocuments,
       [] { return WithSaveHandler(NameCustomStandardPart); },
       {},
       {}},
      {"save steps after the write of a drawing",
       KeyedDrawingOfTypeA,
       [] { return WithSaveHandler(StepsAfterTheWrite); },
       {},
       {}},
      {"save step updating from the PDM",
       UpdatedOnSave,
       [] { return WithSaveHandler(UpdateAroundTheWrite); },
       {{L"DisablePreLock", L""}, {L"DisablePreUnLock", L""}},
       {L"1002"}},
      {"save as of a keyed part through the PDM",
       [](PdmModel& model) {
         KeySavedDocuments(model);
         NameNewDocuments(model);
       },
       [] { return WithHost([](sim::host::Corvael& host) { return SaveAsThroughHost(host, false); }); },
       {},
       {}},
      {"save copy of a keyed part through the PDM",
       [](PdmModel& model) {
         KeySavedDocuments(model);
         NameNewDocuments(model);
       },
       [] { return WithHost([](sim::host::Corvael& host) { return SaveAsThroughHost(host, true); }); },
       {},
       {}},
      {"open of a keyed part chosen in the PDM",
       [](PdmModel& model) {
         KeySavedDocuments(model);
         model.Dialogs().ScriptAnswer(L"SelectDocument", RegistrationFolder() + L"\\Wheel.qpt");
       },
       [] { return WithHost([](sim::host::Corvael& host) { return OpenThroughHost(host); }); },
       {},
       {}},
      {"new component of a keyed assembly made by the PDM",
       [](PdmModel& model) {
         KeySavedDocuments(model);
         NameNewDocuments(model);
       },
       [] { return WithHost([](sim::host::Corvael& host) { return NewComponentThroughHost(host); }); },
       {},
       {}},
      {"place of a keyed part chosen in the PDM",
       [](PdmModel& model) {
         KeySavedDocuments(model);
         model.Dialogs().ScriptAnswer(L"SelectDocument", RegistrationFolder() + L"\\Wheel.qpt");
       },
       [] { return WithHost([](sim::host::Corvael& host) { return PlaceThroughHost(host); }); },
       {},
       {}},
      {"missing reference looked up in the PDM",
       [](PdmModel& model) { model.Dialogs().ScriptAnswer(L"SelectDocument", RegistrationFolder() + L"\\Cover.qdw"); },
       [] { return WithHost([](sim::host::Corvael& host) { return ResolveThroughHost(host); }); },
       {},
       {}},
      {"missing part of an opened assembly looked up in the PDM",
       [](PdmModel& model) {
         model.Dialogs().ScriptAnswer(L"SelectDocument", RegistrationFolder() + L"\\Vault\\Wheel.qpt");
       },
       [] { return WithHost([](sim::host::Corvael& host) { return ResolveWhileOpening(host); }); },
       {},
       {}},
      // --- Reservations the add-in releases -----------------------------------
      {"locked document released at its close",
       [](PdmModel& model) { Reserve(model, {L"1001"}); },
       [] {
         CAddInCore::GetInstance()->AddLockedDocument(L"1001");
         CAddInCore::GetInstance()->ReleaseLockedDocument(L"1001");
         return Outcome();
       },
       {{L"DisablePreUnLock", L""}},
       {L"1001"}},
      {"locked documents released at deactivation",
       [](PdmModel& model) {
         Reserve(model, {L"1001", L"1002"});
       },
       [] {
         CAddInCore::GetInstance()->AddLockedDocument(L"1001");
         CAddInCore::GetInstance()->AddLockedDocument(L"1002");
         CAddInCore::GetInstance()->ReleaseAllLockedDocuments();
         return Outcome();
       },
       {{L"DisablePreUnLock", L""}},
       {L"1001", L"1002"}},
  };
}

enum class Failure { kNone, kErrorAnswer, kLostReply, kClientGone };

const char* FailureName(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "none";
    case Failure::kErrorAnswer:
      return "error answer";
    case Failure::kLostReply:
      return "lost reply";
    case Failure::kClientGone:
      return "client gone";
  }
  return "?";
}

// A symbol that the protocol did not leave set: at its after-value, or as it
// was before (a protocol that failed before setting it).
bool Untouched(const wchar_t* symbol, const wchar_t* afterValue, const PdmModel& before, const PdmModel& after) {
  const std::wstring now = after.Symbol(symbol).value_or(L"");
  return now == afterValue || now == before.Symbol(symbol).value_or(L"");
}

int g_runs = 0;
int g_protocols = 0;

// One run of one protocol against a client of its own, the nth request
// failing as given; returns how many requests the run sent.
class SweepRun {
 public:
  SweepRun(const Protocol& protocol, pdmtest::LogLines& log) : protocol_(protocol), log_(log) {}

  testing::AssertionResult Run(Failure failure, int nth, std::size_t* requests) {
    ++g_runs;
    sim::pdm::KestranaClient client;
    if (auto started = pdmtest::StartWithFixture(client, kFixture, &theKestranaApp); !started) return started;
    client.Core().EditModel(protocol_.prepare);
    const PdmModel before = client.Core().ModelForTesting();
    const std::size_t logBefore = log_.Read().size();
    client.Core().ClearTranscript();
    switch (failure) {
      case Failure::kNone:
        break;
      case Failure::kErrorAnswer:
        client.Core().FailMatchingRequest(RequestMatcher::Every(), E_FAIL, nth);
        break;
      case Failure::kLostReply:
        client.Core().LoseReplyOfMatchingRequest(RequestMatcher::Every(), sim::pdm::kCallRejected, nth);
        break;
      case Failure::kClientGone:
        client.Core().FailEveryRequestFrom(sim::pdm::kServerUnavailable, nth);
        break;
    }
    const Outcome outcome = protocol_.run();
    const std::vector<sim::pdm::TranscriptEntry> transcript = client.Core().Transcript();
    if (requests != nullptr) *requests = transcript.size();
    if (failure == Failure::kNone) cleanOutcome_ = outcome;
    // The nth request may not come: a gateway cache answered it this time.
    const bool failed = std::any_of(transcript.begin(), transcript.end(),
                                    [](const sim::pdm::TranscriptEntry& entry) { return FAILED(entry.reply.hr); });
    const PdmModel after = client.Core().ModelForTesting();
    const std::vector<std::wstring> allLines = log_.Read();
    const std::vector<std::wstring> lines(allLines.begin() + static_cast<std::ptrdiff_t>(logBefore), allLines.end());

    testing::AssertionResult result = testing::AssertionSuccess();
    const auto fail = [&](const std::wstring& what) {
      if (result) result = testing::AssertionFailure();
      result << "\n  " << testing::PrintToString(what);
    };
    const auto logged = [&](const std::wstring& text) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        return line.rfind(L"ERROR: ", 0) == 0 && line.find(text) != std::wstring::npos;
      });
    };

    // A symbol's name ignores letter case, as the PDM's symbols do: one
    // protocol may write "tempREVISION" where the gateway resets "tempRevision".
    const auto loggedSymbol = [&](const wchar_t* symbol) {
      CString wanted = CString(L"PDM symbol ") + symbol + L" ";
      wanted.MakeLower();
      return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        CString lower = line.c_str();
        lower.MakeLower();
        return lower.Find(L"error: ") == 0 && lower.Find(wanted) >= 0;
      });
    };
    // Symbols: at their after-value, or their reset kept for the next request.
    const std::vector<CString> kept = theKestranaApp.PendingSymbolResets();
    for (const auto& [symbol, afterValue] : protocol_.symbols) {
      const bool isKept = std::any_of(kept.begin(), kept.end(), [&](const CString& assignment) {
        return assignment.Left(assignment.Find(L'=')).CompareNoCase(symbol) == 0;
      });
      if (!Untouched(symbol, afterValue, before, after) && !isKept)
        fail(std::wstring(L"symbol left set: ") + symbol + L"=" + after.Symbol(symbol).value_or(L""));
      if (isKept && !loggedSymbol(symbol)) fail(std::wstring(L"kept unlogged: ") + symbol);
    }
    // Reservations: released, still listed for the next release point, or named.
    const std::vector<CString>& listed = CAddInCore::GetInstance()->LockedDocuments();
    for (const wchar_t* key : protocol_.releases) {
      const sim::pdm::Record* document = after.FindRecord(Folder::kDocuments, key);
      const bool held = document != nullptr && !document->Field(L"LockUser").value_or(L"").empty();
      const bool stillListed = std::find(listed.begin(), listed.end(), CString(key)) != listed.end();
      if (held && !stillListed && !logged(std::wstring(L"ZELKEY = ") + key))
        fail(std::wstring(L"reservation forgotten: ") + key);
    }
    if (theKestranaApp.IsTransferringComponents()) fail(L"the transfer bracket is open");
    if (failed && protocol_.reportsEachFailure && outcome == cleanOutcome_) fail(L"the failure was not reported");
    // Records: each one the PDM made is in what the caller learnt, or the log
    // says that the add-in does not know it.
    for (const sim::pdm::Record& record : after.Records(Folder::kDocuments)) {
      if (before.FindRecord(Folder::kDocuments, record.key) != nullptr) continue;
      // A library part's record is known by its link name, which the add-in
      // finds it by again.
      const std::wstring linkName = record.Field(L"FILE_LINKNAME").value_or(L"");
      const bool byLinkName = !linkName.empty() && outcome.find(linkName) != std::wstring::npos;
      if (outcome.find(record.path) == std::wstring::npos && !byLinkName && !logged(L"not known to the add-in"))
        fail(L"record orphaned: " + record.key + L" " + record.path);
    }

    // Dialog protocols: the client has no step by which the add-in could end
    // a protocol; its confirm dialog ends it, and the next start abandons
    // one left open. So a run without faults leaves none open, and one that
    // a failed request left open is known: the caller got the failed step's
    // result, or the log names the dialog that gave no answer, or the add-in
    // let go of the client (its connection probe before the dialog failed).
    // A client gone took its open protocol with it.
    const bool connected = theKestranaApp.HasCallback();
    const auto& protocols = after.Dialogs().Protocols();
    for (std::size_t i = before.Dialogs().Protocols().size(); i < protocols.size(); ++i) {
      if (protocols[i].closed || failure == Failure::kClientGone) continue;
      const bool resultTold = outcome.rfind(L"0 ", 0) != 0;
      if (!failed) {
        fail(L"dialog protocol left open without a fault: " + protocols[i].start);
      } else if (!resultTold && !logged(L"PDM dialog") && connected) {
        fail(L"dialog protocol left open unknown to the caller and the log: " + protocols[i].start);
      }
    }

    // The client comes back: what the gateway kept reaches it before the
    // next request, and then nothing is left set.
    client.Core().ClearFaults();
    CComPtr<IQRTCallback> callback;
    if (client.GetCallback(&callback) != S_OK || theKestranaApp.SetCallback(callback) != S_OK)
      return testing::AssertionFailure() << "the client could not come back";
    IGNORE_RESULT(theKestranaApp.GetSymbol(L"USERID"));
    const PdmModel recovered = client.Core().ModelForTesting();
    for (const auto& [symbol, afterValue] : protocol_.symbols) {
      if (!Untouched(symbol, afterValue, before, recovered))
        fail(std::wstring(L"symbol still set after the next request: ") + symbol);
    }
    if (!theKestranaApp.PendingSymbolResets().empty()) fail(L"resets still kept after the next request");

    theKestranaApp.ReleaseCallback();
    CAddInCore::DeleteInstance();
    return result;
  }

 private:
  const Protocol& protocol_;
  pdmtest::LogLines& log_;
  Outcome cleanOutcome_;
};

class FaultSweep : public ::testing::TestWithParam<Protocol> {
 protected:
  // A protocol may show the designer a box (a refused reservation) or one
  // of the add-in's own dialogs (the question whether to write a document
  // without write right): the scripts answer the boxes with their default
  // and the dialogs with Esc, as no designer sits at a sweep. Unanswered, a
  // dialog would end by itself on Linux and wait for ever under Wine.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    sim::host::InstallMessageBoxScript(boxes_);
    sim::host::InstallDialogScript(dialogs_);
  }
  void TearDown() override {
    sim::host::RemoveDialogScript();
    sim::host::RemoveMessageBoxScript();
    theKestranaApp.ReleaseCallback();
    CAddInCore::DeleteInstance();
    std::error_code ignored;
    std::filesystem::remove_all(sim::host::HostFilePath(RegistrationFolder()), ignored);
    CoUninitialize();
  }

  pdmtest::LogLines log_;
  sim::host::MessageBoxScript boxes_;
  sim::host::DialogScript dialogs_;
};

TEST_P(FaultSweep, NoFailedRequestLeavesAnythingBehind) {
  const Protocol& protocol = GetParam();
  ++g_protocols;
  SweepRun sweep(protocol, log_);
  std::size_t requests = 0;
  ASSERT_TRUE(sweep.Run(Failure::kNone, 0, &requests)) << "the protocol without faults";
  ASSERT_GT(requests, 0u) << "a protocol that sends nothing sweeps nothing";
  for (Failure failure : {Failure::kErrorAnswer, Failure::kLostReply, Failure::kClientGone}) {
    for (int nth = 1; nth <= static_cast<int>(requests); ++nth) {
      EXPECT_TRUE(sweep.Run(failure, nth, nullptr)) << FailureName(failure) << " at request " << nth;
    }
  }
}

std::string ProtocolName(const testing::TestParamInfo<Protocol>& info) {
  std::string name;
  for (const char* at = info.param.name; *at != '\0'; ++at) {
    if (std::isalnum(static_cast<unsigned char>(*at))) name += *at;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, FaultSweep, testing::ValuesIn(Protocols()), ProtocolName);

// The summary line that CI prints.
class SweepSummary : public testing::Environment {
 public:
  void TearDown() override {
    std::cout << "fault sweep: " << g_runs << " runs over " << g_protocols << " protocols, "
              << (testing::UnitTest::GetInstance()->Passed() ? "none left anything behind"
                                                             : "SOME LEFT SOMETHING BEHIND")
              << std::endl;
  }
};

const testing::Environment* const kSummary = testing::AddGlobalTestEnvironment(new SweepSummary);

}  // namespace
