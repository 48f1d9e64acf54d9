#include "sim/host/application.h"

#include "sim/host/host_ids.h"
#include "zel/diag.h"
#include "zel/result.h"

namespace sim::host {
namespace {

constexpr wchar_t kMainWindowClass[] = L"SimCorvaelMainWindow";

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

// Open documents are found by their full file name.
std::wstring FullFileNameOf(IDispatch* item) { return static_cast<Document*>(item)->FullFileName(); }

}  // namespace

Application::Application()
    : mainWindow_(CreateMainWindow()),
      version_(MakeVersion()),
      documents_(Make<Collection>(FullFileNameOf)),
      events_{MakeEvents(ids::kApplicationEventsInterface),    MakeEvents(ids::kFileAccessEventsInterface),
              MakeEvents(ids::kFileUIEventsInterface),         MakeEvents(ids::kUserInputEventsInterface),
              MakeEvents(ids::kRepresentationEventsInterface), MakeEvents(ids::kUserInterfaceEventsInterface),
              MakeEvents(ids::kAssemblyEventsInterface)},
      commandManager_(Make<DispatchObject>()),
      userInterfaceManager_(Make<DispatchObject>()) {
  AnswerInterface(ids::kApplicationInterface);
  DefineProperty(ids::kMainWindow, VT_I4, Access::kRead,
                 Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(mainWindow_))));
  DefineProperty(ids::kVersion, VT_DISPATCH, Access::kRead, Variant::Object(version_.get()));
  DefineProperty(ids::kDocuments, VT_DISPATCH, Access::kRead, Variant::Object(documents_.get()));
  DefineGetter(ids::kActiveDocument, [this](const Arguments&, Variant& result) {
    result = Variant::Object(activeDocument_.get());
    return S_OK;
  });

  DefineProperty(ids::kStatusBarText, VT_BSTR, Access::kReadWrite, Variant::String(L""));
  DefineGetter(ids::kStatusBarTextAlias, [this](const Arguments&, Variant& result) {
    result = Property(ids::kStatusBarText);
    return S_OK;
  });
  Define(ids::kStatusBarTextAlias, DISPATCH_PROPERTYPUT, {Param{VT_BSTR}},
         [this](const Arguments& arguments, Variant&) {
           SetProperty(ids::kStatusBarText, arguments.At(0));
           return S_OK;
         });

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
  DefineProperty(ids::kUserInterfaceManager, VT_DISPATCH, Access::kRead, Variant::Object(userInterfaceManager_.get()));
}

Application::~Application() {
  if (mainWindow_ != nullptr) DestroyWindow(mainWindow_);
}

void Application::SetVersion(LONG major, LONG minor) {
  version_->SetProperty(ids::kMajorVersion, Variant::Int(major));
  version_->SetProperty(ids::kMinorVersion, Variant::Int(minor));
}

LONG Application::MajorVersion() const { return version_->Property(ids::kMajorVersion).lVal; }

LONG Application::MinorVersion() const { return version_->Property(ids::kMinorVersion).lVal; }

std::wstring Application::StatusBarText() const { return Property(ids::kStatusBarText).Text(); }

}  // namespace sim::host
