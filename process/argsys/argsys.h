// The argument stream: opening the SFILE, reading a command's arguments and session state in
// their fixed order, and writing single values into the reply. A failed read is fatal.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

struct DebugAssignment {
  Chars<32> program;
  Chars<256> line;
};

// argcmn: the argument system's static block.
struct ArgCommon {
  int32_t zmlState = 0;   // set by AEXZML: the reply carries the ZML and plot state
  int32_t reply = 1;      // AEXIT writes the status file and the reply while this is 1
  int32_t dispState = 0;  // guards of optional reply sections that no command sets
  int32_t eventSet = 0;
  int32_t relate = 0;
  int32_t received = 0;   // set by ARGEND: the session state came in, so a reply goes out
  std::array<DebugAssignment, 20> debug{};
  int32_t debugCount = 0;
  Chars<128> statusFile;
  Chars<128> baseName;
  // The flags as start-up sets them; names and the debug table stay.
  void resetFlags() {
    zmlState = 0;
    reply = 1;
    dispState = eventSet = relate = 0;
    received = 0;
  }
  void reset() { *this = ArgCommon(); }
};
ArgCommon& argcmn();
// Marks that the command received the ZML and plot state, so that the reply carries them. It
// lives beside the block it sets, so the argument stream needs nothing from the start-up module.
void AEXZML();

// Finds the base name (debug marker file or command-line word), removes a stale status file
// and opens the SFILE for reading.
void ARGRCV();
void ARGRIN(int32_t& value);
void ARGRRL(float& value);
void ARGRDB(double& value);
// Reads a text into the field: cut to the field or blank-padded. Texts longer than 319
// characters are consumed whole and the surplus is dropped.
void ARGRCH(Text text);
// Receives the ZML environment and the plot state and marks them for the reply.
void ARGRML();
// Receives the command environment and closes the stream.
void ARGEND();
// Writers into the stream open for writing. A text goes as min(L, 128) and L'/4+1 words.
void ARGSIN(const int32_t& value);
void ARGSRL(const float& value);
void ARGSCH(CText text);

// Forms for NUL-terminated callers.
void argsinC(int32_t value);
void argsrlC(float value);
void argschC(const char* text);
void argrinC(int32_t* value);
void argrrlC(float* value);
void argrchC(char* buffer, int32_t length);
