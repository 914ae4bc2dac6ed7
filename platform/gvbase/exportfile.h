// Exported files (design files, DLG, DIME and VDX file sets) are written under a temporary name
// beside their final name and renamed over it only when complete: a failed or interrupted run
// leaves an existing file as it was. Temporary files never committed are removed at process end.
#pragma once
#include <string>
#include <string_view>

// The temporary name under which `finalPath` is written ("<final>.~<pid>.<n>"), registered for
// removal by gvExportDropAll and at process end, and recorded in the run's journal (with the
// final name when no file has it yet). Empty when the journal cannot record it: the caller
// creates nothing then and fails (the journal has said why).
std::string gvExportTemp(const std::string& finalPath);
// True when path is a temporary name that gvExportTemp gave and that is not yet committed or
// dropped: it is created exclusively (UnitOpen::Fresh, O_EXCL | O_NOFOLLOW).
bool gvExportIsTemp(const std::string& path);
// The routine that records a file in the run's journal before the file is created; the feature
// library's is registered at a command's start. Without one nothing is recorded.
void gvExportJournal(bool (*record)(const std::string& path));
// Renames the temporary file over its final name: 0, or the errno of the failure, in which case
// the temporary file is removed and the final file stays as it was (ECANCELED after an input of
// the run was found damaged).
int gvExportCommit(const std::string& tempPath);
// Removes the temporary file and forgets it.
void gvExportDrop(const std::string& tempPath);
// Removes every temporary file not committed: the failure path of a command and process end.
// Safe to call from a signal handler.
void gvExportDropAll();
// The path a user's file name is created under by ACREAT (its own component lower-cased).
std::string gvExportPath(std::string_view name);
// Refuses an output path that lies inside a coverage directory or a TABLO directory, whose files
// only the feature library writes: 0, or -1 with the reason in `why`.
int gvExportGuard(const std::string& path, std::string& why);
