// The server's backend on SQLite: one database file per connection, in WAL mode. With
// autocommit off a transaction opens at the first statement that writes and lasts until
// "commit work" or "rollback work" (the disconnect ends it by the disconnect action); a read
// outside it lasts as long as its statement or cursor.
#pragma once
#include <cstdint>
#include <string>

#include "platform/dbserver/backend.h"

struct sqlite3;

class SqliteBackend {
 public:
  ~SqliteBackend() { close(false); }
  // Opens the file of the connection text's "file=" line, else "<database>.sqlite" in the
  // current directory; "mode=ro" opens it read-only.
  Answer open(const ConnectRequest& req);
  // Ends the transaction by the disconnect action (when `endTransaction`) and closes the
  // file; without it an open transaction is rolled back.
  Answer close(bool endTransaction);
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() { return db_; }
  // Disconnect action: true commit (the default), false rollback.
  bool commitOnDisconnect = true;
  // Autocommit off (the default): the writes of a run stay in one transaction.
  bool autocommit = false;
  // Caps of the rows of a fetch block and of an insert batch (connection text "fetchrows=",
  // "insertrows="; 0 none).
  int fetchRows = 0, insertRows = 0;

 private:
  // A writer waits for the commit of another connection that writes, as the file store's
  // lock waits: up to an hour, saying once which run it waits for.
  static int waitForWriter(void* self, int count);
  sqlite3* db_ = nullptr;
  std::string file_;
  int starter_ = 0;
  double waitedFrom_ = 0;
  bool told_ = false;
};

// The value of a "name=value" line of a connection text, or empty.
std::string connectionValue(const std::string& text, const std::string& name);
// A row cap of a connection text's line ("fetchrows=", "insertrows="): a positive number, else 0.
int connectionCap(const std::string& text, const char* name);
