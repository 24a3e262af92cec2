// The SysOp's log as the tests see it: VANTORIX_LOG as a test sets it, and a
// syslog daemon of the test's own, a datagram socket bound at /dev/log (in a
// /dev of the test's own, tests/Mount_Fixture.h) that the test reads, or
// fills and leaves unread.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/Mount_Fixture.h"
#include "tests/support/Console_Capture.h"

namespace Sysop_Log_Fixture {

// While alive, VANTORIX_LOG is Value for this process and the doors it starts
// ("": the lines go to syslog); afterwards as it was.
struct Log_Setting_Type {
  std::optional<std::string> Old;
  explicit Log_Setting_Type(const std::string& Value) {
    if (const char* Was = getenv("VANTORIX_LOG")) Old = Was;
    setenv("VANTORIX_LOG", Value.c_str(), 1);
  }
  ~Log_Setting_Type() {
    if (Old)
      setenv("VANTORIX_LOG", Old->c_str(), 1);
    else
      unsetenv("VANTORIX_LOG");
  }
};

// While alive, the door's SysOp's log goes to the file Name (made absolute
// now), which Text reads; afterwards VANTORIX_LOG is as it was.
struct Log_File_Type {
  std::string Path;
  Log_Setting_Type Setting;
  explicit Log_File_Type(const std::string& Name) : Path(std::filesystem::absolute(Name).string()), Setting(Path) {}
  // What the door wrote there: "" while it wrote nothing.
  std::string Text() const { return Test_Support::File_Exists(Path) ? Test_Support::Read_File(Path) : ""; }
};

inline sockaddr_un Address_Of(const std::string& Path) {
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::strncpy(Address.sun_path, Path.c_str(), sizeof Address.sun_path - 1);
  return Address;
}

// A datagram socket bound at Path for as long as it is alive (Fd is -1 when
// it could not be bound). Close leaves the socket's file behind, as a daemon
// that died does.
struct Syslog_Socket_Type {
  int Fd = -1;
  std::string Path;
  explicit Syslog_Socket_Type(const std::string& At = "/dev/log") : Path(At) { Bind(); }
  Syslog_Socket_Type(const Syslog_Socket_Type&) = delete;
  ~Syslog_Socket_Type() {
    Close();
    unlink(Path.c_str());
  }
  void Close() {
    if (Fd >= 0) close(Fd);
    Fd = -1;
  }
  // The daemon restarted: its old socket is gone, a new one is in its place.
  void Restart() {
    Close();
    unlink(Path.c_str());
    Bind();
  }
  void Bind() {
    Fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_un Address = Address_Of(Path);
    if (bind(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0) Close();
  }

  // Sends filler datagrams until the socket takes no more: from now on it
  // takes nothing until it is read.
  void Fill() {
    const int Sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_un Address = Address_Of(Path);
    ASSERT_EQ(connect(Sender, reinterpret_cast<const sockaddr*>(&Address), sizeof Address), 0);
    int Sent = 0;
    while (send(Sender, Filler, std::strlen(Filler), MSG_DONTWAIT) >= 0) ++Sent;
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_GT(Sent, 0);
    close(Sender);
  }

  // Every datagram waiting, in order, but the filler.
  std::vector<std::string> Drain() {
    std::vector<std::string> Datagrams;
    char Buffer[65536];
    for (ssize_t Size; (Size = recv(Fd, Buffer, sizeof Buffer, MSG_DONTWAIT)) >= 0;)
      if (std::string(Buffer, static_cast<std::size_t>(Size)) != Filler)
        Datagrams.emplace_back(Buffer, static_cast<std::size_t>(Size));
    return Datagrams;
  }

  static constexpr const char* Filler = "filler";
};

// While alive: the test's own syslog daemon, a socket bound at /dev/log (when
// Listening) in a /dev of the test's own put together in the current
// directory, and VANTORIX_LOG set to "" so that the lines go there. Ready is
// false where no mount namespace is allowed.
struct Own_Syslog_Type {
  Mounts::Mount_Type Dev;
  bool Ready = Mounts::Mount_Own_Dev(Dev, "Dev");
  Log_Setting_Type Syslog{""};
  std::optional<Syslog_Socket_Type> Daemon;
  explicit Own_Syslog_Type(bool Listening = true) {
    if (!Ready || !Listening) return;
    Daemon.emplace();
    Ready = Daemon->Fd >= 0;
  }
};

// The text of a datagram, after "vantorix[<pid>]: ".
inline std::string Text_Of(const std::string& Datagram) {
  const std::size_t At = Datagram.find("]: ");
  return At == std::string::npos ? "(not a line of the door) " + Datagram : Datagram.substr(At + 3);
}

inline std::vector<std::string> Texts_Of(const std::vector<std::string>& Datagrams) {
  std::vector<std::string> Texts;
  for (const std::string& Datagram : Datagrams) Texts.push_back(Text_Of(Datagram));
  return Texts;
}

}  // namespace Sysop_Log_Fixture
