// Why a file cannot be opened, in the system's own words ("No such file or directory",
// "Permission denied", "Is a directory", ...), for the line that follows a "cannot open"
// message so that a user knows what to fix.
#pragma once
#include <string>
#include <string_view>

// The reason reading the file at the path fails; empty when it can be opened for reading.
std::string gvOpenReason(std::string_view path);
// The same for a name the user typed: the name as typed and its lower-cased form (the name's
// own component) are both tried, as the file openers do; the reason given is the typed name's.
std::string gvOpenReasonTyped(std::string_view name);
// The line to show after a failed open of a typed name: its reason, or, when the file opens
// now, that it could not be read.
std::string gvOpenFailure(std::string_view name);
