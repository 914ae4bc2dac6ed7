// Vaultix archives: a directory with the archive log table "archive.log" and, in its "tablo"
// directory, the closed transactions and their data sources. Read through the feature library
// as tables of the user "gav".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VxResult {
  int32_t status = 0;
  std::string message;  // at most 256 characters; empty on success
};

struct VxArchiveLog {
  int32_t id = 0, dbId = 0, type = 0, purgeT = 0, startT = 0, endT = 0;
  std::string object, library;
};

// Record 1 of the archive log: 0; -40 "Unable to open %1%"; -17 "Unable to read %1%" (the
// log's path). Nothing is reported; the message is in the result.
VxResult vx_archive_read_log(const std::string& archive, VxArchiveLog& log);
// 1 when the archive is of the wanted type (-2: any archive), else 0; type out as found (-2
// when there is no archive log table).
int32_t vx_archive_is_type(const std::string& archive, int32_t wanted, int32_t& type);
// Deletes the archive directory with its contents: 0; -33 after NONFTL "Archive %1% not
// found."; -15 after NONFTL "Unable to delete archive %1%.".
int32_t vx_archive_delete(const std::string& archive);
// The ids of the closed transactions whose library matches, whose data sources match the name
// (and type; a name or library beginning "*" matches all) and whose completion time lies in
// from .. to (used when the ends differ; an end of 0 is open): 0; -40 a table cannot be opened.
VxResult vx_archive_transactions(const std::string& archive, int32_t sourceType,
                                 const std::string& sourceName, const std::string& secondName,
                                 const std::string& library, uint32_t from, uint32_t to,
                                 std::vector<int32_t>& ids);
