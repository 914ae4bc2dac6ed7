// What the server asks of the database behind it: one connection per server process, and the
// requests of the statement areas. The server (server.cpp) reads the requests from the shared
// segment and hands them here; a backend writes its answers into the areas as the protocol lays
// them out (docs/dbserver.md). SQLite is the backend of this build (sqlite.h, statements.h);
// another (PostgreSQL through libpq) implements the same class and is named by the connection
// text's "backend=" line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct ConnectRequest {
  std::string database;
  std::string server;
  std::string connection;  // "name=value" lines
};

struct Answer {
  int32_t status = 0;
  std::string message;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Request 0: opens the database of the request.
  virtual Answer connect(const ConnectRequest& req) = 0;
  // Request 1: ends the open transaction by the disconnect action and closes the database.
  virtual Answer disconnect() = 0;
  // The starter is gone: the open transaction is rolled back and the database closed.
  virtual void abandon() = 0;
  // Requests 2-8 on statement area `area` of the segment.
  virtual Answer execute(unsigned char* seg, int area) = 0;
  virtual Answer fetch(unsigned char* seg, int area) = 0;
  virtual Answer insert(unsigned char* seg, int area) = 0;
  virtual Answer update(unsigned char* seg, int area) = 0;
  virtual Answer remove(unsigned char* seg, int area) = 0;
  virtual Answer blob(unsigned char* seg, int area) = 0;
  virtual Answer end(int area) = 0;
};

// The backend that a connection text names ("backend=", SQLite when absent), or nullptr.
std::unique_ptr<Backend> makeBackend(const std::string& connection);
