// The base library's side of the inter-application link: the poll and reply handlers the
// input-wait loops call, whether input is on, the port-reply mark and the modal-thread query.
#pragma once
#include <cstdint>

using IacPollHandler = int32_t (*)(char* buffer, int32_t length);
using IacReplyHandler = int32_t (*)();

void cciacRegister(IacPollHandler poll, IacReplyHandler reply);
void cciacOn();
void cciacOff();
bool cciacIsOn();
// Calls the registered poll handler while input is on; 1 when a request arrived.
int32_t cciacPoll(char* buffer, int32_t length);
// Sends the reply through the registered handler when the port-reply mark is set; clears it.
void cciacReply();
int32_t Get_IacPortReply();
void Set_IacPortReply(int32_t mark);
// Whether a modal thread runs (no modal dialog thread exists in a console command).
bool bCCSYS_GetModalThread();

// While input is on, waits for terminal input polling the link every 250 ms and sending
// pending replies; true when a request arrived instead (its line is pending in the reader).
bool cciacWaitTerminal();
// The line of the next request (source kind 40): polls until one arrives; false when the link
// is not open for input.
bool IACREAD(char* buffer, int32_t length);
