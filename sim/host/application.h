// Corvael's Application object: the main window (a real window, handed out
// as a VT_I4), the version object, the open documents, the active document,
// the status bar text, and the event sources that the add-in advises its
// sinks on. The command manager and the user-interface manager exist as
// objects that carry their event sources; the command manager makes
// interactions, the user-interface manager has the ribbons. The file manager
// and the option objects of the four file types hang off the Application.
// Designer actions that Corvael takes from its message queue are posted to
// the main window and run when a message loop dispatches them.
#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/collection.h"
#include "sim/host/command_bars.h"
#include "sim/host/control_definitions.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/document.h"
#include "sim/host/environments.h"
#include "sim/host/event_source.h"
#include "sim/host/file_manager.h"
#include "sim/host/host_journal.h"
#include "sim/host/interaction.h"
#include "sim/host/ref.h"
#include "sim/host/ribbons.h"
#include "sim/host/transactions.h"

namespace sim::host {

// The host's event sources, in the order the add-in advises them.
enum class HostEvents {
  kApplication,
  kFileAccess,
  kFileUI,
  kUserInput,
  kRepresentation,
  kUserInterface,
  kAssembly,
};
inline constexpr std::size_t kHostEventsCount = 7;

// One of the host's add-ins as its add-ins collection lists it: the name
// that Corvael shows and whether the add-in is activated.
class ApplicationAddIn : public DispatchObject {
 public:
  ApplicationAddIn(std::wstring_view displayName, bool activated);

  std::wstring DisplayName() const;
  void SetActivated(bool activated);
};

class Application : public DispatchObject {
 public:
  // A designer action waits in the main window's queue as this message.
  static constexpr UINT kDesignerActionMessage = WM_APP + 0x1C0;

  Application();

  HWND MainWindow() const { return mainWindow_; }

  // The version that the version object answers; 15.0 unless set.
  void SetVersion(LONG major, LONG minor);
  LONG MajorVersion() const;
  LONG MinorVersion() const;

  Collection& Documents() { return *documents_; }
  // DOES NOT AddRef; null when no document is active.
  Document* ActiveDocument() const { return activeDocument_.get(); }
  // Activates the document and the environment of its kind (the main
  // frame's when null).
  void SetActiveDocument(Document* document);

  // The active environment, by its internal name ("DLxDrawingEnvironment");
  // "" leaves none active. Each name has one environment object for the
  // host's life. A change fires the environment-change event on the
  // user-interface events, before (4097) and after (4098), with the
  // environment entered and the activated state. DOES NOT AddRef; null
  // when none is active.
  void SetActiveEnvironment(std::wstring_view internalName);
  Environment* ActiveEnvironment() const { return activeEnvironment_.get(); }
  Environments& EnvironmentList() { return *environments_; }

  // The add-ins collection, in the order the add-ins became known. An add-in
  // already listed under the name is answered, not listed twice. DOES NOT
  // AddRef; FindAddIn answers null for a name that is not listed.
  Collection& AddIns() { return *addIns_; }
  ApplicationAddIn* AddAddIn(std::wstring_view displayName, bool activated);
  ApplicationAddIn* FindAddIn(std::wstring_view displayName) const;

  std::wstring StatusBarText() const;
  // Every text put into the status bar, oldest first.
  const std::vector<std::wstring>& StatusBarHistory() const { return statusBarHistory_; }

  FileManager& Files() { return *fileManager_; }
  TransactionManager& Transactions() { return *transactions_; }
  // The option object of a file type, with its one flag (false unless set).
  DispatchObject& FileTypeOptions(DocumentType type);
  void SetFileTypeOption(DocumentType type, bool value);

  Collection& Ribbons() { return *ribbons_; }
  // DOES NOT AddRef; null for a name that is no ribbon.
  Ribbon* FindRibbon(std::wstring_view internalName) const;
  // Corvael deactivates an add-in: the ribbon panels made with its client
  // id go.
  void RemoveRibbonPanelsOf(std::wstring_view clientId);
  // The ribbon interface (the default) or the classic one.
  void SetRibbonInterface(bool ribbon) { ribbonInterface_ = ribbon; }

  Interactions& MadeInteractions() { return interactions_; }
  // The host commands started by number (0x3003301), in order; the
  // simulator records them and runs none of them.
  const std::vector<LONG>& StartedCommands() const { return startedCommands_; }

  // The silent operation that add-ins switch on while they register
  // documents (off unless put).
  bool IsSilent() const;

  // Queues a designer action and posts its message to the main window; the
  // action runs when a loop dispatches that message.
  void PostDesignerAction(std::function<void()> action);
  std::size_t PendingDesignerActions() const { return designerActions_.size(); }
  // Runs the oldest queued action; the main window calls it for each
  // action message it receives.
  void RunDesignerAction();

  EventSource& Events(HostEvents which) { return *events_[static_cast<std::size_t>(which)]; }
  // What the host fired and did, for the verifier and the runner.
  HostJournal& Journal() { return journal_; }
  DispatchObject& CommandManager() { return *commandManager_; }
  DispatchObject& UserInterfaceManager() { return *userInterfaceManager_; }
  // The command manager's control definitions and the user-interface
  // manager's command bars, kept for the host's life.
  ControlDefinitions& Definitions() { return *controlDefinitions_; }
  CommandBars& Bars() { return *commandBars_; }
  // The bar of the context menu that Corvael opens in the graphics window
  // and hands to the user-input sinks; the same bar each time, so that what
  // an add-in put into it is found again.
  CommandBar& ContextMenu() { return *contextMenu_; }

 protected:
  ~Application() override;

 private:
  void DefineFileTypeOptions();
  void DefineSilentOperation();
  // The control definitions, command bars and transient objects.
  void DefineCommandObjects();
  bool IsRibbonOfActiveKind(const Ribbon& ribbon) const;

  HWND mainWindow_ = nullptr;
  Ref<DispatchObject> version_;
  Ref<Collection> documents_;
  Ref<Document> activeDocument_;
  Ref<Environments> environments_;
  Ref<Environment> activeEnvironment_;
  Ref<Collection> addIns_;
  std::array<Ref<EventSource>, kHostEventsCount> events_;
  Ref<DispatchObject> commandManager_;
  Ref<DispatchObject> userInterfaceManager_;
  std::vector<std::wstring> statusBarHistory_;
  Ref<FileManager> fileManager_;
  Ref<TransactionManager> transactions_ = Make<TransactionManager>();
  std::array<Ref<DispatchObject>, 4> fileTypeOptions_;
  Ref<Collection> ribbons_;
  Ref<ControlDefinitions> controlDefinitions_;
  Ref<CommandBars> commandBars_;
  Ref<CommandBar> contextMenu_;
  Ref<DispatchObject> transientObjects_;
  bool ribbonInterface_ = true;
  Interactions interactions_;
  std::vector<LONG> startedCommands_;
  std::deque<std::function<void()>> designerActions_;
  HostJournal journal_;
};

}  // namespace sim::host
