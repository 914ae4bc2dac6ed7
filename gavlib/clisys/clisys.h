// Usage texts: the usage table read from a usage file (usgsys), the output-line assembler
// (ostsys), the decoder that matches a command line against a command's usage lines (clisys),
// the typed accessors of the decoded values and the usage display. Only CLIMSG is reached
// from the commands (base call-back 79); the rest is library.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/gvbase/field.h"

// ---- Usage table --------------------------------------------------------------------------
struct UsageEntry {
  Chars<16> name;  // as written in the usage file
  int32_t code = 0;
};
// usgcmn: at most 300 entries, their usage texts in a record store.
struct UsageTable {
  static constexpr int kEntries = 300;
  std::array<UsageEntry, kEntries> entries;
  int32_t count = 0;
  int32_t found = 0;
  std::array<int32_t, 3> flags{};  // 1 unique leading parts, 2 unused, 3 "*" for points
  int32_t store = -1;
  void reset() { *this = UsageTable(); }
};
UsageTable& usgcmn();

// Reads a usage file, replacing the table: 0, or -1 when the file cannot be opened or the
// store made, or when it holds more than 300 entries (with a message). A bad command-code
// digit ends the command with "Cannot parse command name (USGRD)".
void USGRD(CText file, int32_t& status);
// Finds a command by name, by the upper-case letters of its name or (usage flag 1) a unique
// leading part: its upper-case full name, up to 10 usage texts into `texts` (each of
// textLength characters, one after the other), the command code and the count. Status 0, -1
// not found, -10 ambiguous (the possibilities listed).
void USGLOK(CText name, Text fullName, Text texts, int32_t textLength, int32_t& code,
            int32_t& count, int32_t& status);
// Lists the commands four to a line, all of them for length 0, else those that match the
// name; stop is the paged writer's stop word.
void USGLST(CText name, int32_t length, int32_t& stop);
void USGEND();
void USGFL1(int32_t value);
void USGFL2(int32_t value);
void USGFL3(int32_t value);
// 1 when usage flag code (1 to 3) is set, else 0; another code ends the command.
int32_t VALUSG(int32_t code);

// ---- Output line ----------------------------------------------------------------------------
// ostsys: one line of 128 characters and its length L. Appends are cut at the line's end.
void OSTCLR();
void OSTSTR(CText text);  // the text's significant part and one blank after L
void OSTBCK(int32_t n);   // L falls by n
void OSTREL(float value);
void OSTDBL(double value);
void OSTINT(int32_t value);
void OSTSKP(int32_t n);  // blanks after L; L grows by n
void OSTTRM(int32_t n);  // drops n leading blanks (only when they are blank); L falls by n
void OSTCOL(int32_t n);  // L = n (the line blanked after the old L when that was shorter)
void OSTLEN(int32_t& length);
void OSTLIN();  // writes the line as a message line
void OSTMES();  // leaves the line in front of the next message line

// ---- Decoder --------------------------------------------------------------------------------
// Argument type codes.
enum CliType : int32_t {
  kCliInteger = 1, kCliReal, kCliDouble, kCliString, kCliKeyword, kCliEol, kCliCoverage,
  kCliTin, kCliBox, kCliAngle, kCliXy, kCliValue, kCliQuery, kCliPolygon
};
struct CliArgument {
  Chars<128> label;
  int32_t type = 0;
  int32_t kind = 0;    // 1 required, 2 optional
  int32_t origin = 0;  // the usage line's argument this one copies (itself but in repeats)
};
struct CliKeyword {
  Chars<16> word;
  int32_t owner = 0;
  int32_t code = 0;
};
// clisys: the command line last read, the usage line decoded last, the value set.
struct CliCommon {
  static constexpr int kArgs = 50;
  static constexpr int kKeywords = 25;
  static constexpr int kRecordWords = 2002;
  Chars<1024> line;
  Chars<16> command;
  std::array<CliArgument, kArgs + 1> args;  // from 1
  int32_t argCount = 0;
  std::array<CliKeyword, kKeywords + 1> keys;  // from 1
  int32_t keyCount = 0;
  int32_t repeatFirst = 0, repeatLast = 0;
  int32_t values = -1;  // record store of the values, -1 none
  void reset() { *this = CliCommon(); }
};
CliCommon& clisys();

// Reads a usage file (blank: nothing); a failure retries with the name expanded by name code
// -2. Status of the last read.
void CLIOPN(CText file, int32_t& status);
// Reads a command line (option 0 a new line, 1 the rest of the current one) and decodes it
// against the command's usage lines. Status 0; -1 command not found; -10 ambiguous, or a blank
// rest with option 1; -20 no usage line fits (the usage shown); the read's own nonzero status
// when no line could be read.
void CLINEXT(int32_t option, Text command, int32_t& usageCode, int32_t& argCount,
             int32_t& commandCode, int32_t& status);
// Decodes one usage line into the tables (and the default records while a value set
// exists). Status 0 or -1 after its messages.
void CLIDEC(CText command, CText usage, int32_t& usageCode, int32_t& status);
// The base library's call-back 79: the command line last read by CLINEXT.
void CLIMSG(Text line);

// ---- Typed access ---------------------------------------------------------------------------
// Each stops the command for a bad argument number or a record of another type.
void CLIKND(const int32_t& n, int32_t& type);
void CLISTR(const int32_t& n, Text text);
void CLIINT(const int32_t& n, int32_t& value);
void CLIREL(const int32_t& n, float& value);
void CLIDBL(const int32_t& n, double& value);
void CLIBOX(const int32_t& n, std::span<double, 4> box);
void CLIPNT(const int32_t& n, double& x, double& y);
// The points (x, y pairs, as many as fit) and their count.
void CLIPLY(const int32_t& n, std::span<double> xy, int32_t& count);
// CLINEXT and every argument's value into the arrays of its type (n-th element; texts of
// textLength characters one after the other); arrays shorter than the count are filled as far
// as they reach.
void CLIGET(int32_t option, Text command, int32_t& argCount, std::span<int32_t> types, Text texts,
            int32_t textLength, std::span<int32_t> ints, std::span<float> reals,
            std::span<double> doubles, int32_t& commandCode, int32_t& usageCode, int32_t& status);
// Deletes the value set and the usage texts.
void CLIEND();

// ---- Usage display --------------------------------------------------------------------------
// Writes the usage line decoded last as "Usage:" lines of at most 80 characters.
void CLIPRT();
// Writes every usage line of the command, ordered by usage code.
void CLIUSG(CText command);
