// ZML functions on plain text and ZML quoting. A quoted string is enclosed in single quotes
// with every inner quote doubled; an empty or blank result is the quoted blank "' '".
// Handlers write at most 1024 characters into the evaluator's 1025-byte result buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

constexpr int kFunResultSize = 1025;

// Puts ZML quoting on the first textLength characters of text. length in: the capacity k;
// out: the result's length. Status -2 when k is 2 or less (no result), -1 when the quoted
// text does not fit (only its first k - quotes - 2 characters are quoted), else 0.
void FUNQUO(CText text, const int32_t& textLength, Text out, int32_t& length, int32_t& status);
// Takes ZML quoting off. length in: the longest result accepted; out: the result's length.
// Status -1 when the result is longer (it is cut), else 0.
void FUNUNQ(CText text, const int32_t& textLength, Text out, int32_t& length, int32_t& status);
// The unquoting worker: the unquoted form of text.
void FUNUN2(CText text, const int32_t& textLength, Text out, int32_t& length);
// FUNUNQ for NUL-terminated texts: result into a buffer of capacity bytes; the status.
int32_t fununqC(const char* text, char* result, int32_t capacity);

// [TOKEN]: words, then one option (-COUNT -FIND -MOVE -INSERT -DELETE -REPLACE -SWITCH)
// with its arguments. Status -2 no option or too few option arguments, -7 a position that
// is not an integer, -1 result over 1024 characters.
int32_t funToken(int argc, const char* const* argv, char* result);
// [QUOTEEXISTS] on the whole argument text: ".TRUE." or ".FALSE."; status 0.
int32_t funQuoteExists(const char* text, char* result);
// [ACCESS]: a path and one of -READ/-R, -WRITE/-W, -EXECUTE/-E in either order; status -2
// when no argument is an access option or two arguments are paths.
int32_t funAccess(int argc, const char* const* argv, char* result);
// [LOCASE] and [UPCASE]: status -1 when the argument does not fit the result field.
void FUNLCS(CText arg, Text result, int32_t& length, int32_t& status);
void FUNUCS(CText arg, Text result, int32_t& length, int32_t& status);
// [TYPE]: "2" logical, "-1" integer, "-2" real, "1" character.
void FUNTYP(CText arg, Text result, int32_t& length, int32_t& status);

// Character positions under a multibyte code-page class (ceucchk 1 or more); positions count
// characters from 1, 0 when absent.
int32_t funLength(const char* text, int32_t cls);
int32_t funIndex(const char* text, const char* target, int32_t cls);
int32_t funSearch(const char* text, const char* set, int32_t cls);
// count characters from character start (0-based) into out (kFunResultSize bytes).
void funSubstr(char* out, const char* text, int32_t start, int32_t count, int32_t cls);
// Bridges for blank-padded fields: funLength of the significant text, the significant length,
// and funIndex.
int32_t funLengthField(CText text);
int32_t funTrimmedLength(CText text);
int32_t funIndexField(CText text, CText target);

// Numeric functions. The upper-case handlers write into the result field and its length;
// the lower camel case ones into a kFunResultSize buffer and return the status.
// [CALC]: the expression's value as a number text, or ".TRUE." / ".FALSE."; status 1 when the
// translator rejects it, it is a character expression, or the value cannot be written; -1
// when the text does not fit the result.
void FUNCLC(CText expression, Text result, int32_t& length, int32_t& status);
// [MOD]: the remainder, with the dividend's sign; status 1 or 2 that argument is not a whole
// number, 2 also for a divisor of 0.
void FUNMOD(CText a, CText b, Text result, int32_t& length, int32_t& status);
// [ROUND] (halves away from zero) and [TRUNCATE]: status 1 not a number, 2 outside the
// 32-bit range.
void FUNRND(CText a, Text result, int32_t& length, int32_t& status);
void FUNTCT(CText a, Text result, int32_t& length, int32_t& status);
// [ATAN2] (code 1), [MIN] (2), [MAX] (3): status 1 or 2 that argument is not a number.
void FUNMT2(int32_t code, CText a, CText b, Text result, int32_t& length, int32_t& status);
// [SIN] 1 [COS] 2 [TAN] 3 [ASIN] 4 [ACOS] 5 [ATAN] 6 [SQRT] 7 [ABS] 8 [EXP] 9 [LOG] 10
// [LOG10] 11: status 1 not a number or outside the domain, -6 range error, -1 too long.
int32_t funMath(int32_t code, const char* arg, char* result, int32_t capacity);
// [ANGRAD]: the angle in radians; status 1 not an angle.
void FUNANR(CText a, Text result, int32_t& length, int32_t& status);
// [INVDISTANCE] (code 1) and [INVANGLE] (2) of x1 y1 x2 y2; status n for invalid argument n.
void FUNXY2(int32_t code, CText x1, CText y1, CText x2, CText y2, Text result, int32_t& length,
            int32_t& status);
// [RANDOM] with 0 to 3 arguments (seed; low high; seed low high); status n for argument n.
int32_t funRandom(int argc, const char* const* argv, char* result, int32_t capacity);
// The seed store: RNDGET gives the stored seed, or one derived from the clock (derived 1)
// when none is stored; RNDSET stores one (0: none).
void RNDGET(int32_t& seed, int32_t& derived);
void RNDSET(int32_t seed);
// One generator step on the state: the next fraction in [0, 1).
double rndStep(uint32_t& state);
// Called when a seed is stored, so that the interpreter writes its environment back.
void funSetSeedHook(void (*hook)());

// ---- Handler bridge, list buffer and the option-driven functions ----

// The status of a function whose evaluation is not part of this system yet: reported as an
// unknown error of the function.
constexpr int32_t kFunNotBuilt = -99;

// The list buffer: entries of exactly 256 characters numbered from 1.
constexpr std::size_t kListEntryWidth = 256;
// Entry n into the first len characters of text (blank when n is outside 1 to the count).
void LSTGET(Text text, const int32_t& n, const int32_t& len);
// Stores the first len characters of text as entry n (n below 1 does nothing); entries added
// below n are blank.
void LSTPUT(CText text, const int32_t& n, const int32_t& len);
// Inserts text as entry n (1 to the count; other n do nothing); deletes entry n.
void LSTINS(CText text, const int32_t& n, const int32_t& len);
void LSTDEL(const int32_t& n);
// Empties the list (base call-back 61); the number of entries held.
void LSTCLR();
int32_t LSTCNT();
// LSTPUT of a NUL-terminated text; LSTGET into a buffer of len + 1 bytes, made a
// NUL-terminated text without trailing blanks (base call-back 60).
void lstputC(const char* text, int32_t n, int32_t len);
void lstgetC(char* text, int32_t n, int32_t len);
// Appends the logical drives to the list: none in this system (count unchanged).
void LSTDRV(int32_t& count);

// TempStringList: heap texts owned by one evaluation, newest first, freed together.
struct TempStringList {
  struct Node {
    char* text;
    Node* next;
  };
  Node* head = nullptr;
};
// A text of n + 1 bytes (empty); null when memory runs out.
char* strlistAlloc(TempStringList& list, std::size_t n);
// A copy of text; null when memory runs out.
char* strlistDup(TempStringList& list, const char* text);
void strlistFree(TempStringList& list);

// The function code of a name or an unambiguous abbreviation: 1 to 100, 0 not found, -1
// ambiguous. FUNNAM: the 12-character name of a code, blank outside 1 to 100.
void FUNNDX(CText name, int32_t& code);
void FUNNAM(const int32_t& code, Text name);
int32_t funndxC(const char* name);
// The name without trailing blanks into a buffer of 13 bytes (empty outside 1 to 100).
void funnamC(int32_t code, char* name);

// The pause of base call-back 62: shows the message (83 characters at most) when it is not
// blank, then waits the seconds; PopTimer's answer. pauseTick is its timer routine.
int32_t PAUSET(CText message, int32_t& seconds);
void pauseTick(int32_t);

// The option-driven functions ([TRIM], [DATE], [QUERY], [RESPONSE], [GETCHAR], [OPEN],
// [RADANG], [DELETE]; [LOCK] is status 98). args: count fields of `width` characters, each
// with its own length; with no argument one blank field and the count 0. length in: the
// result's capacity; out: its length. Status 0, 1 to 5 that argument invalid, -2 wrong count,
// -1 too long, 98 evaluation error, 99 reported already.
void EVLHLP(const int32_t& code, const char* args, const int32_t& width, const int32_t* lengths,
            const int32_t& count, Text result, int32_t& length, int32_t& status);
// EVLHLP for NUL-terminated arguments; the result as a NUL-terminated text in a buffer of
// kFunResultSize bytes, length in: its capacity, out: the result's length. The status.
int32_t evlhlpC(int32_t code, int argc, const char* const* argv, char* result, int32_t& length);

// Work routines. The length word holds the capacity on entry and the length on exit.
// [DATE] in format 1 to 20; status -1 when the text does not fit.
void FUNDAT(const int32_t& format, Text result, int32_t& length, int32_t& status);
// [TRIM]: side 1 both ends, 2 left, 3 right; status 2 bad side, 3 a trim character that is
// not one character, -1 too long.
void FUNTRM(CText text, const int32_t& textLength, const int32_t& side, CText character,
            const int32_t& charLength, Text result, int32_t& length, int32_t& status);
// [RADANG]: units 1 -DD 2 -DMS 3 -GRAD 4 -GCC; direction 0 none, 1 -BEARING, 2 -NBEARING,
// 3 -AZIMUTH, 4 -SAZIMUTH. Status 1 not a number, -1 too long.
void FUNRAN(CText angle, const int32_t& units, const int32_t& direction, Text result,
            int32_t& length, int32_t& status);
// [DELETE]: type 1 file, 2 directory, 3 workspace, 4 TABLO table; the deleting routine's status.
void FUNDEL(CText name, const int32_t& type, int32_t& status);
// [RESPONSE]: a line from the terminal (echo 0 hides it), the default for a blank answer.
void FUNRSP(CText prompt, CText deflt, const int32_t& echo, Text result, int32_t& length,
            int32_t& status);
// [GETCHAR]: one key, the default for Enter.
void FUNGCH(CText prompt, CText deflt, Text result, int32_t& length, int32_t& status);

// NUL-terminated bridges of the upper-case handlers: the result into a kFunResultSize buffer,
// length out, the handler's status returned.
int32_t funmodC(const char* a, const char* b, char* result, int32_t& length);
int32_t funclcC(const char* expression, char* result, int32_t& length);
int32_t funtctC(const char* a, char* result, int32_t& length);
int32_t funrndC(const char* a, char* result, int32_t& length);
int32_t funmt2C(int32_t code, const char* a, const char* b, char* result, int32_t& length);
int32_t funtypC(const char* a, char* result, int32_t& length);
int32_t funanrC(const char* a, char* result, int32_t& length);
int32_t funxy2C(int32_t code, const char* x1, const char* y1, const char* x2, const char* y2,
                char* result, int32_t& length);
int32_t funlcsC(const char* a, char* result, int32_t& length);
int32_t funucsC(const char* a, char* result, int32_t& length);
int32_t funquoC(const char* a, char* result, int32_t& length);

// The 1-based index of the word among the keywords (letter case ignored, an unambiguous
// abbreviation selects), 0 none, -1 ambiguous.
int32_t funKeyword(const std::string& word, std::initializer_list<const char*> keywords);

// ---- Data-set functions ----

// SortWorkArea: the entry count and widest entry of the list the builders and sorts share,
// the sort cursor, and the GET functions' pick word.
struct SortWorkArea {
  int32_t count = 0;
  int32_t width = 0;
  int32_t cursor = 0;
  int32_t pick = 0;
};
SortWorkArea& sortArea();
// [SORT]: values and -ASCEND, -DESCEND, -NUMERIC; the sorted values joined by one blank (cut
// to length in). Status 98 after a reported error in a numeric sort.
void FUNSOR(const std::vector<std::string>& args, Text result, int32_t& length, int32_t& status);
int32_t funsorC(int argc, const char* const* argv, char* result, int32_t& length);
// Sorts list entries 1..count of the sort area, dropping repeats; the count becomes the
// number kept.
void FUNSRT();

// [COPY] and [RENAME]: count 2 is a file, else the option names the kind (status 3 unknown);
// answers "0", "101" failed, "102" the target exists ([COPY]).
void FUNCOP(const int32_t& count, CText source, CText target, CText option, Text result,
            int32_t& length, int32_t& status);
void FUNREN(const int32_t& count, CText oldName, CText newName, CText option, Text result,
            int32_t& length, int32_t& status);
// [DIR]: the directory part, or the current directory.
void FUNDIR(CText path, Text result, int32_t& length, int32_t& status);
// [ENTRYNAME]: -EXT, -NOEXT, -EXTONLY of a file or TABLO name; status 2 or 3 a bad option.
void FUNENT(const int32_t& count, CText path, CText option1, CText option2, Text result,
            int32_t& length, int32_t& status);
// [JOINFILE]: -FILE, -EXT, -SUB; status 3 a bad option.
void FUNJOIN(const int32_t& count, CText first, CText second, CText option, Text result,
             int32_t& length, int32_t& status);
// [PATHNAME]: the full path of a file or TABLO table, lower-cased; status 2 a bad option.
void FUNPTH(const int32_t& count, CText name, CText option, Text result, int32_t& length,
            int32_t& status);
// [SCRATCHNAME]: a name that does not exist; status n an unknown word at n, -2 a missing
// value, 98 every candidate taken.
void FUNSCR(const int32_t& count, const std::vector<std::string>& args, Text result, int32_t& length,
            int32_t& status);
// [TASK]: runs the program on the argument text and answers its first output line; status 1
// the run failed, 2 no program file.
void FUNTSK(CText program, CText arguments, Text result, int32_t& length, int32_t& status);

// [EXISTS]: FUNDOT splits a dotted name at its first inner point; FUNEXA turns the arguments
// into a name, an option and a class pair (status 2 or 3 that argument, -2 the count); FUNEXI
// answers 1 when the data set exists. An invalid class pair is fatal.
void FUNDOT(const std::string& text, std::string& first, std::string& second);
void FUNEXA(const std::vector<std::string>& args, std::string& name, std::string& option, int32_t& cls,
            int32_t& code, int32_t& status);
int32_t FUNEXI(const std::string& name, const std::string& option, int32_t cls, int32_t code);

// List builders: the names found are stored from entry count + 1 on; count and width of the
// sort area are kept. Status 0; -12 cannot open, -13 read error, -14 no such directory.
void FUNLCV(const std::string& dir, const std::string& wild, const std::string& sub, int32_t cls, int32_t code,
            int32_t& status);
void FUNLFI(const std::string& wild, const std::string& dir, int32_t kind, bool noExtension, int32_t& status);
void FUNLIN(const std::string& tabloDir, const std::string& pattern, bool noExtension, int32_t& status);
void FUNLFL(const std::string& spec, int32_t cls, int32_t code, bool noExtension, int32_t& status);
// [FILELIST] and [LISTFILE] on the evaluator's arguments: the result text; status as the
// function's (n an argument, -2 the count, 1 a builder failure, -1 a list over 1024 characters).
int32_t funFileList(const std::vector<std::string>& args, std::string& result);
int32_t funListFile(const std::vector<std::string>& args, std::string& result);
// Map-library and archive list builders: libraries (class 10) or a library's tiles (11),
// a library's layers (21-24), an archive library's layers (25-28), archive objects (12-18).
void FUNLLB(const std::string& spec, int32_t cls, int32_t& status);
void FUNLLY(const std::string& library, const std::string& sub, int32_t cls, int32_t code, int32_t& status);
void FUNLAL(const std::string& spec, const std::string& sub, int32_t cls, int32_t code, int32_t& status);
void FUNLDB(const std::string& spec, const std::string& sub, int32_t cls, int32_t code, int32_t& status);
// The data set of a library layer (code 1) or whether a tile is in the library's index (2):
// 0; -1 no library; -2 no such layer or tile.
void FUNLNM(const std::string& library, const std::string& name, int32_t code, std::string& path, int32_t& status);
