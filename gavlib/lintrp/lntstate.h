// The line interpreter's static blocks, shared by the files of this module only: the line
// state (lntcmn), the vocabularies, the command-file channel (filtrp) and DINTRP's line.
// Positions are 1-based as the rest-of-line rules count them; 1025 marks a line used up.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gavlib/lintrp/lintrp.h"

namespace lintrp_detail {

constexpr int32_t kLineMax = 1024;
constexpr int32_t kUsedUp = kLineMax + 1;

struct Keyword {
  std::array<char, 16> word;
  int32_t length;  // characters before the blank padding
  int32_t code;
};
struct Vocabulary {
  std::vector<Keyword> first, second;
};

struct LntState {
  std::array<char, kLineMax> line;
  int32_t length = 0;
  int32_t pos = 0;         // scan position; 0: no line is current
  int32_t tokenStart = 0;  // start of the last token
  bool eol = false;
  bool given = false;      // a line handed in by lntSetLine, taken by the next token read
  int32_t active = 1;
  int32_t saved = 0;
  Vocabulary voc[2];
  LineReader reader = nullptr;
  // Command-file channel.
  bool cmdOpen = false;
  int32_t cmdUnit = 0;
  std::array<char, 128> cmdName;
  bool cmdEndGiven = false;
  // DINTRP's line.
  std::array<char, kLineMax> dline;
  int32_t dlength = 0;
  int32_t dpos = 0;

  LntState() {
    line.fill(' ');
    cmdName.fill(' ');
    dline.fill(' ');
  }
};
LntState& lnt();

// Reads a new line into the line state with continuation lines joined. fromChannel: the
// command file when open, else the line source for the active vocabulary; otherwise RDLINE
// (or the replacing reader) only. False on a read failure (no line current, end-of-line set).
bool readLine(bool fromChannel);

// Position of the last non-blank character of the first n characters (0 when none).
int32_t lastNonBlank(const char* s, int32_t n);

// Classifies a collected word or number token (characters as taken into the field) into kind
// and values, as LINTRP and DINTRP do; `dintrp` selects the twin's integer rule.
void classifyWord(Text text, int32_t taken, int32_t full, bool dintrp, int32_t& kind,
                  int32_t& ivalue, double& dvalue);

}  // namespace lintrp_detail
