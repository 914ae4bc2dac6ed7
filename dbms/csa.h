// The transport between a command and its database servers: one shared segment and seven
// semaphores per key, one server process per connected database, requests and answers
// through CsaCall. The top process of a command tree owns segment, semaphores and servers;
// a command below it adopts the top's key and forwards its connects there.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

// The result of every link operation: status (negative an error) and its message.
struct CsaResult {
  int32_t status = 0;
  char message[1024] = {};
};
static_assert(sizeof(CsaResult) == 1028);

// The connect request: database name, server program name, connection text (lines).
struct CsaRequest {
  char database[32] = {};
  char server[128] = {};
  char connection[1024] = {};
};
static_assert(sizeof(CsaRequest) == 1184);

// A result with the status and the message (printf form).
CsaResult csaResult(int32_t status, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Fills the request; a database name of 32 characters or more or a server name of 128 or
// more is refused (-1 and why), a connection text is cut to its field.
CsaResult csaMakeRequest(const std::string& database, const std::string& server,
                         const std::string& connection, CsaRequest& request);

// Feature call-backs 5, 6, 7 and base call-back 78.
void CsaInitCb();
void CsaAttachParent(CText parentKey);
int32_t CsaShutdownCb();
void CsaCheckForCallback();

// Key = process id; the connect event registered. Names a dead process of the same number
// left under the key are removed.
void CsaInit();
// 1 when this process's message owner is "GAV" (computed once), else 0.
int32_t CsaIsTop();
// The segment of the key is created: 0, or -2, -3, -4.
CsaResult CsaConnect();
// Attaches to the existing segment of the key: 0 or -1.
int32_t CsaShmAttach();
// Starts (top) or forwards (below) a server for the request: status = channel 0-4 or error.
CsaResult CsaServerStart(CsaRequest& request);
// Starts the server program on a free channel: channel, or -5, -8, -9.
CsaResult CsaSpawn(CsaRequest& request, const char* path);
// Hands the request to the top process and waits for its answer: its result, or -5, -6.
CsaResult CsaForward(const CsaRequest& request);
// Ends the server of the channel: 0 or -1.
CsaResult CsaTerminate(int32_t channel);
// Registers the handler of a call-back event 0-20.
using CsaHandler = CsaResult* (*)(CsaResult* buffer);
void CsaEventHandle(int32_t event, CsaHandler handler);
// The connect event (0): CsaServerStart on the forwarded request.
CsaResult* CsaConnectEvent(CsaResult* buffer);
// The channel serving the database (the name folded in place): 0-4, -6 no segment, -10 none.
int32_t CsaFindChannel(char* database);
// Number of active channels, their database names joined by ",".
CsaResult CsaListDatabases();
// The database, server and connection text of a channel joined by "," (a password shown as
// "********"): 0, or -1 not active, -2 not a channel, -3 no segment, -4 no view.
CsaResult CsaChannelFacts(int32_t channel);
// Sends the request code to the channel's server and waits for its answer.
CsaResult CsaCall(int32_t channel, int32_t code);
// 0 while the channel's server lives, else -1 (ended normally) or -3.
CsaResult CsaReap(int32_t channel);
// Removes the segment and the servers of the top process: 1 when the segment was closed.
int32_t CsaShutdown();

// Connects the database of the request: status = channel, or an error.
CsaResult dbi_iconnectC(CsaRequest& request);
// Disconnects the channel's database and ends its server.
CsaResult dbi_idisconC(int32_t channel);

// This process's view of the segment (null while not attached) and its key.
unsigned char* csaView();
int32_t csaKey();
// The process id of the server of a channel that this process started (0 when none).
int32_t csaServerPid(int32_t channel);
