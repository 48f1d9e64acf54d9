#include "core/MsgHandler.h"

CMsgHandler* CMsgHandler::m_TheMsgHandler = nullptr;

CMsgHandler* CMsgHandler::TheMsgHandler() {
  if (!m_TheMsgHandler) {
    m_TheMsgHandler = new CMsgHandler;
    m_Destroyer.SetObject(m_TheMsgHandler);
  }
  return m_TheMsgHandler;
}

CMsgHandler::CMsgHandler() = default;
CMsgHandler::~CMsgHandler() = default;

void CMsgHandler::Init(HWND) {}
int CMsgHandler::SetLevel(unsigned) { return -1; }
void CMsgHandler::LogMessage(int, const wchar_t*, ...) {}
void CMsgHandler::ShowMessage(const CString&, UINT, HWND) {}
int CMsgHandler::ShowMessageBox(const CString&, int defaultAnswer, UINT, HWND) { return defaultAnswer; }
int CMsgHandler::AskYesNoToAll(const CString&, int defaultAnswer, int, int, int, int, int*) { return defaultAnswer; }
int CMsgHandler::ShowPromptDialog(int, const CString&, int defaultAnswer, int, int) { return defaultAnswer; }
void CMsgHandler::SetClockForTesting(const Clock*) {}
HWND CMsgHandler::BoxOwner(HWND owner) const { return owner; }
UINT CMsgHandler::BoxStyle(UINT type, HWND) const { return type; }
