// ZML item functions: [ITEMINFO] and [LISTITEM] describe and list the items of a table named by a
// data set and an item-class keyword; [LISTUNIQUE] lists the distinct values of one item. The
// lists they build stay in the shared list buffer (LSTGET) for the GET functions and forms.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// A subclass name is allowed only for class 2 with sub 6, 7, 8 or 11 and class 3 with sub 6
// (classes 21 to 24 and 25 to 28 count as 1 to 4): status 0 or -1.
void FUNSBC(const int32_t& cls, const int32_t& sub, CText subclass, int32_t& status);

// The item-class keyword of the item functions (-POINT .. -STACK, with an optional ".subclass"):
// true with its class, sub and subclass name, false for an unknown keyword or a bad subclass.
bool funItemClass(const std::string& keyword, int32_t& cls, int32_t& sub, std::string& subclass);

// Opens the table of a data set and class read-only: h out, status 0 or negative.
void FUNOIT(const std::string& dataset, const std::string& subclass, int32_t cls, int32_t sub, int32_t& h,
            int32_t& status);

// Removes -NONE, -OTHER, -SORT and -NOSORT from the arguments: the positions (from 0) of the others
// in positions; flags gets 1 for -NONE, 2 for -OTHER and 4 when sorting is on (a caller passing 4
// makes sorting the default). Status 0.
void FUNPOS(const std::vector<std::string>& args, std::vector<std::size_t>& positions, int32_t& flags,
            int32_t& status);

// Lists item names into the list buffer: kind 1 ordinary, 2 redefined, 3 all; type 0 every type,
// 1..6 that type, 7 any type above 2. count, ordinary count and widest name out; status 0, -11
// blank data set, -12 table not opened, -13 item definitions unreadable.
void FUNLIT(const std::string& dataset, const std::string& subclass, int32_t cls, int32_t sub, int32_t kind,
            int32_t type, int32_t& count, int32_t& ordinary, int32_t& width, int32_t& status);

// Lists the distinct values of an item, sorted, into the list buffer: count and output width out;
// status 0, 1 data set blank or table not opened, 3 item blank or absent, 98 the records or the
// values could not be read or formatted (reported).
void FUNLUI(const std::string& dataset, const std::string& subclass, int32_t cls, int32_t sub,
            const std::string& item, int32_t& count, int32_t& width, int32_t& status);

// The three functions over their evaluated arguments: the result text and the FunctionStatus.
void FUNITI(std::vector<std::string> args, std::string& result, int32_t& status);
void FUNITL(std::vector<std::string> args, std::string& result, int32_t& status);
void FUNLUN(std::vector<std::string> args, std::string& result, int32_t& status);
