// A serial tablet for the digitizer tests on the master side of a pseudo-terminal pair; the
// digitizer opens the slave side by its path.
#pragma once
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The tablet's side of the pair: answers "ID?" with its identification and each point request
// "P" with the next scripted record; keeps every line it was sent.
class Tablet {
 public:
  explicit Tablet(std::vector<std::string> records = {}) : records_(records.begin(), records.end()) {
    char name[128];
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    path_ = name;
    thread_ = std::thread([this] { serve(); });
  }
  ~Tablet() {
    stop_ = true;
    thread_.join();
    ::close(master_);
    ::close(slave_);
  }
  void queue(std::vector<std::string> records) {
    std::lock_guard<std::mutex> l(m_);
    for (auto& r : records) records_.push_back(r);
  }
  std::vector<std::string> received() {
    std::lock_guard<std::mutex> l(m_);
    return received_;
  }
  termios settings() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  const std::string& path() const { return path_; }

 private:
  void serve() {
    std::string line;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char c;
      if (::read(master_, &c, 1) != 1) continue;
      if (c != '\n') {
        line += c;
        continue;
      }
      std::string reply;
      {
        std::lock_guard<std::mutex> l(m_);
        received_.push_back(line);
        if (line == "ID?") reply = "noise\r\nTAB01\r\n";
        if (line == "P" && !records_.empty()) {
          reply = records_.front() + "\r\n";
          records_.pop_front();
        }
      }
      if (!reply.empty()) (void)!::write(master_, reply.data(), reply.size());
      line.clear();
    }
  }
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::deque<std::string> records_;
  std::vector<std::string> received_;
};
