/*
 * Answers the add-in's small questions by late binding: a typical method fetches a child object of
 * a host object through hostcall, reads one value from it and converts that to a plain type. Init
 * has to run first, because the status bar, file manager and interface style methods use the
 * Application it stores; the option lookup and the pick ask CAddInCore for it on each call
 * instead. The three progress methods share one text, total and position, so one progress runs at
 * a time. PickObject connects two event sinks and then runs a message loop until one of them
 * reports the end.
 */
#include "core/kernel/HostAppHelper.h"

#include <io.h>

#include <cerrno>
#include <initializer_list>

#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/ProductInfo.h"
#include "lifecycle/base/ZELDInteractionEvents.h"
#include "lifecycle/base/ZELDSelectEvents.h"
#include "zel/result.h"

namespace {

// Mode values of _waccess: 0 asks only whether the path exists, 2 whether it may be written.
constexpr int kAccessExists = 0;
constexpr int kAccessWrite = 2;

// Item `index` (1-based) of a host collection.
HRESULT GetItem(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_PROPERTYGET, {CComVariant(index)}, item);
}

// The host hands its window handle over as a 32-bit VT_I4; it is widened
// with its sign, as the host's own handles are. Null when it cannot be read.
HWND ReadMainWindow(IDispatch* application) {
  // Zeroed again on failure, so the result never depends on what a failed call left behind. The
  // cast by way of LONG_PTR extends the sign: in a 64-bit process the LONG -2 becomes
  // 0xFFFFFFFFFFFFFFFE, not 0x00000000FFFFFFFE.
  LONG handle = 0;
  if (FAILED(hostcall::GetLong(application, hostid::kApplicationMainWindow, handle))) handle = 0;
  return reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
}

// The result is dropped on purpose: a host that refuses the text must not make the operation being
// reported fail.
void PutStatusBarText(IDispatch* application, const CString& text) {
  IGNORE_RESULT(
      hostcall::PutProperty(application, hostid::kApplicationStatusBarText, CComVariant(static_cast<LPCOLESTR>(text))));
}

CString ProductName() {
  CString name;
  CProductInfo::GetInstance()->GetProductName(name);
  return name;
}

// One sink connected to an event source of a running interaction for as
// long as the pick needs it: whatever way the pick ends, the sink is
// disconnected and released.
template <class Sink>
class PickConnection {
 public:
  // Copying is ruled out because two copies would both disconnect the same sink.
  PickConnection() = default;
  PickConnection(const PickConnection&) = delete;
  PickConnection& operator=(const PickConnection&) = delete;
  ~PickConnection() {
    // This runs before the members are released, so sink and source are both still alive for the
    // call. A sink that was never connected is merely released.
    if (m_bAdvised) IGNORE_RESULT(m_pSink->DispEventUnadvise(m_pSource));
  }

  HRESULT Connect(IDispatch* source) {
    CComObject<Sink>* sink = nullptr;
    // CreateInstance hands back an object with a reference count of zero; storing it in m_pSink at
    // once takes the first reference, so a failure further down still frees it.
    RETURN_IF_FAILED(CComObject<Sink>::CreateInstance(&sink));
    m_pSink = sink;
    m_pSource = source;
    RETURN_IF_FAILED(m_pSink->DispEventAdvise(source));
    // Set only after the advise succeeded, as the destructor takes it as proof that there is a
    // connection to undo.
    m_bAdvised = true;
    return S_OK;
  }
  // Valid only after Connect has created the sink; before that the pointer is null.
  Sink& Get() { return *m_pSink; }

 private:
  CComPtr<IDispatch> m_pSource;
  CComPtr<CComObject<Sink>> m_pSink;
  bool m_bAdvised = false;
};

}  // namespace

void CHostAppHelper::Init(IDispatch* application) {
  if (application == nullptr) return;

  m_hMainWnd = ReadMainWindow(application);

  CComPtr<IDispatch> version;
  if (SUCCEEDED(hostcall::GetObject(application, hostid::kApplicationVersion, version)) && version) {
    // The locals start from the current members and are stored one by one, so a host that answers
    // only the major number keeps the default minor one, and a host without a version object stays
    // at 10.0.
    LONG major = m_nMajorVersion;
    LONG minor = m_nMinorVersion;
    if (SUCCEEDED(hostcall::GetLong(version, hostid::kVersionMajor, major))) m_nMajorVersion = major;
    if (SUCCEEDED(hostcall::GetLong(version, hostid::kVersionMinor, minor))) m_nMinorVersion = minor;
  }
  m_pApplication = application;
}

BOOL CHostAppHelper::BringCorvaelToTop() {
  // Windows lets a thread take the foreground only while its input is
  // attached to the thread that holds it.
  const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  const DWORD ownThread = GetCurrentThreadId();
  // The result is ignored because the call also fails in a harmless case: when this thread already
  // owns the foreground window, a thread cannot be attached to itself.
  IGNORE_RESULT(AttachThreadInput(ownThread, foregroundThread, TRUE));
  const BOOL brought = SetForegroundWindow(m_hMainWnd);
  if (!brought) {
    CString text;
    // The error code is fetched before the detach below, which could replace it.
    text.Format(L"Error %u from BringCorvaelToTop\n", GetLastError());
    OutputDebugStringW(text);
  }
  // Done after a failed SetForegroundWindow as well; otherwise the two threads would go on sharing
  // one input state, and a hang in one would block the other.
  IGNORE_RESULT(AttachThreadInput(ownThread, foregroundThread, FALSE));
  return brought;
}

void CHostAppHelper::SetStatusText(const CString& text) {
  if (m_pApplication == nullptr) return;
  CString shown;
  shown.Format(ProductName() + L": %s", text);
  PutStatusBarText(m_pApplication, shown);
}

void CHostAppHelper::StartProgress(const CString& text, ULONGLONG total) {
  // The position is reset only when a new progress is accepted, so a rejected call in the middle
  // of a running progress does not disturb its count.
  if (text.IsEmpty() || total < 1 || m_pApplication == nullptr) return;
  m_strProgressText = text;
  m_nProgressTotal = total;
  m_nProgressPos = 0;
}

ULONGLONG CHostAppHelper::StepProgress() {
  m_nProgressPos += 1;
  const LONGLONG position = m_nProgressPos;
  // With no progress running the total is 0, so this test fails at once and the call falls through
  // to EndProgress. The sign is checked first because a negative position would turn into a huge
  // number in the unsigned comparison.
  if (position >= 0 && static_cast<ULONGLONG>(position) < m_nProgressTotal) {
    // Computed in double and cut off, not rounded. With a total of 3 the first step shows 33% and
    // returns 2, the second shows 66% and returns 1, and the third ends the progress; 100% is
    // therefore never shown.
    const int percent = static_cast<int>(static_cast<double>(position) / static_cast<double>(m_nProgressTotal) * 100.0);
    if (m_pApplication != nullptr) {
      CString shown;
      shown.Format(ProductName() + L": %s (%d%%)", m_strProgressText, percent);
      PutStatusBarText(m_pApplication, shown);
    }
    return m_nProgressTotal - static_cast<ULONGLONG>(position);
  }
  EndProgress();
  return 0;
}

void CHostAppHelper::EndProgress() {
  m_strProgressText.Empty();
  m_nProgressTotal = 0;
  m_nProgressPos = 0;
  // The state is cleared before this test, so it is reset even when there is no status bar to
  // clear.
  if (m_pApplication == nullptr) return;
  PutStatusBarText(m_pApplication, CString());
}

CString& CHostAppHelper::GetDocumentFileType(CString& out, IDispatch* document) {
  if (document == nullptr) {
    out.Empty();
    return out;
  }
  LONG type = 0;
  // A failed read becomes 0, which is meant to reach the default branch together with the types
  // not listed.
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) type = 0;
  switch (type) {
    case hostid::kAssemblyDocument:
      out = L"QAM";
      break;
    case hostid::kDrawingDocument:
      out = L"QDW";
      break;
    case hostid::kPresentationDocument:
      out = L"QPN";
      break;
    default:
      out = L"QPT";
      break;
  }
  return out;
}

BOOL CHostAppHelper::DocumentFileExists(IDispatch* document) {
  if (document == nullptr) return FALSE;
  CString fileName;
  // A failed read is not reported apart: if the name stays empty, _waccess finds no such file and
  // the answer is FALSE, the same as for a document never saved.
  IGNORE_RESULT(hostcall::GetText(document, hostid::kDocumentFullFileName, fileName));
  // A name with a NUL inside names no file: the part before it would be
  // another one.
  if (fileName.Find(L'\0') >= 0) return FALSE;
  return _waccess(fileName, kAccessExists) == 0 ? TRUE : FALSE;
}

BOOL CHostAppHelper::IsDocumentFileWritable(IDispatch* document, CString* holder) {
  // Comes before the null test, so the caller's text is emptied on every path.
  if (holder != nullptr) holder->Empty();
  if (document == nullptr) return FALSE;
  CString fileName;
  IGNORE_RESULT(hostcall::GetText(document, hostid::kDocumentFullFileName, fileName));
  if (fileName.IsEmpty()) {
    // A document never saved has its future name only in its record; asking
    // makes no record.
    const auto record = theDocumentInfoMap.find(document);
    // The lookup uses find because operator[] would add an empty record for a document that has
    // none.
    if (record != theDocumentInfoMap.end()) fileName = record->second.m_Info.GetFileName();
  }
  if (fileName.Find(L'\0') >= 0) return FALSE;
  // On Windows this mode looks at the read-only attribute, not at sharing locks. The errno test
  // has to follow directly, since another runtime call could overwrite it: a read-only file gives
  // EACCES and so FALSE, a missing one ENOENT and so TRUE.
  if (_waccess(fileName, kAccessWrite) == 0) return TRUE;
  // A file that does not exist yet may be written.
  return errno == ENOENT ? TRUE : FALSE;
}

HRESULT CHostAppHelper::GetLastActiveLOD(const CString& path, CString& name) {
  if (m_pApplication == nullptr) return E_POINTER;
  CComPtr<IDispatch> fileManager;
  RETURN_IF_FAILED(hostcall::GetObject(m_pApplication, hostid::kApplicationFileManager, fileManager));
  CString answer;
  const HRESULT hr = hostcall::InvokeText(fileManager, hostid::kFileManagerLastActiveLOD, DISPATCH_METHOD,
                                          {CComVariant(static_cast<LPCOLESTR>(path))}, answer);
  // S_OK does not prove that a name was written: an empty answer from the host also succeeds and
  // keeps the caller's text, so a caller can preset a fallback.
  if (SUCCEEDED(hr) && !answer.IsEmpty()) name = answer;
  return hr;
}

HRESULT CHostAppHelper::GetLODNames(const CString& path, std::vector<CString>& names) {
  if (m_pApplication == nullptr) return E_POINTER;
  CComPtr<IDispatch> fileManager;
  RETURN_IF_FAILED(hostcall::GetObject(m_pApplication, hostid::kApplicationFileManager, fileManager));
  CComVariant result;
  RETURN_IF_FAILED(hostcall::Invoke(fileManager, hostid::kFileManagerLODNames, DISPATCH_METHOD,
                                    {CComVariant(static_cast<LPCOLESTR>(path))}, &result));
  // Only a plain array of BSTR is accepted, since the element read below writes a BSTR pointer.
  // The array itself stays owned by the variant, which frees it on every return.
  if (result.vt != (VT_ARRAY | VT_BSTR) || result.parray == nullptr) return E_FAIL;
  LONG lower = 0;
  // Both bounds are inclusive. An empty array has an upper bound one below its lower one, so the
  // loop does not run and the call succeeds with nothing appended.
  LONG upper = -1;
  RETURN_IF_FAILED(SafeArrayGetLBound(result.parray, 1, &lower));
  RETURN_IF_FAILED(SafeArrayGetUBound(result.parray, 1, &upper));
  for (LONG index = lower; index <= upper; ++index) {
    BSTR element = nullptr;
    // The element arrives as a copy that belongs to this code, hence the SysFreeString after its
    // text is taken. If a later element fails, the names appended so far stay in the caller's
    // vector.
    RETURN_IF_FAILED(SafeArrayGetElement(result.parray, &index, &element));
    names.push_back(hostcall::TextOf(element));
    SysFreeString(element);
  }
  return S_OK;
}

HRESULT CHostAppHelper::GetMasterDocument(IDispatch* document, CComPtr<IDispatch>& master) {
  if (document == nullptr || m_pApplication == nullptr) return E_POINTER;
  CComPtr<IDispatch> fileManager;
  RETURN_IF_FAILED(hostcall::GetObject(m_pApplication, hostid::kApplicationFileManager, fileManager));
  CComBSTR name;
  RETURN_IF_FAILED(hostcall::GetString(document, hostid::kDocumentFullDocumentName, name));
  CComBSTR masterName;
  RETURN_IF_FAILED(hostcall::InvokeString(fileManager, hostid::kFileManagerMasterDocumentName, DISPATCH_METHOD,
                                          {CComVariant(name)}, masterName));
  // The flags are 0, so the comparison respects case. Success with `master` untouched is how a
  // caller learns that the document is its own master.
  if (VarBstrCmp(name, masterName, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ) return S_OK;

  CComPtr<IDispatch> documents;
  RETURN_IF_FAILED(hostcall::GetObject(m_pApplication, hostid::kApplicationDocuments, documents));
  CComPtr<IDispatch> found;
  HRESULT hr = hostcall::InvokeObject(documents, hostid::kCollectionItemByName, DISPATCH_PROPERTYGET,
                                      {CComVariant(masterName)}, found);
  // Success alone is not enough here: a lookup that succeeds without an object also goes on to the
  // open call.
  if (SUCCEEDED(hr) && found) {
    master = found;
    return hr;
  }
  // Not open: the host opens it without showing it.
  hr = hostcall::InvokeObject(documents, hostid::kDocumentsOpen, DISPATCH_METHOD,
                              {CComVariant(masterName), CComVariant(false)}, found);
  if (SUCCEEDED(hr)) master = found;
  return hr;
}

HRESULT CHostAppHelper::CollectReferencedDocuments(IDispatch* document, ReferencedDocumentMap& map, int mode) {
  if (document == nullptr) return E_POINTER;
  // The document enters first and is counted even when its references cannot be read. Keys are
  // held by CComPtr, so they stay alive as long as the map does.
  ++map[CComPtr<IDispatch>(document)];
  const DISPID collection =
      mode == kAllReferences ? hostid::kDocumentAllReferencedDocuments : hostid::kDocumentReferencedDocuments;
  CComPtr<IDispatch> references;
  RETURN_IF_FAILED(hostcall::GetObject(document, collection, references));
  LONG count = 0;
  HRESULT hr = hostcall::GetLong(references, hostid::kCollectionCount, count);
  if (FAILED(hr)) count = 0;
  // Host collections count from 1. An item that cannot be fetched is skipped and the rest are
  // still counted, so the map may be filled even if the result is a failure.
  for (LONG index = 1; index <= count; ++index) {
    CComPtr<IDispatch> item;
    hr = GetItem(references, index, item);
    if (FAILED(hr) || !item) continue;
    ++map[item];
  }
  return hr;
}

HRESULT CHostAppHelper::CountReferencedDocuments(IDispatch* document, ULONGLONG& count) {
  count = 0;
  if (document == nullptr) return E_POINTER;
  ReferencedDocumentMap map;
  const HRESULT hr = CollectReferencedDocuments(document, map, kAllReferences);
  // The map's size counts each document once however often it was met: a document with two
  // different references gives 3. It is set on failure too, with what was collected by then.
  count = map.size();
  return hr;
}

int CHostAppHelper::GetInterfaceStyle() {
  // Zero means not yet settled; any other value is final. A call made before Init therefore
  // settles on classic and keeps it.
  if (m_nInterfaceStyle != 0) return m_nInterfaceStyle;
  // Settled before the host is asked: a host that refuses stays classic.
  m_nInterfaceStyle = kClassicInterface;
  CComPtr<IDispatch> userInterface;
  CComPtr<IDispatch> ribbons;
  LONG count = 0;
  if (m_pApplication == nullptr ||
      FAILED(hostcall::GetObject(m_pApplication, hostid::kUserInterfaceManager, userInterface)) ||
      FAILED(hostcall::GetObject(userInterface, hostid::kUserInterfaceRibbons, ribbons)) ||
      FAILED(hostcall::GetLong(ribbons, hostid::kCollectionCount, count))) {
    return m_nInterfaceStyle;
  }
  for (LONG index = 1; index <= count; ++index) {
    CComPtr<IDispatch> ribbon;
    VARIANT_BOOL inUse = VARIANT_FALSE;
    // A ribbon whose flag cannot be read counts as not in use.
    if (FAILED(GetItem(ribbons, index, ribbon)) || FAILED(hostcall::GetBool(ribbon, hostid::kRibbonInUse, inUse))) {
      continue;
    }
    if (inUse == VARIANT_TRUE) {
      m_nInterfaceStyle = kRibbonInterface;
      // One ribbon in use decides the style, so the remaining ones are not asked.
      break;
    }
  }
  return m_nInterfaceStyle;
}

HRESULT CHostAppHelper::GetActiveRibbonTab(IDispatch* ribbon, CComPtr<IDispatch>& tab) {
  if (ribbon == nullptr) return E_INVALIDARG;
  CComPtr<IDispatch> tabs;
  RETURN_IF_FAILED(hostcall::GetObject(ribbon, hostid::kRibbonTabs, tabs));
  LONG count = 0;
  RETURN_IF_FAILED(hostcall::GetLong(tabs, hostid::kCollectionCount, count));
  for (LONG index = 1; index <= count; ++index) {
    CComPtr<IDispatch> each;
    // Unlike the style query above, a tab that cannot be read ends the search with its error, so
    // an active tab after it is not reported.
    RETURN_IF_FAILED(GetItem(tabs, index, each));
    VARIANT_BOOL active = VARIANT_FALSE;
    RETURN_IF_FAILED(hostcall::GetBool(each, hostid::kRibbonTabActive, active));
    if (active == VARIANT_TRUE) {
      tab = each;
      return S_OK;
    }
  }
  return S_OK;
}

BOOL CHostAppHelper::GetFileTypeOption(const CString& fileType) {
  IDispatch* application = CAddInCore::GetInstance()->GetApplication();
  if (application == nullptr) return FALSE;
  struct Option {
    const wchar_t* fileType;
    DISPID object;
    DISPID flag;
  };
  // Each row names the options object to fetch from the Application and the flag to read from it.
  // QDW and DWG share the drawing options, so both give the same answer.
  static constexpr Option kOptions[] = {
      {L"QPT", hostid::kPartOptions, hostid::kPartOptionFlag},
      {L"QAM", hostid::kAssemblyOptions, hostid::kAssemblyOptionFlag},
      {L"QDW", hostid::kDrawingOptions, hostid::kDrawingOptionFlag},
      {L"DWG", hostid::kDrawingOptions, hostid::kDrawingOptionFlag},
      {L"QPN", hostid::kPresentationOptions, hostid::kPresentationOptionFlag},
  };
  for (const Option& option : kOptions) {
    // Case is ignored: "qdw" skips the first two rows and matches the third. A type outside the
    // table gives FALSE, just as an unreadable option does.
    if (fileType.CompareNoCase(option.fileType) != 0) continue;
    CComPtr<IDispatch> options;
    VARIANT_BOOL value = VARIANT_FALSE;
    if (FAILED(hostcall::GetObject(application, option.object, options)) ||
        FAILED(hostcall::GetBool(options, option.flag, value))) {
      return FALSE;
    }
    return value == VARIANT_TRUE ? TRUE : FALSE;
  }
  return FALSE;
}

HRESULT CHostAppHelper::PickObject(int selectionFilter, CComPtr<IDispatch>& selected, const CString& prompt) {
  IDispatch* application = CAddInCore::GetInstance()->GetApplication();
  if (application == nullptr) return E_POINTER;

  CComPtr<IDispatch> commandManager;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kCommandManager, commandManager));
  CComPtr<IDispatch> interaction;
  RETURN_IF_FAILED(hostcall::InvokeObject(commandManager, hostid::kCommandManagerCreateInteraction, DISPATCH_METHOD, {},
                                          interaction));
  // The sinks disconnect on every way out, a failing step's as well.
  PickConnection<CZELDInteractionEvents> interactionSink;
  RETURN_IF_FAILED(interactionSink.Connect(interaction));
  RETURN_IF_FAILED(hostcall::PutProperty(interaction, hostid::kInteractionInUse, CComVariant(true)));
  CComPtr<IDispatch> selectEvents;
  RETURN_IF_FAILED(hostcall::GetObject(interaction, hostid::kInteractionSelectEvents, selectEvents));
  PickConnection<CZELDSelectEvents> selectSink;
  RETURN_IF_FAILED(selectSink.Connect(selectEvents));
  RETURN_IF_FAILED(hostcall::Invoke(selectEvents, hostid::kSelectEventsAddFilter, DISPATCH_METHOD,
                                    {CComVariant(static_cast<LONG>(selectionFilter))}, nullptr));
  // Both sinks, the filter and this state are in place before the interaction starts, so that an
  // early event finds them ready. The loop below waits only while the select sink's flag is 1.
  selectSink.Get().SetDone(1);
  RETURN_IF_FAILED(hostcall::Invoke(interaction, hostid::kInteractionStart, DISPATCH_METHOD, {}, nullptr));

  const HWND mainWindow = ReadMainWindow(application);
  // The flags are tested before each wait: once a dispatched message has
  // ended the pick, no further message is waited for or taken.
  MSG message{};
  BOOL got = TRUE;
  while (selectSink.Get().m_nFlag == 1 && interactionSink.Get().m_nFlag == 0) {
    // Takes messages of the main window and its children. Should the handle be null, GetMessageW
    // takes those of every window of this thread.
    got = GetMessageW(&message, mainWindow, 0, 0);
    // -1: the window is gone; 0: the thread is asked to quit, which belongs
    // to the loop that owns the thread, so the request is passed on.
    if (got == -1) break;
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // Written again before each dispatched message, so the prompt comes back after the host has
    // put another text on the status bar.
    if (!prompt.IsEmpty()) SetStatusText(prompt);
    DispatchMessageW(&message);
  }

  CComPtr<IDispatch> picked;
  // Read before the interaction is stopped, and however the loop ended. A failed read leaves the
  // caller's pointer as it was and does not change the result.
  if (SUCCEEDED(hostcall::GetObject(selectEvents, hostid::kSelectEventsSelected, picked))) selected = picked;
  IGNORE_RESULT(hostcall::PutProperty(interaction, hostid::kInteractionInUse, CComVariant(false)));
  return hostcall::Invoke(interaction, hostid::kInteractionStop, DISPATCH_METHOD, {}, nullptr);
}
