// The GET functions: each lets the user pick one thing from a list built in the list buffer,
// shown with the pop-up list (SMGPOP), with "_none_" and "_other_" (a typed answer, checked by
// the function's validator) when asked for. Option parsers turn the evaluated arguments (as
// written, quotes kept) into a request; the interaction routines return the chosen text.
// Statuses are the function statuses: 0 done (also when nothing was chosen), n argument n
// invalid, -2 wrong count, -1 the result does not fit, 1 a name that cannot be used, 98 the
// list could not be built.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// The option flags: 1 "_none_", 2 "_other_", 4 sorted.
constexpr int32_t kGetNone = 1, kGetOther = 2, kGetSort = 4;
// The highest symbol number of a symbol range.
constexpr int32_t kMaxSymbol = 1035;

// What every parser gives: the four-word placement record for the pop-up (cleared), the flags
// and the prompt as written (the interaction unquotes it).
struct GetCommon {
  std::array<int32_t, 4> placement{};
  int32_t flags = 0;
  std::string prompt;
};

// ---- Data sets: [GETCOVER], [GETTIN], [GETGRID], [GETSTACK], [GETIMAGE] ----
struct DataSetRequest : GetCommon {
  std::string dir = "*", wild = "*", subclass;
  int32_t cls = 1, code = 1;
};
void FUNACV(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status);
void FUNATN(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status);
void FUNAGR(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status);
void FUNASK(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status);
void FUNAIM(const std::vector<std::string>& args, DataSetRequest& r, int32_t& status);
// The chooser: the chosen data set's path, name lower-cased. Status 0, 1 the directory is blank
// or missing, 98 listing failed, -1 too long for the capacity (result.size()).
void FUNCOV(const DataSetRequest& r, std::string& result, int32_t capacity, int32_t& status);
// A typed data-set name: 0 and the name made the data set's path when it exists, else -1.
void FUNVCV(std::string& typed, const DataSetRequest& r, int32_t& status);
// The typed-name prompt and invalid-name message of a class pair (fatal for an unknown pair).
void getDataSetTexts(int32_t cls, int32_t code, std::string& prompt, std::string& invalid);

// ---- Items: [GETITEM] ----
struct ItemRequest : GetCommon {
  std::string table, subclass;
  int32_t cls = 0, code = 0, kind = 1, type = 0;
};
// The [LISTITEM] grammar with the prompt where [LISTITEM] has its output file.
void FUNAIT(const std::vector<std::string>& args, ItemRequest& r, int32_t& status);
void FUNITM(const ItemRequest& r, std::string& result, int32_t capacity, int32_t& status);
// A typed item: 0 and upper-cased when the item qualifies; -1, or the opener's status.
void FUNVIT(std::string& typed, const ItemRequest& r, int32_t& status);

// ---- Symbols: [GETSYMBOL] ----
struct SymbolRequest : GetCommon {
  int32_t cls = 1;
  std::string range = "1-1035";
  int32_t number = 2;  // 1 -NUMBER, 2 -NONUMBER
};
void FUNASY(const std::vector<std::string>& args, SymbolRequest& r, int32_t& status);
// The elements of a range text as (first, last) pairs; false for an unreadable element, a
// negative number or one above kMaxSymbol.
bool getSymbolRange(const std::string& range, std::vector<std::pair<int32_t, int32_t>>& elements);
// Lists every number of the range into the list buffer: count and width out; status 0 or -1.
void FUNLSY(int32_t cls, const std::string& range, int32_t& count, int32_t& width, int32_t& status);
// A typed symbol number: 0 and left-justified in the widest bound's width when it is in range.
void FUNVSY(std::string& answer, int32_t cls, const std::string& range, int32_t& status);
void FUNSYM(const SymbolRequest& r, std::string& result, int32_t capacity, int32_t& status);

// ---- Unique values: [GETUNIQUE] ----
struct UniqueRequest : GetCommon {
  std::string dataset, subclass, item;
  int32_t cls = 0, code = 0;
};
// The [LISTUNIQUE] grammar with the prompt where [LISTUNIQUE] has its output file.
void FUNAUN(const std::vector<std::string>& args, UniqueRequest& r, int32_t& status);
void FUNUNI(const UniqueRequest& r, std::string& result, int32_t capacity, int32_t& status);
// A typed value: 0 when a record holds it (the answer in the stored form); -1 no record;
// 1 the table cannot be used; 3 no such item.
void FUNVUN(std::string& answer, const UniqueRequest& r, int32_t& status);

// ---- Files: [GETFILE] ----
struct FileRequest : GetCommon {
  std::string wild;
  int32_t cls = 60, code = 1;
  bool noExtension = false;
};
void FUNAFL(const std::vector<std::string>& args, FileRequest& r, int32_t& status);
void FUNFIL(const FileRequest& r, std::string& result, int32_t capacity, int32_t& status);
// A typed or picked name: 0 and the full name (lower case) when it exists, else -1.
void FUNVFL(std::string& answer, const FileRequest& r, int32_t& status);

// ---- Map libraries: [GETLIBRARY] ----
struct LibraryRequest : GetCommon {
  std::string library = "*", second;
  int32_t code = 10, subcode = 1;
};
void FUNALB(const std::vector<std::string>& args, LibraryRequest& r, int32_t& status);
void FUNLIB(const LibraryRequest& r, std::string& result, int32_t capacity, int32_t& status);
void FUNVLB(std::string& answer, const LibraryRequest& r, int32_t& status);

// ---- Archive databases: [GETDATABASE] ----
struct DatabaseRequest : GetCommon {
  std::string database = "*", second = "*";
  int32_t code = 12, subcode = 1;
};
void FUNADB(const std::vector<std::string>& args, DatabaseRequest& r, int32_t& status);
void FUNDBE(const DatabaseRequest& r, std::string& result, int32_t capacity, int32_t& status);
void FUNVDB(std::string& answer, const DatabaseRequest& r, int32_t& status);

// ---- Layers of the absent module: [GETDEFLAYERS], [GETDATALAYER], [GETLAYERCOLS] ----
struct LayerRequest : GetCommon {
  std::string classText, kindText;
};
void FUNALAYERS(const std::vector<std::string>& args, LayerRequest& r, int32_t& status);
void FUNLCL(const std::string& name, int32_t& count, int32_t& width);
void FUNLDL(const std::string& classText, const std::string& kindText, int32_t& count, int32_t& width);
void FUNLDT(const std::string& name, int32_t& count, int32_t& width);
void FUNVDL(const std::string& classText, const std::string& kindText, const std::string& answer, int32_t& status);
void FUNEDL();
void FUNVLC(const std::string& answer, int32_t& status);
void FUNPLC(const std::string& answer, std::string& result, std::array<double, 4>& values, int32_t& status);
void FUNPDT(const std::string& answer, std::string& result, std::array<double, 4>& values, int32_t& status);
void FUNLAYERCOLS(const std::string& name, std::string& result, int32_t capacity, int32_t& status);
void FUNLAYERS(const LayerRequest& r, std::string& result, int32_t capacity, int32_t& status);
void FUNDATALAYERS(const std::string& name, std::string& result, int32_t capacity, int32_t& status);

// ---- [GETCHOICE] ----
// The interaction over the choice list that GETCHOICE built for the key pair (-1, -1).
void FUNCHC(int32_t count, int32_t longest, const GetCommon& c, std::string& result, int32_t capacity,
            int32_t& status);

// The GET rows of the option-driven evaluation: parser, terminal check, messages on around the
// interaction, the work routine. Code as the function-name table gives it. True when the code is
// a GET function (status and result set).
bool getFunction(int32_t code, const std::vector<std::string>& args, std::string& result, int32_t capacity,
                 int32_t& status);
// getFunction over the argument block of the option-driven evaluation (count texts of `width`
// characters with their lengths); length in: the capacity, out: the result's length.
bool getEvaluate(int32_t code, const char* block, int32_t width, const int32_t* lengths, int32_t count, Text result,
                 int32_t& length, int32_t& status);
