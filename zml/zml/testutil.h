// Shared set-up of the interpreter's unit tests: fresh records, pool, stacks and variables.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// Resets the interpreter's records, messages and terminal script; starts the string pool,
// the value stacks and the variables with one open scope.
void zmlTestStart();
// Writes words to a stream file and opens it for reading again.
void zmlStreamRoundTrip(const std::string& path, void (*send)(), void (*receive)());
// The next command line the read-execute loop delivers; with expectNoRequest a request it
// comes back with fails the test.
std::string zmlDeliver(bool expectNoRequest = true);
// zmlDeliver up to the first "end" (not included) or `most` lines.
std::vector<std::string> zmlDeliverUntilEnd(int most, bool expectNoRequest = true);
// The lines the read-execute loop delivers, up to the first "end" (not included) or `most`
// lines.
std::vector<std::string> zmlLinesUntilEnd(int most);
// The value of a ZML variable, or "<undefined>".
std::string zmlVar(const char* name);
// A line with its [...] calls expanded as the interpreter expands them, and the status.
struct ZmlExpansion {
  int32_t status;
  std::string line;
};
ZmlExpansion zmlExpand(const std::string& text);
