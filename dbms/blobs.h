// Blob files of the database link: the values of blob columns travel as files, named through
// blob locators ("dir\nprefix\nextension\n"). Ten blob channels over buffered files, the
// existence test and removal of blob files, the locator writer and reader, and the date texts
// of the current date format.
#pragma once
#include <cstdint>

// Channels: status 0 with the channel, -1 none free, -2 (create) / -3 (open) failed; message
// (1024 bytes) set on failure.
void blobcrC(int32_t& channel, const char* name, int32_t binary, int32_t& status, char* message);
void blobopC(int32_t& channel, const char* name, int32_t mode, int32_t binary, int32_t& status, char* message);
// action 1 write, 2 read: status 0; -1 end of blob on a read (no message); -2 .. -7 failures.
void blobxfC(int32_t channel, int32_t offset, int32_t action, void* buffer, int32_t length, int32_t& count,
             int32_t& status, char* message);
void bloblnC(int32_t channel, int32_t& length, int32_t& status, char* message);
void blobclC(int32_t channel);
// 0 when no file of that name exists, -1 when one does.
void blobexC(const char* name, int32_t& result);
// Removes the file: 0, or -1 (also the result).
int32_t blobrmC(const char* name, int32_t& result);
// Writes a locator (132 bytes) for the path: kind 0 text blob "txb", 1 byte blob "byb", 2 the
// path's own extension.
void bloblcC(char* locator, const char* path, int32_t kind);
// The blob file name of a locator (name: 256 bytes; empty for a locator without three lines);
// fixed 1 gives the name without a number, else the first numbered name not in use.
void blobnmC(const char* locator, char* name, int32_t fixed);
// The date text of the current format (a static text), nullptr on failure (reported).
const char* dbi_datetextC(double value);
// The date value of a text in the current format, 0 on failure (reported).
double dbi_datevalueC(const char* text);
// Closes every channel (start-up and tests).
void blobReset();
