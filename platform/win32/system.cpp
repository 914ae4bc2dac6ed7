// The process-wide state, error numbers and injected failures, the end of the input, and the
// small system services: boxes, error texts, cursors and icons, help, arithmetic helpers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <sstream>
#include <strings.h>

#include "platform/gvbase/messages.h"
#include "platform/gvres/resources.h"
#include "platform/win32/internal.h"

namespace win32 {

// Keeps one State object, built on the first call, through which the functions here share the last
// error, the pending failures, the resource names, the cursor and the recorded help calls. Many of
// the system calls first ask failed() under their own name, so winFailNext can make the next such
// call fail with a chosen error. Cursor and icon loads meet in resource(), which builds a name and
// has registerResource() turn it into a handle. MessageBox answers from the input and hands over
// to endInput() when an answer fits no button.
State& st() {
  static State s;
  return s;
}

void setError(DWORD e) { st().lastError = e; }

// Each injected failure works once: the entry is erased as it is reported, so the following call
// of that function runs normally.
bool failed(const char* function) {
  auto& f = st().failures;
  auto it = f.find(function);
  if (it == f.end()) return false;
  setError(it->second);
  f.erase(it);
  return true;
}

// A handle is the name's index plus 2, so names may only be appended: removing or reordering them
// would change what existing handles mean. The third name sits at index 2 and gets handle 4.
HICON registerResource(const std::string& n) {
  auto& r = st().resources;
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i] == n) return HICON(static_cast<int32_t>(i + 2));
  r.push_back(n);
  // Handle 1 stays free: it is the system's answer for a file without icons.
  return HICON(static_cast<int32_t>(r.size() + 1));
}

[[noreturn]] void endInput(const std::string& message) {
  static bool ending = false;
  // If taking the snapshots or dumps ends the input again, the inner call skips both and goes
  // straight to the hook instead of recursing.
  if (!ending) {
    ending = true;
    snapshotAll();
    dumpAll();
    // Cleared before the hook runs, because the hook leaves this function for good and a later end
    // must write its snapshots again.
    ending = false;
  }
  if (st().endHook) st().endHook(message);
  // The hook must not return; a command ends here with the message.
  MESCHR(Field::of(message), static_cast<int32_t>(message.size()));
  FATAL(Field::of("%1%"));
}

}  // namespace win32

using namespace win32;

void winSetEndHook(WinEndHook hook) { st().endHook = std::move(hook); }
// The error waits until the function is next called; a second request before then replaces it.
void winFailNext(const std::string& function, DWORD error) { st().failures[function] = error; }
DWORD winClock() {
  config();
  return static_cast<DWORD>(st().clock);
}
HCURSOR winCurrentCursor() { return st().cursor; }
const std::vector<std::string>& winHelpCalls() { return st().helpCalls; }
std::string winResourceName(HICON handle) {
  auto& r = st().resources;
  // Undoes the index plus 2 of registerResource. With three names, handles 2 to 4 are valid;
  // anything else gives an empty string.
  if (handle.id < 2 || static_cast<size_t>(handle.id - 1) > r.size()) return "";
  return r[static_cast<size_t>(handle.id - 2)];
}

DWORD GetLastError() { return st().lastError; }
void SetLastError(DWORD error) { st().lastError = error; }

HMODULE GetModuleHandle(const char* name) {
  if (failed("GetModuleHandle")) return nullptr;
  if (!name) return kProgramModule;
  if (strcasecmp(name, "gvres") == 0 || strcasecmp(name, "gvres.dll") == 0) return kResourceModule;
  setError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

int MulDiv(int number, int numerator, int denominator) {
  // -1 also reports a quotient outside the int range, so callers can't tell either case from a
  // true result of -1.
  if (denominator == 0) return -1;
  // The product of two 32-bit values always fits in 64 bits, so only the final quotient needs a
  // range check.
  int64_t p = static_cast<int64_t>(number) * numerator;
  int64_t d = denominator;
  // Rounds half away from zero, as the system does.
  bool negative = (p < 0) != (d < 0);
  // Half the divisor is added to the magnitude before dividing, and the sign is put back
  // afterwards: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
  int64_t q = ((p < 0 ? -p : p) + (d < 0 ? -d : d) / 2) / (d < 0 ? -d : d);
  if (negative) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local first, so dst may be the same rectangle as a or b.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Right and bottom are exclusive: rectangles that only touch, such as 0-10 and 10-20, count as
  // disjoint and clear dst.
  if (r.left >= r.right || r.top >= r.bottom) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (failed("GetCursorPos") || !point) return FALSE;
  *point = st().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  if (failed("SetCursorPos")) return FALSE;
  Config& c = config();
  // On a screen 640 wide, x = 700 becomes 639 and x = -5 becomes 0.
  st().cursorPos = POINT{std::clamp(x, 0, c.screenW - 1), std::clamp(y, 0, c.screenH - 1)};
  return TRUE;
}

namespace {
// A cursor or icon is a name in one table: the same name gives the same handle.
HICON resource(HINSTANCE instance, const char* name, const char* kind) {
  std::string n;
  if (!instance) {
    // A numeric name carries its number in the pointer itself. A text name becomes -1, which
    // matches no standard entry and so ends in the file-not-found error.
    int id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
    static const std::pair<int, const char*> kStandard[] = {
        {32512, "ARROW"}, {32513, "IBEAM"}, {32514, "WAIT"}, {32515, "CROSS"}, {32646, "SIZEALL"}};
    for (auto& [num, text] : kStandard)
      if (num == id) n = std::string(kind) + text;
    if (n.empty()) {
      setError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
  } else {
    // The prefix keeps equal numbers from the two modules apart in the shared table.
    n = instance == kResourceModule ? "gvres:" : instance == kProgramModule ? "program:" : "";
    if (n.empty()) {
      setError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    // The resource library holds only its own icons and cursors.
    int id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1;
    bool cursor = std::string(kind) == "IDC_";
    if (instance == kResourceModule && !(cursor ? gvresHasCursor(id) : gvresHasIcon(id))) {
      setError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    n += IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name))
                              : std::string(name ? name : "");
  }
  return registerResource(n);
}
}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, const char* name) {
  if (failed("LoadCursor")) return nullptr;
  return resource(instance, name, "IDC_");
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
  if (failed("LoadIcon")) return nullptr;
  return resource(instance, name, "IDI_");
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = st().cursor;
  st().cursor = cursor;
  return old;
}

BOOL MessageBeep(UINT) { return TRUE; }

BOOL WinHelp(HWND, const char* file, UINT command, UINT_PTR data) {
  if (failed("WinHelp")) return FALSE;
  st().helpCalls.push_back(std::string(file ? file : "") + " " + std::to_string(command) + " " +
                           std::to_string(data));
  return TRUE;
}

int MessageBox(HWND, const char* text, const char* caption, UINT type) {
  if (failed("MessageBox")) return 0;
  struct Button {
    int id;
    const char* word;
  };
  // Indexed by the low four bits of type, so the order must follow the MB_ constants, from MB_OK
  // at 0 to MB_RETRYCANCEL at 5.
  static const std::vector<Button> kSets[] = {
      {{IDOK, "ok"}},
      {{IDOK, "ok"}, {IDCANCEL, "cancel"}},
      {{IDABORT, "abort"}, {IDRETRY, "retry"}, {IDIGNORE, "ignore"}},
      {{IDYES, "yes"}, {IDNO, "no"}, {IDCANCEL, "cancel"}},
      {{IDYES, "yes"}, {IDNO, "no"}},
      {{IDRETRY, "retry"}, {IDCANCEL, "cancel"}},
  };
  UINT kind = type & 0xF;
  const auto& set = kSets[kind < std::size(kSets) ? kind : 0];
  // Bits 8 to 11 choose the default button: type 0x103 is yes/no/cancel with index 1, "no". An
  // index past the set falls back to the first button.
  size_t def = (type >> 8) & 0xF;
  if (def >= set.size()) def = 0;
  int answer = set[def].id;
  std::string word;
  int line = 0;
  // Without an answer in the input, the default button stands.
  if (takeAnswer(word, line)) {
    // Zero marks "no match yet", as no button has that id.
    answer = 0;
    for (const auto& b : set)
      if (strcasecmp(word.c_str(), b.word) == 0) answer = b.id;
    if (!answer)
      endInput("Window input line " + std::to_string(line) + " answers " + word +
               " to a box without that button");
  }
  const char* said = "";
  for (const auto& b : set)
    if (b.id == answer) said = b.word;
  std::fprintf(stderr, "[%s]\n%s\n[answer: %s]\n", caption ? caption : "Error", text ? text : "",
               said);
  std::fflush(stderr);
  return answer;
}

namespace {
const std::map<DWORD, const char*>& errorTexts() {
  static const std::map<DWORD, const char*> t = {
      {0, "The operation completed successfully."},
      {2, "The system cannot find the file specified."},
      {5, "Access is denied."},
      {6, "The handle is invalid."},
      {8, "Not enough storage is available to process this command."},
      {87, "The parameter is incorrect."},
      {122, "The data area passed to a system call is too small."},
      {126, "The specified module could not be found."},
      {1400, "Invalid window handle."},
      {1401, "Invalid menu handle."},
      {1402, "Invalid cursor handle."},
      {1407, "Cannot find window class."},
      {1410, "Class already exists."},
      {1411, "Class does not exist."},
      {1413, "Invalid index."},
      {1421, "Control ID not found."},
      {1814, "The specified resource name cannot be found in the image file."},
      {1816, "Not enough quota is available to process this command."},
  };
  return t;
}

// Breaks the text into lines of at most width characters at blanks, ended by CR LF.
std::string wrap(const std::string& text, size_t width) {
  std::string out, line, word;
  auto flush = [&] {
    if (!out.empty() || !line.empty()) out += line + "\r\n";
    line.clear();
  };
  std::istringstream words(text);
  while (words >> word) {
    // The extra 1 is the joining blank. At width 10, "Access is denied." breaks after "Access is",
    // since 9 + 1 + 7 exceeds 10. A word longer than the width gets its own line, uncut.
    if (!line.empty() && line.size() + 1 + word.size() > width) flush();
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) flush();
  return out;
}
}  // namespace

DWORD FormatMessage(DWORD flags, const void*, DWORD id, DWORD, char* buffer, DWORD size, void*) {
  if (failed("FormatMessage")) return 0;
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto it = errorTexts().find(id);
  if (it == errorTexts().end()) {
    setError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // Zero keeps the text on one line ended by CR LF, the full mask leaves out the line end, and any
  // other value is the width to wrap at.
  DWORD width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
  std::string text = width == 0                             ? std::string(it->second) + "\r\n"
                     : width == FORMAT_MESSAGE_MAX_WIDTH_MASK ? std::string(it->second)
                                                              : wrap(it->second, width);
  // In this mode buffer is really the address of a char pointer and size is only a minimum; the
  // caller releases the block with LocalFree.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    size_t n = std::max<size_t>(size, text.size() + 1);
    char* block = static_cast<char*>(LocalAlloc(LMEM_ZEROINIT, n));
    std::memcpy(block, text.c_str(), text.size() + 1);
    *reinterpret_cast<char**>(buffer) = block;
  } else {
    // The terminating zero must fit too: "Access is denied." with CR LF is 19 characters and needs
    // 20 bytes.
    if (text.size() + 1 > size) {
      setError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  }
  return static_cast<DWORD>(text.size());
}

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
  if (failed("LocalAlloc")) return nullptr;
  // A request for zero bytes takes one, because malloc(0) may return null, which here must mean
  // failure.
  void* p = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!p) setError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

// Blocks come from malloc or calloc, so free matches both and accepts null. The null result means
// success.
HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}
