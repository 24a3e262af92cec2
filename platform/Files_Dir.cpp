// Directory walks, delete, rename and the atomic replacement of a file.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "lib/Failures.h"
#include "platform/Files.h"
#include "platform/Io.h"
#include "platform/Name_Cache.h"
#include "platform/Work_Files.h"

namespace Files {

namespace {

bool Valid_Dos_Character(unsigned char Letter) {
  if (Letter >= 128) return true;
  if (Letter <= 32) return false;
  static const std::string Refused = "\"*+,./:;<=>?[\\]|";
  return Refused.find(static_cast<char>(Letter)) == std::string::npos && Letter != 127;
}

// NAME.EXT with 1..8 and 1..3 characters, or NAME alone.
bool Is_8_3(const std::string& Name) {
  std::size_t Dot = Name.find('.');
  std::string Base = Name.substr(0, Dot);
  std::string Ext = Dot == std::string::npos ? "" : Name.substr(Dot + 1);
  if (Base.empty() || Base.size() > 8 || Ext.size() > 3) return false;
  if (Dot != std::string::npos && Ext.empty()) return false;
  for (char Letter : Base + Ext)
    if (!Valid_Dos_Character(static_cast<unsigned char>(Letter))) return false;
  return true;
}

// The 11 positions of a name or template as DOS compares them: base and
// extension padded with blanks, "*" filling its part with "?".
std::string Pattern_Of(const std::string& Name) {
  std::size_t Dot = Name.find('.');
  std::string Parts[2] = {Name.substr(0, Dot), Dot == std::string::npos ? "" : Name.substr(Dot + 1)};
  const std::size_t Widths[2] = {8, 3};
  std::string Pattern;
  for (int Part = 0; Part < 2; ++Part) {
    std::string Field;
    for (char Letter : Parts[Part]) {
      if (Field.size() == Widths[Part]) break;
      if (Letter == '*') {
        Field.resize(Widths[Part], '?');
        break;
      }
      Field += Letter;
    }
    Field.resize(Widths[Part], ' ');
    Pattern += Field;
  }
  return Name_Cache::Upper_Case(Pattern);
}

bool Matches(const std::string& Template_Pattern, const std::string& Name) {
  const std::string Pattern = Pattern_Of(Name);
  for (std::size_t Position = 0; Position < Pattern.size(); ++Position)
    if (Template_Pattern[Position] != '?' && Template_Pattern[Position] != Pattern[Position]) return false;
  return true;
}

Entry_Type Entry_Of(const std::string& Name, const struct stat& Info) {
  Entry_Type Entry;
  Entry.Name = Name_Cache::Upper_Case(Name);
  Entry.Read_Only = (Info.st_mode & 0222) == 0;
  Entry.Size = static_cast<std::int64_t>(Info.st_size);
  tm Local{};
  time_t Seconds = Info.st_mtim.tv_sec;
  if (localtime_r(&Seconds, &Local)) {
    Entry.Year = Local.tm_year + 1900;
    Entry.Month = Local.tm_mon + 1;
    Entry.Day = Local.tm_mday;
    Entry.Hour = Local.tm_hour;
    Entry.Minute = Local.tm_min;
    Entry.Second = Local.tm_sec;
  }
  return Entry;
}

bool Listed(const std::string& Name, const std::string& Path, struct stat& Info) {
  return Name[0] != '.' && Is_8_3(Name) && stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

// Copies the old file's bytes after the first Skip into Fd; the errno, or 0.
int Copy_Tail(const std::string& Host, std::size_t Skip, int Fd) {
  int Old = open(Host.c_str(), O_RDONLY | O_CLOEXEC);
  if (Old < 0) return errno == ENOENT ? 0 : errno;
  int Error = 0;
  if (lseek(Old, static_cast<off_t>(Skip), SEEK_SET) < 0) Error = errno;
  std::uint8_t Block[64 * 1024];
  while (Error == 0) {
    ssize_t Count = read(Old, Block, sizeof Block);
    if (Count < 0 && errno == EINTR) continue;
    if (Count < 0) Error = errno;
    if (Count <= 0) break;
    Error = Io::Write_All(Fd, Block, static_cast<std::size_t>(Count));
  }
  close(Old);
  return Error;
}

}  // namespace

DOS_Error_Type List(const std::string& Dos_Template, std::vector<Entry_Type>& Entries) {
  Entries.clear();
  std::size_t Slash = Dos_Template.find_last_of("\\/");
  const std::string Dos_Directory = Slash == std::string::npos ? "" : Dos_Template.substr(0, Slash + 1);
  const std::string Name = Slash == std::string::npos ? Dos_Template : Dos_Template.substr(Slash + 1);
  const std::string Directory = Dos_Directory.empty() ? "." : Host_Path(Dos_Directory);
  if (Name.find_first_of("*?") == std::string::npos) {
    // A plain name: found through the name cache, without reading the directory.
    struct stat Info {};
    if (stat(Directory.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) return DOS_Error_Type::PATH_NOT_FOUND;
    const std::string Host = Host_Path(Dos_Template);
    if (!Name.empty() && Listed(Name_Cache::Leaf_Of(Host), Host, Info))
      Entries.push_back(Entry_Of(Name_Cache::Leaf_Of(Host), Info));
    return Entries.empty() ? DOS_Error_Type::NO_MORE_FILES : DOS_Error_Type::OK;
  }
  DIR* Stream = opendir(Directory.c_str());
  if (!Stream) {
    int Error = errno;
    return Error == ENOENT || Error == ENOTDIR ? DOS_Error_Type::PATH_NOT_FOUND : Dos_Error::From_Errno(Error);
  }
  const std::string Template_Pattern = Pattern_Of(Name);
  while (dirent* Entry = readdir(Stream)) {
    const std::string Leaf = Entry->d_name;
    struct stat Info {};
    if (Matches(Template_Pattern, Leaf) && Listed(Leaf, Name_Cache::Join(Directory, Leaf), Info))
      Entries.push_back(Entry_Of(Leaf, Info));
  }
  closedir(Stream);
  return Entries.empty() ? DOS_Error_Type::NO_MORE_FILES : DOS_Error_Type::OK;
}

DOS_Error_Type Delete(const std::string& Dos_Name) {
  const std::string Host = Host_Path(Dos_Name);
  if (unlink(Host.c_str()) != 0) {
    int Error = errno;
    return Error == EISDIR ? DOS_Error_Type::ACCESS_DENIED : Name_Cache::Error_Of(Error, Host);
  }
  Name_Cache::Removed(Name_Cache::Directory_Of(Host), Name_Cache::Leaf_Of(Host));
  return DOS_Error_Type::OK;
}

DOS_Error_Type Rename(const std::string& Old_Name, const std::string& New_Name) {
  const std::string Old = Host_Path(Old_Name);
  const std::string New = Host_Path(New_Name);
  struct stat Info {};
  if (lstat(Old.c_str(), &Info) != 0) return Name_Cache::Error_Of(errno, Old);
  if (lstat(New.c_str(), &Info) == 0) return DOS_Error_Type::ACCESS_DENIED;
  // No replacing, even when another process creates New_Name meanwhile.
  int Result = renameat2(AT_FDCWD, Old.c_str(), AT_FDCWD, New.c_str(), RENAME_NOREPLACE);
  if (Result != 0 && errno == EINVAL) Result = rename(Old.c_str(), New.c_str());
  if (Result != 0) {
    int Error = errno;
    return Error == EEXIST || Error == ENOTEMPTY ? DOS_Error_Type::ACCESS_DENIED : Name_Cache::Error_Of(Error, New);
  }
  Name_Cache::Removed(Name_Cache::Directory_Of(Old), Name_Cache::Leaf_Of(Old));
  Name_Cache::Added(Name_Cache::Directory_Of(New), Name_Cache::Leaf_Of(New));
  return DOS_Error_Type::OK;
}

void Replace(const std::string& Dos_Name, const std::vector<std::uint8_t>& Bytes, bool Keep_Tail) {
  const std::string Host = Host_Path(Dos_Name);
  const std::string Directory = Name_Cache::Directory_Of(Host);
  // A dot-name: no directory walk ever lists it.
  Work_Files::Work_File_Type Work;
  if (int Error = Work_Files::Open_Work(Work, Directory, 0666)) {
    DOS_Error_Type Literal = Name_Cache::Error_Of(Error, Host);
    if (Literal == DOS_Error_Type::PATH_NOT_FOUND) throw Name_Error_Type(Host + ": PATH_NOT_FOUND");
    throw Failure_Type(Host + ": " + Dos_Error::Image(Literal));
  }
  const int Fd = Work.Fd;
  struct stat Old_Info {};
  const bool Had_Old = stat(Host.c_str(), &Old_Info) == 0;
  if (Had_Old) fchmod(Fd, Old_Info.st_mode & 07777);
  int Error = Io::Write_All(Fd, Bytes.data(), Bytes.size());
  if (Error == 0 && Keep_Tail) Error = Copy_Tail(Host, Bytes.size(), Fd);
  if (Error == 0 && fsync(Fd) != 0) Error = errno;
  if (Error == 0 && rename(Work.Path.c_str(), Host.c_str()) != 0) Error = errno;
  // Closed only after the rename: its lock tells other runs the work file is live.
  Work_Files::Close_Work(Work, Error != 0);
  if (Error != 0) {
    throw Failure_Type(Host + ": " + Dos_Error::Image(Dos_Error::From_Errno(Error)));
  }
  Io::Sync_Directory(Directory);
  if (!Had_Old) Name_Cache::Added(Directory, Name_Cache::Leaf_Of(Host));
}

}  // namespace Files
