// The database server program: one process per connected database, started by the link as
// "<path> <channel> <key>". It waits on its channel's semaphore, serves the request written in
// the shared segment, writes its answer and releases the reply semaphore.
#pragma once

// Runs the server; the program's exit code: 0 after a disconnect, 2 for a bad command line or
// a segment it cannot open, 3 when the process that started it is gone.
int dbserverMain(int argc, char** argv);
