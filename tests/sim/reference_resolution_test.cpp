// The simulated Corvael resolving a missing referenced file while a document
// opens: the file-resolution event before its own search and, unless an
// add-in found the file, after it; the reference is bound to a file an
// add-in answers only when that file is on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sim/host/components.h"
#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

// These are the two values the event carries as its fourth argument. They also serve as the keys
// of a sink's scripted answers and as the expected timings of each case.
constexpr LONG kBefore = 4097;
constexpr LONG kAfter = 4098;

// Reads one named value from the event's context object. A failed get becomes the text "(none)",
// so a test can compare a name the context lacks like any other value.
std::wstring ContextValue(IDispatch* context, const wchar_t* name) {
  Variant value;
  if (FAILED(Invoke(context, ids::kNameValueMapValue, DISPATCH_PROPERTYGET, {Variant::String(name)}, &value)))
    return L"(none)";
  return value.Text();
}

// One fired event, kept as text so that a test can check it after the open has returned.
struct Resolution {
  std::wstring file;
  std::wstring library;
  LONG timing;
  std::wstring referencing;
  std::wstring internalName;
};

// An add-in's file-access sink that answers a file name with 513 at the
// timings scripted.
class ResolutionSink {
 public:
  explicit ResolutionSink(Corvael& host) {
    // The handler reads its arguments by their place in this list: 0 the file name, 1 the library,
    // 3 the timing, 4 the context, and 5 and 6 the by-reference file and code it answers with.
    sink_->DefineMethod(ids::kOnFileResolution,
                        {Param{VT_BSTR}, Param{VT_BSTR}, Param{VT_VARIANT}, Param{VT_I4}, Param{VT_DISPATCH},
                         Param{VT_BYREF | VT_BSTR}, Param{VT_BYREF | VT_I4}},
                        [this](const Arguments& arguments, Variant&) {
                          const LONG timing = arguments.Int(3);
                          // Recorded before the answer is looked up, so events left unanswered are
                          // counted too.
                          seen.push_back({arguments.Text(0), arguments.Text(1), timing,
                                          ContextValue(arguments.Object(4), L"DirectReferencingFileName"),
                                          ContextValue(arguments.Object(4), L"InternalName")});
                          const auto answer = answers.find(timing);
                          if (answer != answers.end()) {
                            // The string behind the reference is replaced, so the old one must be
                            // freed first or it leaks; SysFreeString accepts null.
                            SysFreeString(*arguments.StringRef(5));
                            *arguments.StringRef(5) = SysAllocString(answer->second.c_str());
                            *arguments.IntRef(6) = 513;
                          }
                          // Without a scripted answer the by-reference arguments keep what the
                          // host passed in, and the call still succeeds.
                          return S_OK;
                        });
    point_ = host.App().Events(HostEvents::kFileAccess).Point(EventInterfaceOf(HostEvents::kFileAccess));
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(S_OK, point_->Advise(sink_.get(), &cookie_));
  }
  // The handler holds this object's address, so the connection must end before the object does.
  // The same address is why copying is deleted.
  ~ResolutionSink() { point_->Unadvise(cookie_); }
  ResolutionSink(const ResolutionSink&) = delete;
  ResolutionSink& operator=(const ResolutionSink&) = delete;

  // Looked up at each event, so a test may change the script between two opens.
  std::map<LONG, std::wstring> answers;
  std::vector<Resolution> seen;

 private:
  Ref<DispatchObject> sink_ = Make<DispatchObject>();
  ConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
};

class ReferenceResolutionTest : public testing::Test {
 protected:
  ReferenceResolutionTest() {
    // The vault's copy of the wheel is on disk; the cart places the wheel,
    // whose own file was never written.
    Document* vaultWheel = nullptr;
    EXPECT_EQ(S_OK, host_.User().OpenDocument(vault_, &vaultWheel));
    EXPECT_EQ(S_OK, host_.User().SaveDocument(vaultWheel));
    EXPECT_EQ(S_OK, host_.User().CloseDocument(vaultWheel));
    Document* cart = nullptr;
    Document* wheel = nullptr;
    EXPECT_EQ(S_OK, host_.User().OpenDocument(cart_, &cart));
    EXPECT_EQ(S_OK, host_.User().OpenDocument(wheel_, &wheel));
    // The wheel is placed while open and only the cart is saved. Once both are closed, the cart's
    // file refers to a wheel that is neither open nor on disk.
    cart->AddOccurrence(wheel);
    EXPECT_EQ(S_OK, host_.User().SaveDocument(cart));
    EXPECT_EQ(S_OK, host_.User().CloseDocument(cart));
    EXPECT_EQ(S_OK, host_.User().CloseDocument(wheel));
  }
  ~ReferenceResolutionTest() override {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    std::filesystem::remove_all(HostFilePath(folder_), ignored);
  }

  // The process id keeps test processes running at the same time out of each other's folder. This
  // member must stay first, because the paths below are built from it in declaration order.
  const std::wstring folder_ = L"C:\\SimResolution" + std::to_wstring(GetCurrentProcessId());
  const std::wstring cart_ = folder_ + L"\\Cart.qam";
  const std::wstring wheel_ = folder_ + L"\\Wheel.qpt";
  const std::wstring vault_ = folder_ + L"\\Vault\\Wheel.qpt";
  Corvael host_;
};

struct ResolutionCase {
  const char* name;
  std::map<LONG, std::wstring> answers;  // "vault" is the vault's copy
  std::vector<LONG> timings;             // of the events fired
  bool bound;                            // to the vault's copy
};

TEST_F(ReferenceResolutionTest, AMissingFileIsAnnouncedBeforeAndAfterTheSearchAndBoundToAFileOnDisk) {
  const std::wstring nowhere = folder_ + L"\\Nowhere\\Wheel.qpt";
  const ResolutionCase cases[] = {
      {"nobody answers: the reference stays missing", {}, {kBefore, kAfter}, false},
      {"found before the host's search: no after event", {{kBefore, vault_}}, {kBefore}, true},
      {"found after the host's search failed", {{kAfter, vault_}}, {kBefore, kAfter}, true},
      {"a file that is not on disk binds nothing", {{kAfter, nowhere}}, {kBefore, kAfter}, false},
  };
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sink for each case starts with an empty record, and its destructor disconnects it
    // before the next case, so no earlier script answers again.
    ResolutionSink sink(host_);
    sink.answers = c.answers;
    Document* cart = nullptr;
    ASSERT_EQ(S_OK, host_.User().OpenDocument(cart_, &cart));
    std::vector<LONG> timings;
    for (const Resolution& seen : sink.seen) {
      timings.push_back(seen.timing);
      EXPECT_EQ(seen.file, wheel_);
      EXPECT_EQ(seen.library, L"");
      EXPECT_EQ(seen.referencing, cart_);
      // The fallback "(none)" starts with a parenthesis, so a context without the name fails here
      // as well.
      EXPECT_EQ(seen.internalName.front(), L'{') << "the internal name the cart recorded for the wheel";
    }
    EXPECT_EQ(timings, c.timings);
    Collection& occurrences = cart->Definition()->Occurrences();
    // A reference that stays missing yields no occurrence at all, though the open itself returns
    // S_OK. The fatal check also guards the access to element 0 below.
    ASSERT_EQ(occurrences.Count(), c.bound ? 1u : 0u);
    if (c.bound) {
      EXPECT_EQ(static_cast<Occurrence*>(occurrences.At(0))->Placed()->FullFileName(), vault_);
    }
    // The cart must be closed so that the next case opens it afresh and resolves the reference
    // again.
    ASSERT_EQ(S_OK, host_.User().CloseDocument(cart));
  }
}

TEST_F(ReferenceResolutionTest, AFileThatIsOpenOrOnDiskNeedsNoResolution) {
  ResolutionSink sink(host_);
  Document* wheel = nullptr;
  // The wheel has no file, but being open is enough for the cart's reference to bind.
  ASSERT_EQ(S_OK, host_.User().OpenDocument(wheel_, &wheel));
  Document* cart = nullptr;
  ASSERT_EQ(S_OK, host_.User().OpenDocument(cart_, &cart));
  EXPECT_TRUE(sink.seen.empty());
  ASSERT_EQ(cart->Definition()->Occurrences().Count(), 1u);
}

TEST_F(ReferenceResolutionTest, AMarkupIsBoundToTheDrawingAnAddInAnswersForItsMissingDrawing) {
  Document* drawing = nullptr;
  ASSERT_EQ(S_OK, host_.User().OpenDocument(folder_ + L"\\Plate.qdw", &drawing));
  ResolutionSink sink(host_);
  // Answering only at the after timing lets both events fire, so seen[1] below is the one that was
  // answered.
  sink.answers[kAfter] = folder_ + L"\\Plate.qdw";
  const std::wstring markup = folder_ + L"\\Markups\\Plate.dwf";
  Document* opened = nullptr;
  EXPECT_EQ(S_OK, host_.User().OpenDocument(markup, &opened));
  EXPECT_EQ(opened, drawing);
  ASSERT_EQ(sink.seen.size(), 2u);
  // The name asked for keeps the markup's folder and base name and changes the extension:
  // Markups\Plate.dwf leads to Markups\Plate.qdw, while the answer lies one folder up.
  EXPECT_EQ(sink.seen[1].file, folder_ + L"\\Markups\\Plate.qdw") << "the drawing the markup was published from";
  EXPECT_EQ(sink.seen[1].referencing, markup);
  EXPECT_EQ(sink.seen[1].internalName, L"(none)");
  EXPECT_EQ(host_.App().Journal().Lines().back(), L"markup " + markup + L" bound to " + folder_ + L"\\Plate.qdw");

  sink.answers.clear();
  // S_FALSE is a success code, so SUCCEEDED would not tell this result from a bound markup. The
  // pointer still held the drawing from the first open, so the null check below shows that the
  // call resets it.
  EXPECT_EQ(S_FALSE, host_.User().OpenDocument(markup, &opened)) << "unanswered, the markup stays unbound";
  EXPECT_EQ(opened, nullptr);
}

TEST_F(ReferenceResolutionTest, AnAssemblyIsNotPlacedInItselfNorInWhatItPlaces) {
  Document* cart = nullptr;
  ASSERT_EQ(S_OK, host_.User().OpenDocument(cart_, &cart));
  Document* frame = nullptr;
  ASSERT_EQ(S_OK, host_.User().OpenDocument(folder_ + L"\\Frame.qam", &frame));
  // From here the frame contains the cart. Placing the cart in itself, or the frame in the cart,
  // would close a cycle, and both are refused with E_INVALIDARG.
  ASSERT_EQ(S_OK, host_.User().PlaceComponent(frame, cart_, nullptr));
  EXPECT_EQ(E_INVALIDARG, host_.User().PlaceComponent(cart, cart_, nullptr));
  EXPECT_EQ(E_INVALIDARG, host_.User().PlaceComponent(cart, folder_ + L"\\Frame.qam", nullptr));
}

}  // namespace
}  // namespace sim::host
