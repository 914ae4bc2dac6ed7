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
// now, that it is empty or could not be read.
std::string gvOpenFailure(std::string_view name);
// The size in bytes of the regular file a typed name opens (as typed, else lower-cased); -1
// when it names none.
long long gvFileSize(std::string_view name);
// For a message that names the file in %1%: when the typed name cannot be opened for reading,
// queues its reason as %2% (MESCHR) and returns the template with a line "/&%2%" added;
// otherwise the template as it is.
std::string gvOpenReasonLine(std::string_view templ, std::string_view name);
// Why a new file cannot be made at the path: it is a directory, a directory on the way is
// missing or a file, or the directory is not writable; "The file could not be created" when
// none of these holds now.
std::string gvCreateFailure(std::string_view path);
