// The parsed form of a cached ZML record: what the statement reader and the statement loop
// would find when they scan the record, worked out once. A form holds for one set of special
// characters; the set is checked once per record read and a form made for another set is made
// again before it is used.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

struct RecordForm {
  static constexpr int kRefs = 8;
  enum Flag : uint16_t {
    kPlain = 1,        // no quote, no "/*", no "$$$": the record is the statement as read
    kSuppressed = 2,   // the first token begins with the suppression text
    kContinued = 4,    // ends with the continuation text
    kSeparated = 8,    // holds the separation text
    kVariables = 16,   // holds the variable delimiter
    kSimpleRefs = 32,  // one-character delimiter, every reference well formed (at most kRefs)
    kFunctions = 64,   // holds the function open or close text
    kDirective = 128,  // the first token begins with '&'
  };
  uint32_t epoch = 0;  // the special-character set it was made for (0: not made)
  uint16_t flags = 0;
  uint8_t refs = 0;
  int16_t tokenFrom = 0;    // first token: 0-based start, length, and the scan position after it
  int16_t tokenLength = 0;
  int16_t tokenPos = 1;
  int16_t entry = -2;       // directive table entry of the first token; -2 until looked up
  struct Ref {
    int16_t from;  // the opening delimiter
    int16_t to;    // just past the closing delimiter
  };
  std::array<Ref, kRefs> ref{};
  bool has(Flag f) const { return (flags & f) != 0; }
};

// The current special-character set's number: the ten special texts are compared with those
// seen last and a change gives a new number (never 0).
uint32_t recformEpoch();
// The form of a record's text for the current set (number epoch).
void recformMake(RecordForm& form, std::string_view text, uint32_t epoch);
