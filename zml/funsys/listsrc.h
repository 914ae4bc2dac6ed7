// Form list sources: the option readers that split a scroll-list field's option string and hand
// it to the option parser of the matching GET function, and the dating routines that give the
// date of a source's current state, so that a shown list is rebuilt only when its source changed.
//
// A date is a positive number that changes whenever the stamp of the dated file or directory
// (KFLSDR) changes; 0 means no date is known. Every dating routine starts from date 0 and status
// -1 and leaves them so when the source cannot be dated; status 0 when the date was obtained, or
// the negative status of the step that failed.
//
// The date of a stamp is its 64-bit fold (fileDateHash of the modification time to the
// nanosecond, the size and the inode) taken modulo 2^31 - 1, plus 1: 1 to 2^31 - 1, so it fits
// the form record's 32-bit word. Two changes within one second still give two dates, since the
// nanoseconds are part of it; two different stamps share a date with a chance of 1 in 2^31.
// The dates are compared only for equality; a mean of dates (FUNDDB) is a date as well.
// While the interpreter's MENU trace switch is on, each routine that takes a date writes a
// trace line with its name, the status, the date and the file or directory it dated.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zml/funsys/getfns.h"

// ---- Option readers: status 0, or the tokeniser's or the parser's status ----
void FUNSUN(const std::string& options, UniqueRequest& r, int32_t& status);
void FUNSCV(const std::string& options, DataSetRequest& r, int32_t& status);
void FUNSTN(const std::string& options, DataSetRequest& r, int32_t& status);
void FUNSGR(const std::string& options, DataSetRequest& r, int32_t& status);
void FUNSSK(const std::string& options, DataSetRequest& r, int32_t& status);
void FUNSIM(const std::string& options, DataSetRequest& r, int32_t& status);
void FUNSFL(const std::string& options, FileRequest& r, int32_t& status);
void FUNSLB(const std::string& options, LibraryRequest& r, int32_t& status);
void FUNSDB(const std::string& options, DatabaseRequest& r, int32_t& status);
void FUNSLAYERS(const std::string& options, LayerRequest& r, int32_t& status);
void FUNSSY(const std::string& options, SymbolRequest& r, int32_t& status);
// The ITEM reader of form fields (13 words, the [LISTITEM] grammar).
void FLDITM(const std::string& options, ItemRequest& r, int32_t& status);
// The CHOICE reader: builds the choice list of the key pair from the option string's words
// (at most (length + 1) / 2), as [GETCHOICE] does; count and longest display out, the variable
// name of a -VAR list out. Status that of the choice-list build.
void fmChoiceList(const std::string& options, int32_t length, int32_t& count, int32_t& longest,
                  std::array<int32_t, 4>& placement, int32_t& flags, std::string& prompt, std::string& variable,
                  int32_t key1, int32_t key2, int32_t& status);
// The answer check of a TIN list: 0 and name replaced by the joined path when the TIN exists in
// the directory, its name in upper case where that form names the TIN (directories keep their
// case); else -1 and the name untouched.
void FUNVTN(std::string& name, const std::string& directory, int32_t& status);

// ---- Dating routines ----
void FUNDCH(const std::string& options, int32_t& date, int32_t& status);
void FUNDIT(const ItemRequest& r, int32_t& date, int32_t& status);
void FUNDUI(const UniqueRequest& r, int32_t& date, int32_t& status);
void FUNDCV(const DataSetRequest& r, int32_t& date, int32_t& status);
void FUNDFL(const FileRequest& r, int32_t& date, int32_t& status);
void FUNDLB(const LibraryRequest& r, int32_t& date, int32_t& status);
void FUNDDB(const DatabaseRequest& r, int32_t& date, int32_t& status);
// The date of a file or directory.
void FUNDCI(const std::string& name, int32_t& date, int32_t& status);
// The date of a TABLO directory's directory file (the user's, blank: the default user).
void FUNDIN(const std::string& directory, const std::string& user, int32_t& date, int32_t& status);
// The date of a directory when it exists, else not dated.
void FUNDFI(const std::string& directory, int32_t& date, int32_t& status);
// The date of a Vaultix library's table area: the mean of its workspaces' dates, each divided
// by 1000000 and summed, the sum divided by the count and multiplied by 1000000, rounded to the
// nearest integer (halves away from zero); 0 for no dates.
int32_t meanOfDates(const std::vector<int32_t>& dates);
