// The failure path of a command: the routines that undo what a run made, run when it ends in
// error, and the signals that end a run that way. A signal is only noted when it arrives; the
// run ends at its next file transfer (or a check of its own), and after two seconds without one
// it is ended from the signal itself.
#pragma once

// Registers a routine that undoes what the run made (each routine once; most recent runs first).
void gvOnFailure(void (*undo)());
// Runs the registered routines and removes the export temporary files: the failure path.
void gvFailureRun();
// A file the run reads (a feature file, a table) was found damaged or could not be read: the
// run fails, and no export of it replaces a file (gvExportCommit refuses). Reported by the reader.
void gvNoteInputDamage();
bool gvInputDamaged();
// How often damage was noted in the run: compared around a read, it tells whether that read met
// damage, where gvInputDamaged stays true after the first.
long long gvInputDamageCount();
// Catches SIGINT, SIGTERM and SIGHUP, and ignores SIGXFSZ so that a file size limit is a failed
// write rather than the end of the process.
void gvSignalsCatch();
// Ends the command (FATAL, naming the signal) when a signal has arrived and the end has not begun.
void gvSignalCheck();
// The end of the command has begun: from here a signal no longer interrupts it.
void gvSignalsHold();
