// The inter-application link: the interpreter as a server whose requests a dispatcher relays,
// and as a client of other applications' servers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The ZML functions; arguments are unquoted, without the status variable.
int32_t iacOpen(std::vector<std::string> args);
int32_t iacClose();
int32_t iacConnect(const std::vector<std::string>& args, std::string& result);
int32_t iacDisconnectConnection(const std::string& index);
int32_t iacRequest(const std::vector<std::string>& args, std::string& result);

// The server link.
int32_t iacIsOpen();
void iacDisconnect();
void iacSwitchOn();
void iacSwitchOff();
bool iacInputOn();
bool iacIsActive();
int32_t iacPortReply();
// For the wait loops: 1 when a request arrived (its text is the pending input line).
int32_t iacPollInput();
void iacRunReply();
// Splits a poll answer: false for one blank (no request).
bool iacSplitPoll(const std::string& answer, std::string& requester, std::string& line);
const std::string& iacRequester();

// What the environment carries of the link and the connections.
// The key itself never travels: the next command reads it from the key file, whose name goes
// with the link, and removes the file when it closes a link that IACOPEN made the file for.
struct IacLinkState {
  bool open = false;
  std::string host;
  uint32_t prog = 0;
  std::string keyFile;
  bool keyMade = false;
};
IacLinkState iacLinkState();
void iacDropLinkClient();
bool iacReopen(const std::string& host, uint32_t prog, const std::string& keyFile, bool keyMade);
struct IacConnState {
  int32_t index;
  std::string host;
  uint32_t prog, vers;
};
bool iacConnTableInit();
std::vector<IacConnState> iacConnections();
void iacDropConnections();
void iacRestoreConnections(const std::vector<IacConnState>& conns);

// This computer's name: the host name cut to 15 characters.
std::string iacComputerName();
// Whether a host name denotes this host.
bool iacIsThisHost(const std::string& host);

// Creates the thread that runs a request (named "iac_" and a generated name).
void iac_thriac();

// Input of the link is off while a line's functions are expanded, so that no request is taken
// in the middle of a line; it comes on again afterwards when it was on and the link is open.
class IacInputPause {
 public:
  IacInputPause() : wasOn_(iacInputOn()) {
    if (wasOn_) iacSwitchOff();
  }
  ~IacInputPause() {
    if (wasOn_ && iacIsOpen()) iacSwitchOn();
  }
  IacInputPause(const IacInputPause&) = delete;
  IacInputPause& operator=(const IacInputPause&) = delete;

 private:
  bool wasOn_;
};
