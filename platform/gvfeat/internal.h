// Inside the feature library: what its files share besides the handle table. Coverage paths,
// the workspace and table prefix of a coverage, and the TABLO directory upkeep.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gvfeat {

bool oldNames(const std::string& covdir);
bool names83();  // the 8.3 switch: NEW names for what is created
std::string ticPath(const std::string& covdir, int32_t precision);
std::string workspaceOf(const std::string& covdir);
std::string prefixOf(const std::string& covdir);
// The current coverage of the simple writers (simple.cpp): closeCurrent writes and closes its
// files, closeCurrentIf only when it is that coverage, dropCurrent forgets it without closing.
void closeCurrent();
void closeCurrentIf(const std::string& covdir);
void dropCurrent();
void resetCoverageSettings();  // the 8.3 switch and the precision of new coverages, to defaults
// The subclasses of a coverage that have a file of the extension ("txt", "pal", "rxp"), upper
// case and sorted; the blank subclass is "" (the plain "pal" file is the polygons, not a region).
std::vector<std::string> listSubclasses(const std::string& covdir, const std::string& ext);

// The tables of a coverage are exactly "<prefix>.<suffix>" with a suffix of the system's list
// (tablo.cpp): true when the name is one of the prefix's tables.
bool isTableSuffix(std::string_view suffix);
// A character of a name that a table name could not hold (printable ASCII: the TABLO directory
// reads any other byte as damage; a blank, which a coverage's table names may not hold, only
// when `blanks` is false), described; empty: none.
std::string badNameCharacter(const std::string& name, bool blanks = false);
bool isTableOf(const std::string& name, const std::string& prefix);
std::size_t longestTableSuffix();  // of the fixed suffixes (".ACODE": 5)

// TABLO directory upkeep (tablo.cpp).
bool tabloIsDirectory(const std::string& dir);
bool tabloEnsure(const std::string& dir);
// A table of user GAV defined anew: its items and rows are given through the handle, and
// tabloFinish writes it whole, erasing a table of the name first (one write of its data and of
// the directory); false, reported, when it cannot be written. Until then the directory is as
// it was.
void tabloRedefine(const std::string& name, const std::string& dir, int32_t& h, int32_t& status);
bool tabloFinish(int32_t h);
// Drops every table of the prefix (their names added to dropped, when given): false when the
// directory could not be read or written (reported).
bool tabloDropPrefix(const std::string& dir, const std::string& prefix, std::vector<std::string>* dropped = nullptr);
// Copies (or, with move, renames) every table of a prefix to the new prefix.
bool tabloCopyPrefix(const std::string& fromDir, const std::string& fromPrefix,
                     const std::string& toDir, const std::string& toPrefix, bool move);
void tabloCloseAll();
// Rebuilds the coverage's ".TIC" and ".BND" tables from its tic file and boundary (create: also
// when they do not exist yet): false when they cannot be written. A write of the tics alone
// rebuilds only ".TIC", one of the boundary alone only ".BND".
enum class TicBnd { Both, Tics, Boundary };
bool refreshTicBnd(const std::string& covdir, bool create, TicBnd which = TicBnd::Both);
void tabloReset();
// Erases a table when its live entry still has that name and data file number (journal
// recovery): 1 erased, 0 nothing of it there, -1 it could not be (reported).
int dropTableEntry(const std::string& dir, const std::string& name, int32_t number);
// gvTableList of the names keep accepts (all when keep is empty).
std::vector<std::string> tableNamesWhere(const std::string& dir, bool* ok,
                                         const std::function<bool(const std::string&)>& keep);

// The run journal (journal.cpp): records what is about to be created, false (reported) when the
// journal cannot be written; madeDir false for a coverage made in a directory that existed.
bool journalCoverage(const std::string& covdir, bool madeDir);
bool journalTable(const std::string& tablodir, const std::string& name, int32_t number);
// A TABLO directory file the run is about to make (madeDir: and the directory that holds it).
bool journalNewTablo(const std::string& tablodir, bool madeDir);
// Recovers the dead runs of a workspace the first time this run touches it.
void journalTouch(const std::string& workspace);
// Records the bytes of a TABLO directory file before this run's first change to it (false,
// reported, when the journal cannot be written: the change is then not made).
bool journalTabloBefore(const std::string& file);
// Puts back a TABLO directory file as it was before a failed run changed it, as far as that is
// safe: a record free now and free before takes its old bytes, free records at the end beyond
// the old length go; a live record, or one another run freed, stays as it is.
// False when it could not be written (reported).
bool restoreTabloDir(const std::string& file, const std::string& original);
// Before a dead run's journal is undone: a TABLO directory file whose write in place the end of
// the run cut short reads whole again (a record cut short at its end goes, a record torn into
// something no table could be is freed).
bool repairTabloDir(const std::string& file);
// After a failed run that made the directory file of the TABLO directory dir (madeDir: and dir):
// the file goes when no record of it is live, and dir, when the run made it, once it is empty.
// False when the file could not be read or removed (reported).
bool dropNewTabloDir(const std::string& dir, bool madeDir);
void journalReset();
// True when what the run's journals hold would undo the file at path should the run die now: a
// file in a coverage directory the run journaled, or in a TABLO directory where it journaled a
// table and the file did not exist before the run (or is the directory file, whose old bytes
// the journal holds). Such a file needs no sync of its own before it is renamed into place.
bool journalCovers(const std::string& path);
// True when path lies in a directory the run made and its journal removes whole should the run
// die now (a new workspace): nothing written there has to survive a kill or a power loss.
bool journalRemovesWhole(const std::string& path);
// True while the run undoes what a failed run (its own or a dead one) made, or puts a TABLO
// directory back: what it writes then may not be stopped by a temporary name someone took.
bool journalPuttingBack();
// True when the table is named in a journal, of this run or another (live or dead): it is being
// made, and a data file it does not have yet is not damage.
bool journalHoldsTable(const std::string& tablodir, const std::string& name, int32_t number);

}  // namespace gvfeat
