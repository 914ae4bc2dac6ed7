// Log records: "(I8,I4,I4,I6,I6,A)" with the date (yyyymmdd), the hour, three zeros and the
// operation's name.
#include "platform/gvbase/oplog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "platform/gvbase/files.h"
#include "platform/gvbase/format.h"

namespace {
std::time_t& started() {
  static std::time_t t = 0;
  return t;
}
}  // namespace

void STALOG(CText) { started() = std::time(nullptr); }

void ENDLOG(CText dataset, CText operation) {
  std::string d = Field::str(dataset);
  if (d.empty() || d == "#") return;
  struct stat st {};
  if (::stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    d = gvLowerName(d);
    if (::stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  int32_t date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  std::string line;
  gvFormatString(line, "(I8,I4,I4,I6,I6,A)", {date, tm.tm_hour, 0, 0, 0, Field::str(operation)});
  // Appended to as it is, never through a link planted under its name.
  int fd = ::open((d + "/log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return;
  line += '\n';
  [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}
