#include "sim/host/application.h"

#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/name_value_map.h"
#include "zel/diag.h"
#include "zel/result.h"

namespace sim::host {
namespace {

constexpr wchar_t kMainWindowClass[] = L"SimCorvaelMainWindow";

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == Application::kDesignerActionMessage) {
    if (auto* application = reinterpret_cast<Application*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      application->RunDesignerAction();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateMainWindow() {
  // Registered for every host: a test may have reset the process's window
  // classes since the last one. A class that is registered already stays.
  WNDCLASSW description{};
  description.lpfnWndProc = MainWindowProcedure;
  description.hInstance = GetModuleHandleW(nullptr);
  description.lpszClassName = kMainWindowClass;
  IGNORE_RESULT(RegisterClassW(&description));
  HWND window = CreateWindowExW(0, kMainWindowClass, L"Corvael", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The handle travels as a VT_I4 and is widened with its sign by the
  // add-in, so it must fit in 31 bits to come back as itself.
  if (reinterpret_cast<ULONG_PTR>(window) >= 0x80000000u) {
    zel::ReportDiagnostic(L"sim::host: main window handle does not fit a VT_I4\n");
  }
  return window;
}

Ref<DispatchObject> MakeVersion() {
  Ref<DispatchObject> version = Make<DispatchObject>();
  version->DefineProperty(ids::kMajorVersion, VT_I4, Access::kRead, Variant::Int(15));
  version->DefineProperty(ids::kMinorVersion, VT_I4, Access::kRead, Variant::Int(0));
  return version;
}

Ref<EventSource> MakeEvents(const IID& eventInterface) {
  return Make<EventSource>(std::initializer_list<IID>{eventInterface});
}

// Open documents are found by their full document name (the full file name
// unless a level of detail is open), add-ins by their name.
std::wstring FullDocumentNameOf(IDispatch* item) { return static_cast<Document*>(item)->FullDocumentName(); }
std::wstring AddInNameOf(IDispatch* item) { return static_cast<ApplicationAddIn*>(item)->DisplayName(); }

// The environment that Corvael enters when a document of the kind becomes
// active.
const wchar_t* EnvironmentOf(const Document* document) {
  if (document == nullptr) return L"FWxMainFrameEnvironment";
  switch (document->Type()) {
    case DocumentType::kPart:
      return L"PMxPartEnvironment";
    case DocumentType::kAssembly:
      return L"AMxAssemblyEnvironment";
    case DocumentType::kDrawing:
      return L"DLxDrawingEnvironment";
    case DocumentType::kPresentation:
      return L"DXxPresentationEnvironment";
  }
  return L"FWxMainFrameEnvironment";
}

}  // namespace

ApplicationAddIn::ApplicationAddIn(std::wstring_view displayName, bool activated) {
  DefineProperty(ids::kAddInDisplayName, VT_BSTR, Access::kRead, Variant::String(displayName));
  DefineProperty(ids::kAddInActivated, VT_BOOL, Access::kRead, Variant::Bool(activated));
}

std::wstring ApplicationAddIn::DisplayName() const { return Property(ids::kAddInDisplayName).Text(); }

void ApplicationAddIn::SetActivated(bool activated) { SetProperty(ids::kAddInActivated, Variant::Bool(activated)); }

Application::Application()
    : mainWindow_(CreateMainWindow()),
      version_(MakeVersion()),
      documents_(Make<Collection>(FullDocumentNameOf)),
      addIns_(Make<Collection>(AddInNameOf)),
      events_{MakeEvents(ids::kApplicationEventsInterface),    MakeEvents(ids::kFileAccessEventsInterface),
              MakeEvents(ids::kFileUIEventsInterface),         MakeEvents(ids::kUserInputEventsInterface),
              MakeEvents(ids::kRepresentationEventsInterface), MakeEvents(ids::kUserInterfaceEventsInterface),
              MakeEvents(ids::kAssemblyEventsInterface)},
      commandManager_(Make<DispatchObject>()),
      userInterfaceManager_(Make<DispatchObject>()),
      fileManager_(Make<FileManager>()) {
  AnswerInterface(ids::kApplicationInterface);
  SetWindowLongPtrW(mainWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  DefineProperty(ids::kMainWindow, VT_I4, Access::kRead,
                 Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(mainWindow_))));
  DefineProperty(ids::kVersion, VT_DISPATCH, Access::kRead, Variant::Object(version_.get()));
  DefineProperty(ids::kDocuments, VT_DISPATCH, Access::kRead, Variant::Object(documents_.get()));
  DefineGetter(ids::kActiveDocument, [this](const Arguments&, Variant& result) {
    result = Variant::Object(activeDocument_.get());
    return S_OK;
  });
  DefineGetter(ids::kActiveEnvironment, [this](const Arguments&, Variant& result) {
    result = Variant::Object(activeEnvironment_.get());
    return S_OK;
  });
  DefineProperty(ids::kAddIns, VT_DISPATCH, Access::kRead, Variant::Object(addIns_.get()));

  DefineProperty(ids::kStatusBarText, VT_BSTR, Access::kRead, Variant::String(L""));
  for (DISPID id : {ids::kStatusBarText, ids::kStatusBarTextAlias}) {
    if (id != ids::kStatusBarText) {
      DefineGetter(id, [this](const Arguments&, Variant& result) {
        result = Property(ids::kStatusBarText);
        return S_OK;
      });
    }
    Define(id, DISPATCH_PROPERTYPUT, {Param{VT_BSTR}}, [this](const Arguments& arguments, Variant&) {
      SetProperty(ids::kStatusBarText, arguments.At(0));
      statusBarHistory_.push_back(arguments.Text(0));
      return S_OK;
    });
  }
  DefineProperty(ids::kFileManager, VT_DISPATCH, Access::kRead, Variant::Object(fileManager_.get()));
  DefineProperty(ids::kTransactionManager, VT_DISPATCH, Access::kRead, Variant::Object(transactions_.get()));
  DefineFileTypeOptions();
  DefineSilentOperation();

  const std::pair<DISPID, HostEvents> applicationSources[] = {
      {ids::kApplicationEvents, HostEvents::kApplication}, {ids::kFileAccessEvents, HostEvents::kFileAccess},
      {ids::kFileUIEvents, HostEvents::kFileUI},           {ids::kRepresentationEvents, HostEvents::kRepresentation},
      {ids::kAssemblyEvents, HostEvents::kAssembly},
  };
  for (const auto& [id, which] : applicationSources) {
    DefineProperty(id, VT_DISPATCH, Access::kRead, Variant::Object(&Events(which)));
  }
  commandManager_->DefineProperty(ids::kUserInputEvents, VT_DISPATCH, Access::kRead,
                                  Variant::Object(&Events(HostEvents::kUserInput)));
  userInterfaceManager_->DefineProperty(ids::kUserInterfaceEvents, VT_DISPATCH, Access::kRead,
                                        Variant::Object(&Events(HostEvents::kUserInterface)));
  DefineProperty(ids::kCommandManager, VT_DISPATCH, Access::kRead, Variant::Object(commandManager_.get()));
  // The internal name of the command that runs; "" between commands. Tests
  // and the runner set it with SetProperty.
  commandManager_->DefineProperty(ids::kActiveCommandName, VT_BSTR, Access::kRead, Variant::String(L""));
  // The numeric identifier of the command that runs; 0 between commands.
  commandManager_->DefineProperty(ids::kActiveCommandType, VT_I4, Access::kRead, Variant::Int(0));
  DefineProperty(ids::kUserInterfaceManager, VT_DISPATCH, Access::kRead, Variant::Object(userInterfaceManager_.get()));

  commandManager_->DefineMethod(ids::kCreateInteraction, {}, [this](const Arguments&, Variant& result) {
    result = Variant::Object(interactions_.Create());
    return S_OK;
  });
  commandManager_->DefineMethod(ids::kStartCommand, {Param{VT_I4}}, [this](const Arguments& arguments, Variant&) {
    startedCommands_.push_back(arguments.Int(0));
    return S_OK;
  });
  ribbons_ = MakeRibbons([this](const Ribbon& ribbon) { return ribbonInterface_ && IsRibbonOfActiveKind(ribbon); });
  userInterfaceManager_->DefineProperty(ids::kRibbons, VT_DISPATCH, Access::kRead, Variant::Object(ribbons_.get()));
  DefineCommandObjects();
  SetActiveEnvironment(EnvironmentOf(nullptr));
}

Application::~Application() {
  if (mainWindow_ != nullptr) DestroyWindow(mainWindow_);
}

void Application::SetVersion(LONG major, LONG minor) {
  version_->SetProperty(ids::kMajorVersion, Variant::Int(major));
  version_->SetProperty(ids::kMinorVersion, Variant::Int(minor));
}

void Application::SetActiveDocument(Document* document) {
  activeDocument_ = document;
  SetActiveEnvironment(EnvironmentOf(document));
}

void Application::SetActiveEnvironment(std::wstring_view internalName) {
  Environment* entered = internalName.empty() ? nullptr : environments_->Get(internalName);
  if (entered == activeEnvironment_.get()) return;
  if (entered == nullptr) {
    activeEnvironment_ = nullptr;
    return;
  }
  const auto fire = [this, entered](LONG timing) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    LONG code = 514;
    IGNORE_RESULT(FireHostEvent(*this, HostEvents::kUserInterface, ids::kOnEnvironmentChange,
                                {Variant::Object(entered), Variant::Int(ids::kEnvironmentActivated),
                                 Variant::Int(timing), Variant::Object(context.get()), Variant::IntRef(&code)}));
  };
  fire(4097);
  activeEnvironment_ = entered;
  fire(4098);
}

ApplicationAddIn* Application::AddAddIn(std::wstring_view displayName, bool activated) {
  if (ApplicationAddIn* listed = FindAddIn(displayName)) return listed;
  Ref<ApplicationAddIn> addIn = Make<ApplicationAddIn>(displayName, activated);
  addIns_->Add(addIn.get());
  return addIn.get();
}

ApplicationAddIn* Application::FindAddIn(std::wstring_view displayName) const {
  return static_cast<ApplicationAddIn*>(addIns_->Find(displayName));
}

LONG Application::MajorVersion() const { return version_->Property(ids::kMajorVersion).lVal; }

LONG Application::MinorVersion() const { return version_->Property(ids::kMinorVersion).lVal; }

std::wstring Application::StatusBarText() const { return Property(ids::kStatusBarText).Text(); }

}  // namespace sim::host
