/*
 * Reads byte ranges of a regular file at explicit offsets through a descriptor kept in the
 * caller's Reader_Type. Open stores the descriptor only after the file's type is checked; Read_At
 * then fills a vector, and Read_Record turns a short result into an error. Reader_Type has no
 * destructor that closes, so the caller must call Close to give the descriptor back.
 */
#include "platform/Record_Access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/Failures.h"
#include "platform/Files.h"
#include "platform/Name_Cache.h"

namespace Record_Access {

namespace {

[[noreturn]] void Fail(DOS_Error_Type Error, const std::string& Host) {
  const std::string Message = Host + ": " + Dos_Error::Image(Error);
  if (Error == DOS_Error_Type::FILE_NOT_FOUND || Error == DOS_Error_Type::PATH_NOT_FOUND)
    throw Name_Error_Type(Message);
  throw Failure_Type(Message);
}

}  // namespace

void Open(Reader_Type& Reader, const std::string& Dos_Name) {
  // Lets a reader be reused without leaking the descriptor it held.
  Close(Reader);
  Reader.Host = Files::Host_Path(Dos_Name);
  // A FIFO or a device in the file's place must neither block the open nor be read.
  int Fd = open(Reader.Host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) Fail(Name_Cache::Error_Of(errno, Reader.Host), Reader.Host);
  struct stat Info {};
  if (fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode)) {
    close(Fd);
    throw Name_Error_Type(Reader.Host + ": ACCESS_DENIED");
  }
  if (!S_ISREG(Info.st_mode)) {
    close(Fd);
    throw Failure_Type(Reader.Host + ": ACCESS_DENIED");
  }
  Reader.Fd = Fd;
}

void Read_At(Reader_Type& Reader, std::uint64_t Offset, std::size_t Count,
             std::vector<std::uint8_t>& Bytes) {
  if (Reader.Fd < 0) Fail(DOS_Error_Type::INVALID_HANDLE, Reader.Host);
  Bytes.resize(Count);
  std::size_t Done = 0;
  while (Done < Count) {
    // pread does not use the file position, so offsets may come in any order; a partial read
    // resumes at Offset + Done.
    ssize_t Got =
        pread(Reader.Fd, Bytes.data() + Done, Count - Done, static_cast<off_t>(Offset + Done));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      // Taken first, before a later call can change errno.
      DOS_Error_Type Error = Dos_Error::From_Errno(errno);
      Bytes.resize(Done);
      Fail(Error == DOS_Error_Type::UNKNOWN_ERROR ? DOS_Error_Type::READ_ERROR : Error,
           Reader.Host);
    }
    if (Got == 0) break;
    Done += static_cast<std::size_t>(Got);
  }
  Bytes.resize(Done);
}

void Read_Record(Reader_Type& Reader, std::uint64_t Offset, std::size_t Count,
                 std::vector<std::uint8_t>& Bytes) {
  Read_At(Reader, Offset, Count, Bytes);
  // With 128 bytes asked and 100 left, Bytes holds those 100 when this is thrown.
  if (Bytes.size() < Count) throw End_Error_Type(Reader.Host + ": end of file");
}

void Close(Reader_Type& Reader) {
  if (Reader.Fd >= 0) close(Reader.Fd);
  Reader.Fd = -1;
}

}  // namespace Record_Access
