// Trace lines are issued as warnings between MESSEV and MESSET, so tracing never changes the
// severity that &SEVERITY acts on. Levels 1 to 3 record the last condition.
#include "zml/zml/zmlmsg.h"

#include <algorithm>
#include <string>

#include "platform/gvbase/messages.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/records.h"

namespace {
// Turns a level and a template into a report. Trace levels become one indented line, while other
// levels have their template filled first and then go out through a severity routine, with the
// condition recorded in zmllast from warning upwards. The trace indent lives in zmltrc and lasts
// between calls, so enter and leave lines must be paired to bring it back.
int32_t clampIndent(int32_t i) { return (i < 4 || i > 60) ? 4 : i; }

void traceLine(int32_t level, std::string_view text) {
  auto& t = zmltrc();
  // With the indent at 4 or more, indent - 3 stays positive before the cast to an unsigned size.
  t.indent = clampIndent(t.indent);
  std::string line = "***";
  if (level == kZmlEnter) {
    t.indent = clampIndent(t.indent + 3);
    // From 4 the indent grows to 7, but the arrow starts after 4 blanks, so its text lines up with
    // body lines at 7.
    line.append(static_cast<std::size_t>(t.indent - 3), ' ');
    line += "-> ";
  } else if (level == kZmlLeave) {
    line.append(static_cast<std::size_t>(t.indent - 3), ' ');
    line += "<- ";
    t.indent = clampIndent(t.indent - 3);
  } else {
    line.append(static_cast<std::size_t>(t.indent), ' ');
  }
  line += text;
  if (line.size() > 512) line.resize(512);
  int32_t severity = 0;
  MESSEV(severity);
  WARN(Field::of(line));
  MESSET(severity);
}

void recordCondition(int32_t level) {
  auto& l = zmllast();
  const auto& s = srcrec();
  l.line = s.i.fillin;
  l.file = s.t.filnam;
  l.thread.set(currentThreadName());
  l.severity = level;
}
}  // namespace

void ZMLMSG(const int32_t& level, CText text) {
  if (level == kZmlTrace || level == kZmlEnter || level == kZmlLeave) {
    traceLine(level, Field::view(text));
    return;
  }
  Chars<512> filled;
  // The caller's placeholders are used up here; the filled text is then queued as the single %1%
  // of the prefixed templates.
  MESSUB(text, filled);
  MESCHR(filled);
  switch (level) {
    case kZmlMessage:
      INFORM(Field::of("ZML MESSAGE - %1%"));
      break;
    case kZmlWarning:
      WARN(Field::of("ZML WARNING - %1%"));
      break;
    case kZmlError:
      if (srcrec().i.filtyp == 2) {
        // Queue order matters: the line number becomes %2% and the file name %3%.
        MESINT(srcrec().i.fillin);
        MESCHR(srcrec().t.filnam);
        NONFTL(Field::of("ZML ERROR   - %1%/&              line %2% of file %3%"));
      } else {
        NONFTL(Field::of("ZML ERROR - %1%"));
      }
      break;
    default:
      NONFTL(Field::of("ZML FATAL ERROR - %1%"));
      break;
  }
  // This comes before the fatal branch, so the condition is already stored when FATAL ends the
  // command.
  if (level >= kZmlWarning) recordCondition(std::min<int32_t>(level, kZmlFatal));
  if (level >= kZmlFatal) {
    zmlFatalEnd();
    FATAL(Field::of("ZML fatal error causing program termination"));
  }
}

void zmlmsgC(int32_t level, const char* text) { ZMLMSG(level, Field::of(text ? text : "")); }

void zmlTrace(int32_t module, int32_t level, const char* text) {
  if (module >= 1 && module <= 9 && zmltrc().on[static_cast<std::size_t>(module)])
    zmlmsgC(level, text);
  else
    MESCLR();
}
