// The run journal of a workspace. Before a run creates a coverage, a table or an output file it
// records it in a journal file of the workspace ("gavrun.PID.jnl", one per run, holding the run's
// process id), and the journal is removed when the run ends, after a success and in the failure
// path (FEATEND does it). What no handler can catch (a kill, a crash, power loss) leaves the
// journal behind: the next command that uses the workspace finds that its run is no longer alive,
// removes what that run created (and only that), says so in one line and goes on. A coverage
// still named in a journal, of a live or a dead run, is not complete.
//
// The feature library journals its own coverages and tables. Commands journal the files they
// export: call gvJournalFile with the temporary name before creating it (and with the final name
// too when no file of that name existed before the run), then write, rename and end as usual.
#pragma once
#include <string>

// Records an output file the run is about to create, in a journal of the directory that is to
// hold it (so a run that only reads its workspace writes no journal there). Call before creating
// the file. False, with a NONFTL message naming the journal and the system's reason, when the
// journal cannot be written: the caller must not create the file then, and fails the run.
bool gvJournalFile(const std::string& path);

// Records a directory the run is about to create (a new workspace), in the journal of the
// workspace that holds it; a dead run's directory is removed with all it holds. False, reported,
// when the journal cannot be written: the caller must not create the directory then.
bool gvJournalDirectory(const std::string& path);
// Makes a new directory of the run (a new workspace), recorded as gvJournalDirectory does, under
// the lock of the directory that holds it: of two runs making one name, one makes it and the
// other finds it taken. 0 made; EEXIST the name exists, or another live run is making it (its
// process id in holder, else 0 there); another errno: why it could not be made or recorded.
int gvJournalMakeDirectory(const std::string& path, long& holder);

// Removes every journal this run wrote (what it created stays). FEATEND calls it at the end of
// every run; a command does not need to. False, reported, when a journal is no longer where the
// run wrote it (its workspace was moved or removed): the run has then failed.
bool gvJournalEnd();
// The end of a failed run: removes what this run's journals name (its coverages, tables and
// files) and then the journals; a journal whose things could not all be removed stays, for the
// next command to finish. FEATEND calls it after a failure.
void gvJournalUndo();

// Removes what dead runs recorded in the journals of the workspace, and their journals, with one
// INFORM line per run. The feature library does this the first time a run touches a workspace;
// a command may call it earlier. Journals of live runs are left alone.
void gvJournalRecover(const std::string& workspace = ".");

// True when the coverage directory is named in a journal of another run in its workspace (live
// or dead): it is then being made, or was left half made, and is not complete.
bool gvJournalPending(const std::string& covdir);
// The process id of another live run whose journal names the coverage directory, or 0.
long gvJournalHolder(const std::string& covdir);
// The process id of another live run whose journal names the workspace directory as one it is
// making, or 0.
long gvJournalWorkspaceHolder(const std::string& wsdir);
// True when the table of the TABLO directory is named in a journal of another run (live or
// dead): it is being made, or was left half made, and is not complete.
bool gvJournalTablePending(const std::string& tablodir, const std::string& name);
// True when the TABLO directory is named in a journal of another run (live or dead), as one it
// made or has a table in: files there that no directory file lists may be that run's work.
bool gvJournalTabloPending(const std::string& tablodir);

// After a failed run has dropped what it made: puts each TABLO directory file it changed back to
// its bytes before the run, as far as that loses nothing of another run (FEATEND does it at the
// end of a failed run; AEXIT again when the run failed after FEATEND).
void gvJournalRestoreTablo();
// Forgets those bytes (a run that ended well).
void gvJournalForgetTablo();

// Whether touching a workspace recovers its dead runs (on by default; gvdump, which only reads,
// turns it off so that it reports a dead run's coverage as incomplete instead of removing it).
void gvJournalSetRecovery(bool on);
