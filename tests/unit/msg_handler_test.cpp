// The log file's exact bytes for a fixed clock, the level mask, the
// performance lines, and the message boxes with the job-server rule.
#include <gtest/gtest.h>

#include <atlbase.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/Settings.h"
#include "pdm/KestranaApplication.h"
#include "pdm/QRTCallback.h"
#include "sim/host/dialog_hookup.h"
#include "sim/host/dialog_script.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "zel/config.h"
#include "tests/temp_path.h"

namespace {

namespace fs = std::filesystem;

// Wednesday, 2 January 2008, 03:04:05: a single-digit day shows the asctime
// padding.
constexpr SYSTEMTIME kFixedTime = {2008, 1, 3, 2, 3, 4, 5, 0};
// SYSTEMTIME puts the day of the week before the day of the month, so the 3 and the 2 in the fixed
// time read as Wednesday and the 2nd. The expected lines in the tests are built from this text.
constexpr wchar_t kStamp[] = L"Wed Jan  2 03:04:05 2008";

// The tests hold the clock by value in the fixture and write its two fields between log calls, so
// time moves only when a test says so.
class FixedClock final : public CMsgHandler::Clock {
 public:
  SYSTEMTIME LocalTime() const override { return time; }
  DWORD Milliseconds() const override { return milliseconds; }

  SYSTEMTIME time = kFixedTime;
  DWORD milliseconds = 0;
};

// The Kestrana client as far as the log's set-up and the dialogs' labels ask
// it. Lives on the test's thread; what it is asked is not the subject here.
class ConfigurationCallback final : public IQRTCallback {
 public:
  // One map serves both Prep and Utex. The lookup is exact and case-sensitive, so a key must be
  // spelled as the request is.
  std::map<std::wstring, std::wstring> answers;  // expression or text id -> answer

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The three accepted ids share one object pointer. For anything else the out pointer has
    // already been set to null, as COM requires of a failed query.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IQRTCallback)))
      return E_NOINTERFACE;
    *object = static_cast<IQRTCallback*>(this);
    AddRef();
    return S_OK;
  }
  // The count starts at 1 for the test's own reference. Release only counts down and deletes
  // nothing, because the object is a member of the fixture.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // owned by the test
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // Every call succeeds with result 0, so no Call request can be the cause of a failure in these
  // tests.
  HRESULT STDMETHODCALLTYPE Call(BSTR, BSTR, BSTR, LONG* ret) override {
    *ret = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved8(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved9(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Utex(BSTR textId, BSTR* text) override { return Answer(textId, text); }
  HRESULT STDMETHODCALLTYPE Prep(BSTR expr, BSTR* result) override { return Answer(expr, result); }

 private:
  // A null BSTR counts as the empty string, as is usual for BSTRs. An unknown request still
  // succeeds and gets an empty text, so a PDM without a configured value looks like an empty
  // answer and not like an error. The returned string is a fresh allocation that passes to the
  // caller.
  HRESULT Answer(BSTR request, BSTR* answer) {
    const auto found = answers.find(request ? request : L"");
    *answer = SysAllocString(found == answers.end() ? L"" : found->second.c_str());
    return S_OK;
  }
  std::atomic<ULONG> references_{1};
};

// One UTF-16LE text as the file holds it.
std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  for (const char16_t unit : text) {
    // The low byte goes first: U+FEFF becomes FF FE, which is the mark the file has to begin with.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The level is text because the PDM answers in text; an empty string stands for a level that is
// not set.
struct Configuration {
  const wchar_t* level;  // the PDM's answer
  bool jobServer;
};

class MsgHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = zeltest::ProcessTempPath("msg_handler_test");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The clock is replaced before any test asks for the handler, so the very first line already
    // carries the fixed time.
    CMsgHandler::SetClockForTesting(&clock_);
    sim::host::InstallMessageBoxScript(boxes_);
  }
  // The handler goes before its clock is taken away, and the client is released here because pdm_
  // is destroyed with the fixture right afterwards. These objects are process-wide, so whatever
  // stayed behind would reach the next test. The folder is removed last.
  void TearDown() override {
    sim::host::RemoveMessageBoxScript();
    CMsgHandler::DeleteInstanceForTesting();
    CMsgHandler::SetClockForTesting(nullptr);
    theKestranaApp.ReleaseCallback();
    CAddInCore::DeleteInstance();
    fs::remove_all(folder_);
  }

  // Init as the add-in's initialisation runs it, with the PDM answering.
  // The client stays connected until the test ends, for the dialogs' labels.
  CMsgHandler* Start(Configuration configuration, HWND owner = nullptr) {
    // These answers must be in place before SetCallback and Init, since the level, the job-server
    // mode, the workspace and the caption are taken while those two run.
    pdm_.answers[L"CRVT108"] = L"PDM Integration";
    pdm_.answers[L"$(JobServerRunning:-0)"] = configuration.jobServer ? L"1" : L"0";
    pdm_.answers[L"$(WSPATH:|+)"] = Workspace();
    pdm_.answers[L"#(Appl:LogLevel)"] = configuration.level;
    theKestranaApp.ReleaseCallback();  // a new connection asks afresh
    // An EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&pdm_)), S_OK);
    CMsgHandler* handler = CMsgHandler::TheMsgHandler();
    handler->Init(owner);
    return handler;
  }

  // Joining with an empty name leaves a trailing separator, so the answer is a folder path to
  // which a file name can be appended directly.
  std::wstring Workspace() const { return (folder_ / "").wstring(); }
  fs::path LogPath() const { return folder_ / "crvlog.err"; }

  // Binary mode keeps CR LF and the zero bytes as they are. A file that does not exist gives an
  // empty string, not an error.
  std::string LogBytes() const {
    std::ifstream in(LogPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The file's lines after the byte-order mark, without their CR LF.
  std::vector<std::wstring> LogLines() const {
    const std::string bytes = LogBytes();
    std::wstring text;
    // Starting at 2 skips the mark without checking it. The test i + 1 < size handles an empty
    // file and ignores an odd last byte.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      // The casts to unsigned char prevent sign extension: the byte E4 of an umlaut would
      // otherwise turn negative where char is signed and spoil the high byte.
      text +=
          static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    std::vector<std::wstring> lines;
    // Each round takes the text up to the next CR LF and continues two characters later. Text
    // after the last CR LF is not returned, so a line without its ending shows up as a missing
    // line.
    for (std::size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // The lines after the two header lines.
  std::vector<std::wstring> BodyLines() const {
    std::vector<std::wstring> lines = LogLines();
    // The min keeps the erase in range when the log is missing or shorter than its header. Only
    // the first header is cut: after a second load into the same file, the later header would
    // count as body.
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
    return lines;
  }

  // Builds the expected line for the fixed time, so it does not fit a line logged after a test has
  // changed clock_.time.
  static std::wstring Line(const std::wstring& rest) { return std::wstring(kStamp) + L": ZELDAddIn " + rest; }

  fs::path folder_;
  FixedClock clock_;
  ConfigurationCallback pdm_;
  sim::host::MessageBoxScript boxes_;
};

// Compares the whole file byte by byte, so the order of mark, dashes, module line and message is
// fixed as well as the text. The umlaut shows that characters outside ASCII keep their code.
TEST_F(MsgHandlerTest, FirstLineOfALoadComesWithTheMarkAndTheHeader) {
  Start({L"1", false})->LogMessage(CMsgHandler::kInfo, L"%s %d", L"Umlaut \u00e4", 42);

  const std::u16string expected =
      u"\uFEFF"
      u"Wed Jan  2 03:04:05 2008:-------------------------------------------------\r\n"
      u"Wed Jan  2 03:04:05 2008: ZELDAddIn (1.0.0.0) ZELDAddIn_Crv15_x64.DLL\r\n"
      u"Wed Jan  2 03:04:05 2008: ZELDAddIn INFO: Umlaut \u00e4 42\r\n";
  EXPECT_EQ(LogBytes(), Utf16Le(expected));
  EXPECT_EQ(LogBytes().substr(0, 2), "\xFF\xFE");
}

TEST_F(MsgHandlerTest, CharactersBeyondTheBasicPlaneAreWrittenAsSurrogatePairs) {
  Start({L"1", false})->LogMessage(CMsgHandler::kInfo, L"%s", L"\U0001F600");
  const std::string bytes = LogBytes();
  // U+1F600 is the pair D83D DE00, in bytes 3D D8 00 DE, followed by CR and LF with two bytes
  // each. The length 8 is passed because the literal contains zero bytes, at which a plain C
  // string would end.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\x3D\xD8\x00\xDE\r\0\n\0", 8));
}

TEST_F(MsgHandlerTest, HeaderComesOncePerLoadAndTheMarkOncePerFile) {
  CMsgHandler* handler = Start({L"1", false});
  handler->LogMessage(CMsgHandler::kInfo, L"first");
  handler->LogMessage(CMsgHandler::kInfo, L"second");
  // Deleting the handler forgets that the header was written, while the file stays. So the second
  // load repeats the header, but the mark must not come again.
  CMsgHandler::DeleteInstanceForTesting();  // unload and load again
  Start({L"1", false})->LogMessage(CMsgHandler::kInfo, L"after reload");

  const std::wstring dashes = std::wstring(kStamp) + L":" + std::wstring(49, L'-');
  const std::wstring module = Line(L"(1.0.0.0) ZELDAddIn_Crv15_x64.DLL");
  const std::vector<std::wstring> expected = {dashes, module, Line(L"INFO: first"),       Line(L"INFO: second"),
                                              dashes, module, Line(L"INFO: after reload")};
  EXPECT_EQ(LogLines(), expected);
  // The search starts at 2 to step over the one mark that belongs at the beginning.
  EXPECT_EQ(LogBytes().find("\xFF\xFE", 2), std::string::npos);
}

TEST_F(MsgHandlerTest, AFileThatHoldsTextAlreadyGetsNoSecondMark) {
  // The stream is a temporary and closes at the end of the statement, so its 8 bytes are on disk
  // before the handler opens the file. They are the mark and the line "x" with CR LF.
  std::ofstream(LogPath(), std::ios::binary) << std::string(
      "\xFF\xFE"
      "x\0\r\0\n\0",
      8);
  Start({L"1", false})->LogMessage(CMsgHandler::kInfo, L"line");
  const std::string bytes = LogBytes();
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xFF\xFE"
                                            "x\0\r\0\n\0",
                                            8));
  EXPECT_EQ(bytes.find("\xFF\xFE", 2), std::string::npos);
  // Four lines: the old "x", the two header lines of this load and the new message.
  EXPECT_EQ(LogLines().size(), 4u);
}

TEST_F(MsgHandlerTest, AnEmptyFileGetsTheMark) {
  // The file now exists with no bytes in it, so the mark has to depend on the content and not on
  // whether the file exists.
  std::ofstream(LogPath(), std::ios::binary).flush();
  Start({L"1", false})->LogMessage(CMsgHandler::kInfo, L"line");
  EXPECT_EQ(LogBytes().substr(0, 2), "\xFF\xFE");
}

TEST_F(MsgHandlerTest, TimeStampIsTheAsctimeText) {
  struct Case {
    SYSTEMTIME time;
    const wchar_t* stamp;
  };
  // The rows cover the padded day, a two-digit day with milliseconds that must vanish, a leap day
  // at midnight, and Sunday, which is day 0 of the week.
  const Case cases[] = {
      {{2008, 1, 3, 2, 3, 4, 5, 0}, L"Wed Jan  2 03:04:05 2008"},
      {{2011, 12, 6, 31, 23, 59, 59, 999}, L"Sat Dec 31 23:59:59 2011"},
      {{2024, 2, 4, 29, 0, 0, 0, 0}, L"Thu Feb 29 00:00:00 2024"},
      {{2010, 6, 0, 13, 12, 30, 7, 0}, L"Sun Jun 13 12:30:07 2010"},
  };
  CMsgHandler* handler = Start({L"1", false});
  for (const Case& c : cases) {
    // The same handler sees each new time, so the stamp has to be taken anew for every line.
    clock_.time = c.time;
    handler->LogMessage(CMsgHandler::kInfo, L"x");
  }
  const std::vector<std::wstring> lines = BodyLines();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], std::wstring(cases[i].stamp) + L": ZELDAddIn INFO: x");
  }
}

TEST_F(MsgHandlerTest, EachTypeHasItsWord) {
  struct Case {
    int type;
    const wchar_t* line;
  };
  const Case cases[] = {
      {CMsgHandler::kError, L"ERROR: text"},
      {CMsgHandler::kInfo, L"INFO: text"},
      {CMsgHandler::kCallback, L"CB: text"},
      {CMsgHandler::kPerfStart, L"PERFORMANCE START: text"},
      {3, L"ERROR: text"},  // an unknown type whose bits meet the mask
      {-1, L"ERROR: text"},
  };
  // Level 15 without a job server gives the mask 13, that is 1, 4 and 8. Type 3 shares bit 1 with
  // it and -1 shares all its bits, so both are written, with the word for errors.
  CMsgHandler* handler = Start({L"15", false});
  for (const Case& c : cases) handler->LogMessage(c.type, L"text");
  const std::vector<std::wstring> lines = BodyLines();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], Line(cases[i].line)) << cases[i].type;
}

TEST_F(MsgHandlerTest, MaskFromThePdmDecidesWhichTypesAreWritten) {
  struct Case {
    Configuration configuration;
    const wchar_t* written;  // one letter per type written, of E I M C S P (types 0 1 2 4 8 9)
  };
  // Errors are type 0 and appear whatever the mask. Bit 2 follows the job server and not the
  // level: "5" gives 5 without it and 7 with it, and "2" alone gives 0. Type 9 shares bit 1 with
  // level 5 and is still left out, so a performance end needs bit 8. An answer of 31 is accepted
  // here, although SetLevel refuses values above 15.
  const Case cases[] = {
      {{L"5", false}, L"EIC"}, {{L"5", true}, L"EIMC"},    {{L"", false}, L"E"},  {{L"2", false}, L"E"},
      {{L"8", false}, L"ESP"}, {{L"31", false}, L"EICSP"}, {{L"0", true}, L"EM"}, {{L"15", true}, L"EIMCSP"},
  };
  const std::pair<int, wchar_t> types[] = {{0, L'E'}, {1, L'I'}, {2, L'M'}, {4, L'C'}, {8, L'S'}, {9, L'P'}};
  for (const Case& c : cases) {
    // Both the file and the handler are renewed, so every case begins with one header, which
    // BodyLines removes, and with a mask read afresh.
    fs::remove(LogPath());
    CMsgHandler::DeleteInstanceForTesting();
    CMsgHandler* handler = Start(c.configuration);
    for (const auto& [type, letter] : types) handler->LogMessage(type, L"%c", letter);
    std::wstring written;
    // Each message is a single letter and ends its line, so the last character tells which type
    // was written, in the order of the calls.
    for (const std::wstring& line : BodyLines()) written += line.back();
    EXPECT_EQ(written, c.written) << "level " << c.configuration.level << " job server " << c.configuration.jobServer;
  }
}

TEST_F(MsgHandlerTest, SetLevelKeepsTheModeAndRefusesLevelsAboveFifteen) {
  struct Case {
    bool jobServer;
    unsigned level;
    int result;
  };
  // The result is the mask now in force, or -1 for a refusal. Without a job server bit 2 is taken
  // out, 15 becoming 13 and 2 becoming 0; with one it is put in, 0 becoming 2.
  const Case cases[] = {{false, 15, 13}, {true, 15, 15}, {false, 2, 0},           {true, 0, 2},
                        {false, 16, -1}, {true, 16, -1}, {false, 0xFFFFFFFF, -1}, {false, 5, 5}};
  for (const Case& c : cases) {
    CMsgHandler::DeleteInstanceForTesting();
    CMsgHandler* handler = Start({L"1", c.jobServer});
    EXPECT_EQ(handler->SetLevel(c.level), c.result) << c.level << " job server " << c.jobServer;
  }
}

TEST_F(MsgHandlerTest, RefusedLevelLeavesTheMask) {
  CMsgHandler* handler = Start({L"4", false});
  // Converted to unsigned, -1 is the largest value and therefore above 15. The mask stays 4, which
  // lets callback lines through and holds back information lines.
  EXPECT_EQ(handler->SetLevel(static_cast<unsigned>(-1)), -1);
  handler->LogMessage(CMsgHandler::kCallback, L"still written");
  handler->LogMessage(CMsgHandler::kInfo, L"still filtered");
  EXPECT_EQ(BodyLines(), std::vector<std::wstring>{Line(L"CB: still written")});
}

TEST_F(MsgHandlerTest, PerformanceLinesMeasureFromTheLastStart) {
  CMsgHandler* handler = Start({L"8", false});
  struct Step {
    int type;
    DWORD milliseconds;
    const wchar_t* head;
    const wchar_t* message;
  };
  // There is one start value, not a stack: a new start replaces it and an end uses it up, so the
  // outer end finds none. The difference is taken modulo 2^32 and read as signed: 0x100 -
  // 0xFFFFFF00 is 0x200, 512 ms or 0.51 seconds, while 1000 - 2000 gives -1.00. A start at tick 0
  // counts as a start, so zero cannot serve as the sign for "none".
  const Step steps[] = {
      {CMsgHandler::kPerfEnd, 100, L"PERFORMANCE ERR (no kPerfStart): ", L"lone end"},
      {CMsgHandler::kPerfStart, 1000, L"PERFORMANCE START: ", L"a"},
      {CMsgHandler::kPerfEnd, 3500, L"PERFORMANCE END (2.50 seconds):", L"a"},
      {CMsgHandler::kPerfEnd, 4000, L"PERFORMANCE ERR (no kPerfStart): ", L"end after end"},
      {CMsgHandler::kPerfStart, 5000, L"PERFORMANCE START: ", L"outer"},
      {CMsgHandler::kPerfStart, 6000, L"PERFORMANCE START: ", L"inner"},  // overwrites the outer start
      {CMsgHandler::kPerfEnd, 6000, L"PERFORMANCE END (0.00 seconds):", L"inner"},
      {CMsgHandler::kPerfEnd, 7000, L"PERFORMANCE ERR (no kPerfStart): ", L"outer"},
      {CMsgHandler::kPerfStart, 0xFFFFFF00, L"PERFORMANCE START: ", L"across the wrap"},
      {CMsgHandler::kPerfEnd, 0x00000100, L"PERFORMANCE END (0.51 seconds):", L"across the wrap"},
      {CMsgHandler::kPerfStart, 2000, L"PERFORMANCE START: ", L"clock went back"},
      {CMsgHandler::kPerfEnd, 1000, L"PERFORMANCE END (-1.00 seconds):", L"clock went back"},
      {CMsgHandler::kPerfStart, 0, L"PERFORMANCE START: ", L"long"},
      {CMsgHandler::kPerfEnd, 61250, L"PERFORMANCE END (61.25 seconds):", L"long"},
  };
  std::vector<std::wstring> expected;
  for (const Step& step : steps) {
    clock_.milliseconds = step.milliseconds;
    handler->LogMessage(step.type, L"%s", step.message);
    // The end lines have no space between the colon and the message, while the other two kinds do;
    // the heads above carry that difference.
    expected.push_back(Line(std::wstring(step.head) + step.message));
  }
  EXPECT_EQ(BodyLines(), expected);
}

TEST_F(MsgHandlerTest, WithoutTheStartBitNoMeasurementBegins) {
  CMsgHandler* handler = Start({L"1", false});
  clock_.milliseconds = 1000;
  // With mask 1 this start is filtered, and a filtered start must not be remembered. Otherwise the
  // end at 2000 would report 1.00 seconds once level 8 is on.
  handler->LogMessage(CMsgHandler::kPerfStart, L"filtered");
  EXPECT_EQ(handler->SetLevel(8), 8);
  clock_.milliseconds = 2000;
  handler->LogMessage(CMsgHandler::kPerfEnd, L"end");
  EXPECT_EQ(BodyLines(), std::vector<std::wstring>{Line(L"PERFORMANCE ERR (no kPerfStart): end")});
}

TEST_F(MsgHandlerTest, FormatHasTheLibrarysSemantics) {
  // E_FAIL is 80004005 in hexadecimal, %s takes a wide string in this wide format, and %% leaves
  // one percent sign.
  Start({L"4", false})->LogMessage(CMsgHandler::kCallback, L"Prep COM (hr = %X) %s %d%%", E_FAIL, L"wide", -3);
  EXPECT_EQ(BodyLines(), std::vector<std::wstring>{Line(L"CB: Prep COM (hr = 80004005) wide -3%")});
}

TEST_F(MsgHandlerTest, NothingIsWrittenBeforeInit) {
  CMsgHandler* handler = CMsgHandler::TheMsgHandler();
  // An error passes every mask, so only the missing Init can be what keeps this line out of the
  // file.
  handler->LogMessage(CMsgHandler::kError, L"too early");
  EXPECT_TRUE(handler->GetCaption().IsEmpty());
  EXPECT_FALSE(fs::exists(LogPath()));
  handler->Init(nullptr);                                    // no PDM client
  EXPECT_STREQ(handler->GetCaption(), L"Velstrom CRVT108");  // the text id stands for its text
}

TEST_F(MsgHandlerTest, LineThatCannotBeWrittenIsLostAndTheHeaderWaits) {
  CMsgHandler* handler = Start({L"1", false});
  // Without its folder the log file cannot be created. The line is dropped and not kept for later,
  // and the header counts as written only once it has reached a file.
  fs::remove_all(folder_);
  handler->LogMessage(CMsgHandler::kInfo, L"lost");
  EXPECT_FALSE(fs::exists(LogPath()));
  fs::create_directories(folder_);
  handler->LogMessage(CMsgHandler::kInfo, L"kept");
  const std::vector<std::wstring> lines = LogLines();
  // The three lines are the two of the header and "kept"; a queued "lost" would make a fourth.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], Line(L"INFO: kept"));
}

TEST_F(MsgHandlerTest, InitTakesTheCaptionAndOnlyTheFirstCallCounts) {
  // Start has already run Init, so the call below is the second. The caption is "Velstrom "
  // followed by the PDM's text for CRVT108.
  CMsgHandler* handler = Start({L"1", false});
  EXPECT_STREQ(handler->GetCaption(), L"Velstrom PDM Integration");
  handler->Init(nullptr);
  EXPECT_EQ(handler->SetLevel(15), 13);  // still attended, though the second Init saw no PDM
}

// What the script can see of a box's style: on Windows it reads the style
// back from the shown box, where the buttons, the icon and the default button
// leave a trace and the modality and window flags do not.
UINT Visible(UINT style) {
  // The low 12 bits hold the buttons, the icon and the default button, four bits each. 0x52040 is
  // thus compared as 0x040 on Windows and in full elsewhere.
  constexpr UINT kTypeIconAndDefaultBits = 0xFFF;
  return ZEL_WINDOWS ? style & kTypeIconAndDefaultBits : style;
}

LRESULT CALLBACK OwnerWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// Two windows of the test's own, to own the boxes.
class MsgHandlerBoxTest : public MsgHandlerTest {
 protected:
  static constexpr const wchar_t* kClassName = L"MsgHandlerTestWindow";

  void SetUp() override {
    MsgHandlerTest::SetUp();
    WNDCLASSW description{};
    description.lpfnWndProc = OwnerWindowProcedure;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = kClassName;
    RegisterClassW(&description);  // registered already by an earlier test: it stays
    // The reference wrappers let the loop assign to the two members; a list of plain handles would
    // only fill copies.
    for (HWND& window : {std::ref(hostWindow_), std::ref(otherWindow_)}) {
      window = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
      ASSERT_NE(window, nullptr);
    }
  }
  void TearDown() override {
    DestroyWindow(hostWindow_);
    DestroyWindow(otherWindow_);
    MsgHandlerTest::TearDown();
  }

  HWND hostWindow_ = nullptr;
  HWND otherWindow_ = nullptr;
};

TEST_F(MsgHandlerBoxTest, BoxIsOwnedByTheGivenWindowElseTheHandlersElseTaskModal) {
  struct Case {
    bool initWithHost;
    bool callWithOther;
    UINT type;
    bool ownedByOther;
    bool ownedByHost;
    UINT style;
  };
  // 0x50000 is in every style and is the sum of MB_SETFOREGROUND and MB_TOPMOST. The last row has
  // no owner, so MB_TASKMODAL, 0x2000, comes in to block the thread's other windows: 0x50000 +
  // 0x2000 + 0x40 is 0x52040.
  const Case cases[] = {
      {true, true, MB_ICONHAND, true, false, 0x50010},
      {true, false, MB_ICONEXCLAMATION, false, true, 0x50030},
      {false, true, MB_OK, true, false, 0x50000},
      {false, false, MB_ICONASTERISK, false, false, 0x52040},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    CMsgHandler::DeleteInstanceForTesting();
    CMsgHandler* handler = Start({L"1", false}, c.initWithHost ? hostWindow_ : nullptr);
    handler->ShowMessage(L"Note", c.type, c.callWithOther ? otherWindow_ : nullptr);
    const HWND expectedOwner = c.ownedByOther ? otherWindow_ : c.ownedByHost ? hostWindow_ : nullptr;
    // The script keeps the boxes of all earlier cases, so the count must grow by exactly one in
    // each round.
    ASSERT_EQ(boxes_.Shown().size(), i + 1);
    const sim::host::ShownMessageBox box = boxes_.Shown().back();
    EXPECT_EQ(box.owner, expectedOwner) << "type " << c.type;
    EXPECT_EQ(box.style, Visible(c.style)) << "type " << c.type;
    EXPECT_EQ(box.text, L"Note");
    EXPECT_EQ(box.caption, L"Velstrom PDM Integration");
  }
}

TEST_F(MsgHandlerBoxTest, ShowMessageBoxAnswersWithTheBoxOrTheDefaultForNoText) {
  CMsgHandler* handler = Start({L"15", false}, hostWindow_);
  // Only one answer is queued, and it differs from the default IDYES. So IDNO must come from the
  // box, and the empty text below must answer without one.
  boxes_.QueueAnswer(IDNO);
  EXPECT_EQ(handler->ShowMessageBox(L"Replace?", IDYES, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, nullptr), IDNO);
  EXPECT_EQ(handler->ShowMessageBox(L"", IDYES, MB_YESNO | MB_ICONQUESTION, nullptr), IDYES);
  handler->ShowMessage(L"", MB_OK, nullptr);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  // 0x50124 is 0x50000 plus MB_YESNO 4, the question icon 0x20 and the second default button
  // 0x100. The task-modal bit is absent because the host window owns the box.
  EXPECT_EQ(boxes_.Shown()[0].style, Visible(0x50124));
  EXPECT_EQ(boxes_.Shown()[0].owner, hostWindow_);
  EXPECT_TRUE(BodyLines().empty());  // attended boxes leave no MSG line
}

TEST_F(MsgHandlerBoxTest, WhileTheJobServerRunsBoxesBecomeLinesWithTheDefaultAnswer) {
  // Level 0 with a job server leaves the mask at 2, so the file can hold only errors and MSG
  // lines.
  CMsgHandler* handler = Start({L"0", true}, hostWindow_);
  // The text contains format characters and must come out unchanged. Used as a format, it would
  // read arguments that were never passed.
  handler->ShowMessage(L"100% done %s %d", MB_ICONEXCLAMATION, nullptr);
  EXPECT_EQ(handler->ShowMessageBox(L"Save %s?", IDNO, MB_YESNO | MB_ICONQUESTION, otherWindow_), IDNO);
  EXPECT_EQ(handler->ShowMessageBox(L"", IDOK, MB_OK, nullptr), IDOK);
  int state = 1;
  // The two dialogs also give the caller's default while the job server runs, but leave no line in
  // the log, and the state stays 1 because nobody chose anything.
  EXPECT_EQ(handler->AskYesNoToAll(L"Update?", IDNO, 592, 593, 594, 595, &state), IDNO);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(handler->ShowPromptDialog(0, L"Reserve?", 1, 592, 683), 1);

  EXPECT_TRUE(boxes_.Shown().empty());
  // A box with a question adds its answer after a colon: IDNO is 7. A box without a question gets
  // no number, and one without text gets no line.
  const std::vector<std::wstring> expected = {Line(L"MSG: 100% done %s %d"), Line(L"MSG: Save %s?: 7")};
  EXPECT_EQ(BodyLines(), expected);
}

// The add-in's own four-button box and prompt dialog, answered by a scripted
// user, with their labels from the PDM's message texts.
class MsgHandlerDialogTest : public MsgHandlerTest {
 protected:
  static constexpr int kYesToAllButton = 226;  // choice 0 ... 3, left to right
  // With four buttons, 226 to 229 carry Yes, Yes to all, No and No to all, so a click here sets
  // the state to 2. With two buttons only 227 and 228 are shown, as Yes and No. Go by the position
  // and the expected state when adding cases.
  static constexpr int kYesButton = 227;
  static constexpr int kNoButton = 228;
  static constexpr int kNoToAllButton = 229;
  static constexpr int kPromptYesButton = 279;
  static constexpr int kPromptNoButton = 282;
  static constexpr int kPromptText = 281;

  void SetUp() override {
    MsgHandlerTest::SetUp();
    sim::host::InstallDialogScript(user_);
    // The numbers 592 to 595 that the tests pass as label ids are asked for as crvt592 and so on,
    // in lower case, unlike the caption's CRVT108.
    pdm_.answers[L"crvt592"] = L"Yes";
    pdm_.answers[L"crvt593"] = L"Yes to all";
    pdm_.answers[L"crvt594"] = L"No";
    pdm_.answers[L"crvt595"] = L"No to all";
  }
  void TearDown() override {
    sim::host::RemoveDialogScript();
    // The settings are a single shared object that the prompt tests change, so they are discarded
    // to give the next test fresh values.
    CSettings::DeleteInstanceForTesting();
    MsgHandlerTest::TearDown();
  }

  // The texts of the visible push buttons, and the one that is the default.
  static std::wstring Buttons(const sim::host::DialogView& view) {
    std::wstring buttons;
    for (const sim::host::ShownControl& control : view.controls) {
      // Hidden buttons are left out, which is how a two-button box is told from a four-button one:
      // "[Yes]|No" against "[Yes]|Yes to all|No|No to all".
      if (control.kind != sim::host::ControlKind::kPushButton || !control.visible) continue;
      if (!buttons.empty()) buttons += L"|";
      buttons += control.defaultButton ? L"[" + control.text + L"]" : control.text;
    }
    return buttons;
  }

  sim::host::DialogScript user_;
};

TEST_F(MsgHandlerDialogTest, AskYesNoToAllOffersTheToAllButtonsOnlyWhenTheStateSaysSo) {
  using sim::host::DialogAction;
  struct Case {
    int state;
    int defaultAnswer;
    DialogAction action;
    const wchar_t* buttons;
    int answer;
    int stateAfter;
  };
  // State 1 offers four buttons and turns into 2 for yes to all or 3 for no to all; a single yes
  // or no leaves it at 1. States 0 and 5 give two buttons and never change. Escape and the close
  // box mean no even when the default is yes, whereas Enter takes the default button.
  const Case cases[] = {
      {1, IDYES, DialogAction::Click(kYesToAllButton), L"[Yes]|Yes to all|No|No to all", IDYES, 1},
      {1, IDNO, DialogAction::Click(kYesButton), L"Yes|Yes to all|[No]|No to all", IDYES, 2},
      {1, IDYES, DialogAction::Click(kNoButton), L"[Yes]|Yes to all|No|No to all", IDNO, 1},
      {1, IDYES, DialogAction::Click(kNoToAllButton), L"[Yes]|Yes to all|No|No to all", IDNO, 3},
      {1, IDYES, DialogAction::Escape(), L"[Yes]|Yes to all|No|No to all", IDNO, 1},
      {0, IDYES, DialogAction::Click(kYesButton), L"[Yes]|No", IDYES, 0},
      {0, IDNO, DialogAction::Click(kNoButton), L"Yes|[No]", IDNO, 0},
      {0, IDYES, DialogAction::CloseBox(), L"[Yes]|No", IDNO, 0},
      {5, IDYES, DialogAction::Enter(), L"[Yes]|No", IDYES, 5},
  };
  CMsgHandler* handler = Start({L"1", false});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    user_.QueueAnswer({c.action});
    int state = c.state;
    EXPECT_EQ(handler->AskYesNoToAll(L"Update the drawing?", c.defaultAnswer, 592, 593, 594, 595, &state), c.answer)
        << "case " << i;
    EXPECT_EQ(state, c.stateAfter) << "case " << i;
    const std::vector<sim::host::ScriptedDialog> shown = user_.Shown();
    ASSERT_EQ(shown.size(), i + 1);
    // The first view shows the box as it was before the scripted user acted.
    const sim::host::DialogView& view = shown.back().views.at(0);
    EXPECT_EQ(Buttons(view), c.buttons) << "case " << i;
    EXPECT_EQ(view.caption, L"Velstrom PDM Integration");
    EXPECT_EQ(view.owner, nullptr);
    // A refusal would mean that the scripted click could not be carried out, for example on a
    // hidden button.
    EXPECT_TRUE(shown.back().refusals.empty()) << "case " << i;
  }
}

TEST_F(MsgHandlerDialogTest, AYesToAllAnswersTheRestOfTheOperationWithoutABox) {
  CMsgHandler* handler = Start({L"1", false});
  int state = 1;
  // This click turns the state into 2, so the second question is answered yes with no further
  // answer queued, against its default of no.
  user_.QueueAnswer({sim::host::DialogAction::Click(kYesButton)});
  EXPECT_EQ(handler->AskYesNoToAll(L"First?", IDNO, 592, 593, 594, 595, &state), IDYES);
  EXPECT_EQ(handler->AskYesNoToAll(L"Second?", IDNO, 592, 593, 594, 595, &state), IDYES);
  // State 3 is the remembered no to all; it wins over the default IDYES of the third question.
  state = 3;
  EXPECT_EQ(handler->AskYesNoToAll(L"Third?", IDYES, 592, 593, 594, 595, &state), IDNO);
  EXPECT_EQ(user_.Shown().size(), 1u);
  EXPECT_EQ(handler->AskYesNoToAll(L"", IDNO, 592, 593, 594, 595, &state), IDNO);
  EXPECT_EQ(user_.Shown().size(), 1u);
}

TEST_F(MsgHandlerDialogTest, ABoxThatCannotBeShownGivesTheCallersDefault) {
  if (ZEL_WINDOWS) GTEST_SKIP() << "on Windows a dialog without a script waits for a click";
  sim::host::RemoveDialogScript();  // nobody to show the box to: it ends as not shown
  CMsgHandler* handler = Start({L"1", false});
  int state = 1;
  // Both defaults are tried, once with four buttons and once with two, so a fixed answer could not
  // pass. The state stays 1 as no choice was made.
  EXPECT_EQ(handler->AskYesNoToAll(L"Replace?", IDNO, 592, 593, 594, 595, &state), IDNO);
  EXPECT_EQ(state, 1);
  state = 0;
  EXPECT_EQ(handler->AskYesNoToAll(L"Replace?", IDYES, 592, 593, 594, 595, &state), IDYES);
}

TEST_F(MsgHandlerDialogTest, PromptIsShownWhileItsOptionSaysSoAndTheAnswerComesFromTheSettings) {
  struct Case {
    int kind;
    UINT showAgain;
    UINT storedAnswer;
    UINT jobServerFlag;
    int clicked;  // 0: no dialog expected
    int result;
  };
  // Kind 0 reads the reservation settings and kind 2 those of the property update. Any option
  // other than 0 shows the dialog; with 0 the stored answer is returned. Where a click decides,
  // the stored answer is preset to its opposite, so the result can only come from the click. In
  // the last row the dialog appears and No is clicked, yet the result is 1, equal to the default
  // passed in.
  const Case cases[] = {
      {0, 1, 0, 0, kPromptYesButton, 1},
      {0, 2, 1, 0, kPromptNoButton, 0},
      {0, 0, 1, 0, 0, 1},
      {0, 0, 0, 0, 0, 0},
      {2, 1, 0, 0, kPromptYesButton, 1},
      {2, 3, 1, 0, kPromptNoButton, 0},
      {2, 0, 0, 0, 0, 0},
      {0, 1, 0, 1, kPromptNoButton, 1},  // the settings' job-server flag wins
  };
  CMsgHandler* handler = Start({L"1", false});
  std::size_t dialogs = 0;
  for (const Case& c : cases) {
    // Every field the prompt depends on is set anew in each round, since the settings object lives
    // on through the loop and an answered dialog may have changed it.
    CSettings* settings = CSettings::GetInstance();
    (c.kind == 0 ? settings->m_nMsgForReservation : settings->m_nPromptPropUpdateMode) = c.showAgain;
    (c.kind == 0 ? settings->m_bRespondMsgForReservation : settings->m_bRespondPromptPropUpdate) = c.storedAnswer;
    // This flag is separate from the handler's own mode: Start was told that no job server runs,
    // so the dialog is not suppressed.
    settings->m_bJobServerRunning = c.jobServerFlag;
    if (c.clicked) user_.QueueAnswer({sim::host::DialogAction::Click(c.clicked)});

    EXPECT_EQ(handler->ShowPromptDialog(c.kind, L"Reserve the document?", 1, 592, 594), c.result)
        << "kind " << c.kind << " option " << c.showAgain;
    const std::vector<sim::host::ScriptedDialog> shown = user_.Shown();
    if (c.clicked) ++dialogs;
    // Counting all dialogs so far also catches one that appears in a row that expects none.
    ASSERT_EQ(shown.size(), dialogs) << "kind " << c.kind << " option " << c.showAgain;
    if (!c.clicked) continue;
    const sim::host::DialogView& view = shown.back().views.at(0);
    EXPECT_EQ(view.Find(kPromptText)->text, L"Reserve the document?");
    EXPECT_EQ(view.Find(kPromptYesButton)->text, L"Yes");
    EXPECT_EQ(view.Find(kPromptNoButton)->text, L"No");
    EXPECT_EQ(view.owner, nullptr);
    EXPECT_TRUE(shown.back().refusals.empty());
  }
}

TEST_F(MsgHandlerDialogTest, PromptWithoutTextShowsNothing) {
  // The option asks for the dialog, so only the empty text can suppress it. The result is the
  // caller's default 5, passed through as it is although the buttons give only 0 or 1.
  CSettings::GetInstance()->m_nMsgForReservation = 1;
  EXPECT_EQ(Start({L"1", false})->ShowPromptDialog(0, L"", 5, 592, 683), 5);
  EXPECT_TRUE(user_.Shown().empty());
}

}  // namespace
