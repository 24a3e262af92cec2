// Private to platform/: the SysOp's log as datagrams to the system's syslog
// socket, sent so that nothing ever waits for the daemon to read them.
#pragma once

#include <string>

namespace Syslog_Client {

inline constexpr const char* Socket_Path = "/dev/log";

// A socket connected to Socket_Path (non-blocking, closed on exec), or -1
// with Error set to the errno (ENOENT: no syslog socket).
int Connect(int& Error);

// Text as the daemon reads it: priority user.info, the local time, the ident
// and the process: "<14>Mmm dd hh:mm:ss vantorix[<pid>]: <text>".
std::string Datagram(const std::string& Text);

// Sends Bytes at once or not at all: 0, or the errno (EAGAIN: the daemon has
// not yet read the ones before). A daemon restarted since Fd was connected is
// connected again, once; when that fails Fd is closed and set to -1.
int Send(int& Fd, const std::string& Bytes);

}  // namespace Syslog_Client
