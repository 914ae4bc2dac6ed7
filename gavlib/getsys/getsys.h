// Item-value channels: read one attribute item of any record of a coverage's attribute table or
// a TABLO table, optionally through a lookup table, as a number or as text. Twenty channels
// share five open tables and one record buffer, so channels on one table open it once and
// consecutive reads of one record read it once.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

constexpr int32_t kGetChannels = 20;
constexpr int32_t kGetSlots = 5;
constexpr int32_t kGetConstant = -1000;  // table unit word of a constant channel

// Marks every channel and slot free (closing no table) and sets the number precision to 99.
void GETINT();
// Opens a channel on an item (class 0: name is a TABLO table path; 1 to 99: the coverage's
// attribute table of that class and subclass). The item is a name, a list of names separated
// by "\" or "|", or a number (a constant). Status 0; -1 no free channel or slot; -2 the open
// failed (reported). GETOPN is GETOPE with a blank subclass.
void GETOPN(int32_t& channel, CText name, const int32_t& cls, CText item, CText lookup,
            CText lookupItem, int32_t& status);
void GETOPE(int32_t& channel, CText name, const int32_t& cls, CText subclass, CText item,
            CText lookup, CText lookupItem, int32_t& status);
// The value of the channel's item for a record: 0; -1 channel not open; -2 not numeric or not
// decodable or the lookup failed; -3 or -10 the record could not be read. Failures give 0.
void GETVAL(const int32_t& channel, const int32_t& record, double& value, int32_t& status);
// The value as text with its significant length; the same statuses (text one blank on failure).
void GETSTR(const int32_t& channel, const int32_t& record, Text text, int32_t& length,
            int32_t& status);
// A fact about the channel by code (1 record count, 3 item type, 9 table unit word, ...).
int32_t GETINF(const int32_t& channel, const int32_t& code);
// Closes the channel; the table closes with its last channel.
void GETCLS(const int32_t& channel);

// Forms for callers with NUL-terminated texts.
void getintC();
// The channel number, or the status when it is negative.
int32_t getopnC(const char* name, int32_t cls, const char* item, const char* lookup,
                const char* lookupItem);
int32_t getopeC(int32_t* channel, const char* name, int32_t cls, const char* subclass,
                const char* item, const char* lookup, const char* lookupItem);
int32_t getvalC(int32_t channel, int32_t record, double* value);
// Text of at most 128 characters, NUL-terminated, into a buffer of at least 129 bytes.
int32_t getstrC(int32_t channel, int32_t record, char* buffer);
int32_t getinfC(int32_t channel, int32_t code);
void getclsC(int32_t channel);
