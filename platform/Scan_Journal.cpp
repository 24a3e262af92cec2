/*
 * Keeps a small fixed-layout progress file from which an interrupted scan can be resumed.
 * Left_Behind reads and checks the one an earlier run left, Begin writes a new one and keeps its
 * descriptor in Journal_Fd, Mark overwrites the count in place, and End closes and deletes the
 * file. Begin truncates an existing journal, so Left_Behind has to come before it.
 */
#include "platform/Scan_Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/Io.h"

namespace Scan_Journal {

namespace {

const char Journal_Name[] = ".Vantorix-Scan.Jnl";
constexpr std::size_t Time_Length = 22;
constexpr std::size_t Count_Offset = Time_Length + 1;
constexpr std::size_t Count_Digits = 10;
// 22 + 1 + 10 + 2 = 35 bytes.
constexpr std::size_t Journal_Length = Count_Offset + Count_Digits + 2;

// Stays -1 while no journal is open, which turns Mark into a no-op.
int Journal_Fd = -1;

// Zero padding fixes the width, 42 becoming 0000000042, so Mark can overwrite the old count
// exactly.
std::string Count_Image(long Lines_Done) {
  char Digits[Count_Digits + 1];
  std::snprintf(Digits, sizeof Digits, "%010ld", Lines_Done);
  return Digits;
}

}  // namespace

Left_Type Left_Behind() {
  Left_Type Left;
  int Fd = open(Journal_Name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (Fd < 0) return Left;
  // The spare byte makes a longer file read as 36 bytes, which the length check refuses.
  char Bytes[Journal_Length + 1];
  ssize_t Count;
  do Count = read(Fd, Bytes, sizeof Bytes);
  while (Count < 0 && errno == EINTR);
  close(Fd);
  if (Count != static_cast<ssize_t>(Journal_Length)) return Left;
  const std::string Text(Bytes, Journal_Length);
  if (Text[Time_Length] != ' ' || Text.compare(Journal_Length - 2, 2, "\r\n") != 0) return Left;
  long Lines_Done = 0;
  for (std::size_t I = Count_Offset; I < Count_Offset + Count_Digits; ++I) {
    if (Text[I] < '0' || Text[I] > '9') return Left;
    Lines_Done = Lines_Done * 10 + (Text[I] - '0');
  }
  Left.Found = true;
  Left.Previous_Time = Text.substr(0, Time_Length);
  Left.Lines_Done = Lines_Done;
  return Left;
}

void Begin(const std::string& Previous_Time, long Lines_Done) {
  if (Journal_Fd >= 0) close(Journal_Fd);
  Journal_Fd = -1;
  if (Previous_Time.size() != Time_Length) return;
  int Fd = open(Journal_Name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (Fd < 0) return;
  const std::string Text = Previous_Time + " " + Count_Image(Lines_Done) + "\r\n";
  // A journal that may be incomplete is removed, not left for the next run.
  if (Io::Write_All(Fd, Text.data(), Text.size()) != 0 || fsync(Fd) != 0) {
    close(Fd);
    unlink(Journal_Name);
    return;
  }
  Io::Sync_Directory(".");
  Journal_Fd = Fd;
}

void Mark(long Lines_Done) {
  if (Journal_Fd < 0) return;
  const std::string Count = Count_Image(Lines_Done);
  // One write of ten bytes over ten: a kill leaves the old count or the new.
  // A failed one leaves an older count, and a run after a kill would then
  // merge those few events again.
  const ssize_t Written = pwrite(Journal_Fd, Count.data(), Count.size(), Count_Offset);
  (void)Written;
}

void End() {
  if (Journal_Fd >= 0) close(Journal_Fd);
  Journal_Fd = -1;
  unlink(Journal_Name);
}

}  // namespace Scan_Journal
