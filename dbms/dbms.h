// The external-database link as the feature library reaches it: the numbered call-backs that
// every command registers. The transport (servers, segment, calls) is in csa.h; the statement
// and table entries below id 8 answer "not connected" until their layers are built.
#pragma once
#include <cstdint>
#include <vector>

#include "dbms/csa.h"
#include "platform/gvbase/field.h"

// Feature call-back 1: splits "table@owner@database" into its parts (blank when absent);
// status 0, -1 for more than three parts or a part longer than its field.
void DBINAM(CText name, Text table, Text owner, Text database, int32_t& status);

// The entries 8..62 in the order in which DBMSREG registers them: feature id and entry.
#define GAV_DBMS_LINK(X) \
  X(8, DBICON) \
  X(11, DBIRBA) \
  X(12, DBIRBK) \
  X(13, DBICMT) \
  X(14, DBICTA) \
  X(15, DBICTL) \
  X(16, DBIQOP) \
  X(17, DBIQCD) \
  X(18, DBIQBL) \
  X(19, DBIQNX) \
  X(20, DBIQVL) \
  X(21, DBIQCL) \
  X(22, DBITBG) \
  X(23, DBITCO) \
  X(24, DBITEN) \
  X(25, DBITCR) \
  X(26, DBITDR) \
  X(27, DBITIP) \
  X(28, DBITIV) \
  X(29, DBITIX) \
  X(30, DBITLE) \
  X(31, DBIACC) \
  X(32, DBMSEXECUTE) \
  X(33, DBIXNX) \
  X(34, DBIXFM) \
  X(35, DBIXCL) \
  X(36, DBILOP) \
  X(37, DBILFM) \
  X(38, DBILCL) \
  X(39, DBIDCO) \
  X(40, DBIDOP) \
  X(41, DBIDCN) \
  X(42, DBIDCL) \
  X(43, DBIDBI) \
  X(44, DBILTB) \
  X(45, DBIDRP) \
  X(46, DBICOP) \
  X(47, DBICCL) \
  X(48, DBICQO) \
  X(49, DBICCH) \
  X(50, DBICSR) \
  X(51, DBICRG) \
  X(52, DBICFT) \
  X(53, DBICNX) \
  X(54, DBICWR) \
  X(55, DBICDL) \
  X(56, DBICAD) \
  X(57, DBICGV) \
  X(58, DBICPV) \
  X(59, DBICEN) \
  X(62, DBIVOP) \
  X(61, DBIVGT) \
  X(60, DBIVCL) \
  X(10, DBICMA) \
  X(9, DBIDIS)

#define GAV_DBMS_DECLARE(id, name) void name(int32_t& status, Text message);
GAV_DBMS_LINK(GAV_DBMS_DECLARE)
#undef GAV_DBMS_DECLARE

struct DbmsLink {
  int32_t id;
  void (*fn)(int32_t& status, Text message);
  const char* name;
};
// The entries 8..62 with their ids, in registration order.
const std::vector<DbmsLink>& dbmsLinkRoutines();
// Registers the link with the feature library: call-backs 5, 6, 7, then the entries 8..62.
void DBMSREG();
