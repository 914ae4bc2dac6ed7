// Messages fully on for the time of a talk with the user.
#pragma once
#include <cstdint>

#include "platform/gvbase/messages.h"

// Switches messages fully on while it lives and puts the &MESSAGES state back afterwards.
class MessagesOn {
 public:
  MessagesOn() : level_(VALMES()) {
    if (level_ != 0) MESON();
  }
  ~MessagesOn() {
    if (level_ != 0) MESOFF(level_);
  }
  MessagesOn(const MessagesOn&) = delete;
  MessagesOn& operator=(const MessagesOn&) = delete;

 private:
  int32_t level_;
};
