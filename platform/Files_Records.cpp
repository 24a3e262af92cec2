// Files of fixed-size records.
#include <unistd.h>

#include <cerrno>

#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Files_Read.h"

namespace Files {

namespace {

// Reads a file as records of one size in sequence, or as bytes at an offset. Fill puts each block
// behind the unread rest of the buffer, so a record split between two blocks comes out whole.
// Read_At uses neither that buffer nor the descriptor's position, so it can be mixed with
// Read_Record.
bool Fill(Record_File_Type& File) {
  if (File.At_End || !File.Fd.Open()) return false;
  File.Buffer.erase(0, File.Next);
  File.Next = 0;
  const std::size_t Count = Read_Block(File.Fd.Fd, File.Host, File.Block, File.Buffer);
  if (Count == 0) File.At_End = true;
  return Count > 0;
}

}  // namespace

void Open_Records(Record_File_Type& File, const std::string& Dos_Name, std::size_t Record_Size) {
  // With size 0, Read_Record would give empty records without ever moving on.
  if (Record_Size == 0) throw Range_Error_Type("record size 0");
  File = Record_File_Type{};
  File.Size = Record_Size;
  struct stat Info {};
  File.Fd = Open_Existing(Dos_Name, File.Host, Info);
}

// One unread byte is enough for false: with records of 128, a file of 300 bytes gives two, then
// false here, and Read_Record raises on the 44 left.
bool End_Of_File(Record_File_Type& File) {
  while (File.Next >= File.Buffer.size())
    if (!Fill(File)) return true;
  return false;
}

std::vector<std::uint8_t> Read_Record(Record_File_Type& File) {
  while (File.Buffer.size() - File.Next < File.Size)
    if (!Fill(File)) break;
  if (File.Buffer.size() - File.Next < File.Size) {
    // A truncated last record is not a record.
    File.Buffer.clear();
    File.Next = 0;
    File.At_End = true;
    throw End_Error_Type(File.Host);
  }
  auto First = File.Buffer.begin() + static_cast<std::ptrdiff_t>(File.Next);
  std::vector<std::uint8_t> Record(First, First + static_cast<std::ptrdiff_t>(File.Size));
  File.Next += File.Size;
  return Record;
}

void Read_At(Record_File_Type& File, std::uint64_t Offset, std::size_t Count, std::vector<std::uint8_t>& Bytes) {
  if (!File.Fd.Open()) throw Failure_Type(File.Host, DOS_Error_Type::INVALID_HANDLE, 0);
  Bytes.resize(Count);
  std::size_t Done = 0;
  while (Done < Count) {
    const ssize_t Got = pread(File.Fd.Fd, Bytes.data() + Done, Count - Done, static_cast<off_t>(Offset + Done));
    if (Got < 0 && errno == EINTR) continue;
    if (Got < 0) {
      // Saved first, as the resize might change errno; Bytes keeps what came before the failure.
      const int Error = errno;
      Bytes.resize(Done);
      Failures::Raise(File.Host, Read_Error_Of(Error), Error);
    }
    if (Got == 0) break;
    Done += static_cast<std::size_t>(Got);
  }
  // Fewer than Count bytes at the end of the file is no failure: the size of Bytes tells.
  Bytes.resize(Done);
}

void Close(Record_File_Type& File) {
  File.Fd.Reset();
  File.Buffer.clear();
  File.Next = 0;
  File.Block.reset();
}

}  // namespace Files
