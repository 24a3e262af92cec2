/*
 * Frames log lines and sends them over a local datagram socket whose descriptor the caller keeps
 * between calls; Send may close that descriptor and put a new one in its place.
 */
#include "platform/Syslog_Client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Syslog_Client {

int Connect(int& Error) {
  const int Fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (Fd < 0) {
    Error = errno;
    return -1;
  }
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  std::strncpy(Address.sun_path, Socket_Path, sizeof Address.sun_path - 1);
  if (connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0) {
    // Saved before close, which may itself change errno.
    Error = errno;
    close(Fd);
    return -1;
  }
  return Fd;
}

std::string Datagram(const std::string& Text) {
  char Stamp[32] = "";
  const time_t Now = time(nullptr);
  tm Local{};
  if (localtime_r(&Now, &Local)) strftime(Stamp, sizeof Stamp, "%b %e %H:%M:%S", &Local);
  // 14 is facility user (1) times 8 plus severity info (6).
  return "<14>" + std::string(Stamp) + " vantorix[" + std::to_string(getpid()) + "]: " + Text;
}

int Send(int& Fd, const std::string& Bytes) {
  for (bool Again = false;; Again = true) {
    if (send(Fd, Bytes.data(), Bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return 0;
    int Error = errno;
    // EAGAIN, or a second failure of whatever kind, returns with Fd still open, so there are at
    // most two sends.
    if (Again || (Error != ECONNREFUSED && Error != ENOTCONN)) return Error;
    // The daemon's old socket is gone; a new one may be in its place.
    close(Fd);
    Fd = Connect(Error);
    if (Fd < 0) return Error;
  }
}

}  // namespace Syslog_Client
