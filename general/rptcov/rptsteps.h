#pragma once
// The report-writing steps that the describe commands' reports share.

#include <string>

namespace rptcov {
// One report line: the template filled with the queued values in a 79-character field.
// False when the report could not be written.
bool line(const char* templ);
// One report line holding the text centred in the 79-character field.
bool centred(const std::string& text);
// Ends the command: a describe routine was called with a CODE it does not have.
[[noreturn]] void badCode(const char* routine);
}  // namespace rptcov
