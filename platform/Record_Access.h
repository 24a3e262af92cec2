// Reading a file of fixed-size records at given positions, so that a job can
// pass over a large file once and later read back only the records it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Record_Access {

struct Reader_Type {
  int Fd = -1;
  std::string Host;  // host path, for messages
};

// Opens an existing file (a DOS name, resolved as Files resolves it) for
// reading. Name_Error_Type when it does not exist or is a directory;
// Failure_Type naming the DOS error otherwise.
void Open(Reader_Type& Reader, const std::string& Dos_Name);

// Up to Count bytes from Offset into Bytes (resized to what was read: fewer
// only at the end of the file). Failure_Type naming the DOS error when the
// read fails.
void Read_At(Reader_Type& Reader, std::uint64_t Offset, std::size_t Count,
             std::vector<std::uint8_t>& Bytes);

// Exactly Count bytes from Offset; End_Error_Type when fewer are left.
void Read_Record(Reader_Type& Reader, std::uint64_t Offset, std::size_t Count,
                 std::vector<std::uint8_t>& Bytes);

// Closing a closed reader does nothing.
void Close(Reader_Type& Reader);

}  // namespace Record_Access
