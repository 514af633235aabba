// Test support: serial ports made of pseudo-terminal pairs. The library
// opens the slave side by path or through the port-link directory; a
// receiver simulator writes into the master side at the pace and with the
// content a real receiver would send, and answers a wrong baud rate with
// noise, as a mismatched line does.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace wexogps_test {

class Pseudo_terminal {
public:
  Pseudo_terminal()
  {
    char name[128] = {};
    EXPECT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    path_ = name;
    // Raw from the start: no echo back into the master, no line editing.
    // At 9600 baud, a rate no probe tries.
    termios tio{};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave_, TCSANOW, &tio);
  }
  ~Pseudo_terminal()
  {
    hang_up();
    if (slave_ >= 0)
      close(slave_);
  }
  Pseudo_terminal(const Pseudo_terminal&) = delete;
  Pseudo_terminal& operator=(const Pseudo_terminal&) = delete;

  const std::string& path() const { return path_; }
  // The test's own descriptor of the slave: termios reads and writes.
  int slave() const { return slave_; }
  void write_text(const std::string& text) const
  {
    EXPECT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Closing the master hangs the line up.
  void hang_up()
  {
    if (master_ >= 0)
      close(master_);
    master_ = -1;
  }
  speed_t speed() const
  {
    termios tio{};
    tcgetattr(slave_, &tio);
    return cfgetispeed(&tio);
  }

private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// What a simulated receiver sends.
enum class Receiver { gp, gn, silent, noise };

// Writes into a pseudo-terminal's master every 50 ms until destroyed:
// sentences when the line is set to the receiver's baud rate, noise when
// it is set to another (and always for Receiver::noise), nothing when
// silent.
class Receiver_simulator {
public:
  Receiver_simulator(Pseudo_terminal& line, Receiver kind, speed_t speed)
      : line_(line), kind_(kind), speed_(speed), thread_([this] { run(); })
  {
  }
  ~Receiver_simulator()
  {
    stop_ = true;
    thread_.join();
  }

private:
  void run()
  {
    const std::string gp = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    const std::string gn = "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59\r\n";
    const std::string noise(64, '\xF0');
    while (!stop_) {
      if (kind_ == Receiver::noise || (kind_ != Receiver::silent && line_.speed() != speed_))
        line_.write_text(noise);
      else if (kind_ == Receiver::gp)
        line_.write_text(gp);
      else if (kind_ == Receiver::gn)
        line_.write_text(gn);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  Pseudo_terminal& line_;
  Receiver kind_;
  speed_t speed_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A temporary port-link directory, installed as the library's only port
// source while it lives.
class Port_directory {
public:
  Port_directory();
  ~Port_directory();
  Port_directory(const Port_directory&) = delete;
  Port_directory& operator=(const Port_directory&) = delete;
  // Links name (such as "COM3") to the target path.
  void link(const std::string& name, const std::string& target) const;
  // A plain file of that name.
  void touch(const std::string& name) const;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

} // namespace wexogps_test
