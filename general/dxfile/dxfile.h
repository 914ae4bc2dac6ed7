// The DXF group library: ten channels on ASCII or binary drawings, one group at a time with its
// value typed by the group code, and the entity collector DXFRD over the shared record DXFENT.
// Every read failure gives status -1 (callers treat it as end of file); dxfault tells why.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gvbase/field.h"

// Marks all ten channels free. Called once by a command before anything else of the library.
void DXINIT();
// The lowest free channel 1 to 10, or -1 when all are in use.
void DXSLOT(int32_t& channel);
// Checks a drawing without taking a channel: release 13 (binary with two-byte codes), -1 (older
// binary) or 0 (ASCII); binary flag; crflag 1 when an ASCII file's lines end in CR LF. Status 0,
// the MEXIST status for a missing file, -2 when it cannot be opened or read.
void DXEXIS(CText name, int32_t& release, int32_t& binary, int32_t& crflag, int32_t& status);
// Checks and opens a drawing for reading on a free channel. Status 0, or the DXEXIS status, or -1.
void DXOPEN(int32_t& channel, CText name, int32_t& status);
// Creates a drawing (binary 1 writes the sentinel); precision = decimals of written reals, -1 the
// shortest exact form. Status 0 or -1 (channel 0).
void DXCREA(int32_t& channel, CText name, const int32_t& binary, const int32_t& precision,
            int32_t& status);
// Closes the channel's file and frees the channel.
void DXCLOS(const int32_t& channel);
// Deletes a drawing file. Status 0 or non-zero.
void DXDELE(CText name, const int32_t& binary, int32_t& status);
// Reads the next group: code, value text (the first `length` characters of the field are used),
// real and integer by the code's kind. Status 0, or -1 at end of file or on any error.
void DXREAD(const int32_t& channel, int32_t& code, Text value, double& real, int32_t& ivalue,
            const int32_t& length, int32_t& status);
// Writes one group in the channel's form. Status 0 or -1.
void DXWRIT(const int32_t& channel, const int32_t& code, CText value, const double& real,
            const int32_t& ivalue, const int32_t& length, int32_t& status);
// The drawing extent (xmin, ymin, xmax, ymax): the header's $EXTMIN and $EXTMAX, else the box
// of the entities' points. Status 0, or -1 when neither was found.
void DXBOX(const int32_t& channel, std::span<double, 4> box, int32_t& status);
// Formats one group as the ASCII writer would, into a code text (80) and a value text (256).
void DXMWRG(const int32_t& code, CText value, const double& real, const int32_t& ivalue,
            const int32_t& length, Text codeText, Text valueText, int32_t& status);
// Parses a code text and value text pair back into a group by the ASCII reader's rules.
void DXMRDG(CText codeText, CText valueText, int32_t& code, Text value, double& real,
            int32_t& ivalue, const int32_t& length, int32_t& status);

// Why the last failed read of a channel failed: 0 a clean end of file (at a group boundary),
// 1 a value that is not of its kind (code or number malformed), 2 the file ends inside a group.
enum DxFault : int32_t { kDxEnd = 0, kDxMalformed = 1, kDxTruncated = 2 };
int32_t dxfault(int32_t channel);
// Where the channel stands: the line number (ASCII) or byte offset (binary) of the last read.
int64_t dxwhere(int32_t channel);
// What is wrong with a drawing whose reading stopped on the channel before its end: the whole
// line to show ("The DXF file F is damaged: the file ends inside a group near line 9.", or that
// F is not a DXF file when its first group cannot be read); empty when it ended cleanly after
// its EOF group. inEntities: the stop came inside the ENTITIES section.
std::string dxdamage(CText file, int32_t channel, bool inEntities, bool sawEofGroup);
// Why DXEXIS refused a file: the reason it cannot be opened, or that it is empty.
std::string dxrefusal(CText file);
// For a file that opens but holds fewer bytes than DXEXIS reads: the whole line to show (that
// the drawing is damaged, or that F is not a DXF file when its first line is no group code);
// empty for any other file.
std::string dxtooshort(CText file);

// Byte streams of the binary form, slots 0 to 9. Mode 1 read, 2 create for writing. The name is
// blank-padded with its length. Status 0 or -1.
void dxopnC(int32_t* slot, const char* name, int32_t namelen, int32_t mode, int32_t* status);
void dxclsC(int32_t slot);
// Mode 1 writes length bytes, mode 2 reads exactly length bytes; a short transfer gives -1.
void dxiofC(int32_t slot, int32_t mode, char* buffer, int32_t length, int32_t* status);

// The entity record: every field is reset at the start of each entity (reset names every
// member: a new member is added there too).
struct DxfEntity {
  Chars<255> group;   // value of the last group read: after DXFRD the next entity's name
  Chars<255> text;    // code 1
  Chars<255> name;    // code 2
  Chars<31> layer;    // code 8, upper case
  Chars<10> ltype;    // code 6, upper case
  Chars<10> style;    // code 7, upper case
  Chars<16> handle;   // code 5
  std::array<double, 4> x{}, y{};  // codes 10..13 and 20..23
  int32_t npts = 0;   // highest point index seen
  double thick = 0, v40 = 0, v41 = 0, v42 = 0, a50 = 0, a51 = 360.0, elev = 0;
  int32_t color = 0, flags = 0;
  void reset();
};
extern DxfEntity DXFENT;

// Where DXFRD takes its groups. The default reads the channel with DXREAD; the block replay of
// dxfimport installs its own source, which reads the block store while a block is replayed.
using DxGroupSource = void (*)(const int32_t& source, int32_t& code, Text value, double& real,
                               int32_t& ivalue, const int32_t& length, int32_t& status);
void dxSetGroupSource(DxGroupSource source);
// Collects one entity into DXFENT, stopping at the next code-0 group (its value stays in
// DXFENT.group). Status 0, or -1 when a read failed first.
void DXFRD(const int32_t& source, int32_t& status);
