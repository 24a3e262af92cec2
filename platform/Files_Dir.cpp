// Directory walks, delete and rename, with DOS names.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>

#include "platform/Directory.h"
#include "platform/Failures.h"
#include "platform/Files.h"
#include "platform/Sysop_Log.h"

namespace Files {

namespace {

// Bytes from 128 up pass, so a letter that UTF-8 spells in two bytes counts as two of the eight.
// The dot is refused here because callers split at the first one: a second dot is then an invalid
// character.
bool Valid_Dos_Character(unsigned char Letter) {
  if (Letter >= 128) return true;
  if (Letter <= 32) return false;
  static const std::string Refused = "\"*+,./:;<=>?[\\]|";
  return Refused.find(static_cast<char>(Letter)) == std::string::npos && Letter != 127;
}

// The 11 positions of a name or template as DOS compares them: base and
// extension padded with blanks, "*" filling its part with "?".
std::string Pattern_Of(const std::string& Name) {
  // Without a dot the extension becomes three blanks, so "*" matches only names without one, while
  // "*.*" gives eleven "?" and matches those with and without.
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
  return Directory::Upper_Case(Pattern);
}

bool Matches(const std::string& Template_Pattern, const std::string& Name) {
  const std::string Pattern = Pattern_Of(Name);
  for (std::size_t Position = 0; Position < Pattern.size(); ++Position)
    if (Template_Pattern[Position] != '?' && Template_Pattern[Position] != Pattern[Position]) return false;
  return true;
}

Entry_Type Entry_Of(const std::string& Real, const struct stat& Info) {
  Entry_Type Entry;
  Entry.Name = Directory::Upper_Case(Real);
  Entry.Real = Real;
  // Read-only means that no write bit is set for owner, group or others: 0444 is, 0644 is not,
  // whoever runs this process.
  Entry.Read_Only = (Info.st_mode & 0222) == 0;
  Entry.Size = static_cast<std::int64_t>(Info.st_size);
  tm Local{};
  time_t Seconds = Info.st_mtim.tv_sec;
  // Should the conversion fail, the entry keeps its defaults, 1980-01-01 00:00:00.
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

// A walk lists a regular file under a DOS name, and a link to one only where
// the directory follows links.
bool Listed(Directory_Type& Dir, const std::string& Real, unsigned char Type, struct stat& Info) {
  // The name is judged first, as that needs no system call; the leading dot also keeps work files
  // out of a walk.
  if (Real[0] == '.' || !Is_8_3(Real)) return false;
  // DT_UNKNOWN goes on to the stat, since a file system need not tell the type in its directory
  // entries.
  if (Type != DT_REG && !(Type == DT_LNK && Dir.Follows_Links) && Type != DT_UNKNOWN) return false;
  // Info is filled here for the caller's Entry_Of, and is to be used only after a true result.
  return Directory::Stat(Dir, Real, Info) == 0 && S_ISREG(Info.st_mode);
}

// The directory of a DOS name; a missing one is raised as a name error of
// PATH_NOT_FOUND, also where the working directory itself is missing.
[[noreturn]] void Raise_Missing(const Directory::Missing_Type& Why) {
  const DOS_Error_Type Error = Why.Error == DOS_Error_Type::FILE_NOT_FOUND ? DOS_Error_Type::PATH_NOT_FOUND : Why.Error;
  Failures::Raise(Why.Host, Error, Why.Errno);
}

}  // namespace

bool Is_8_3(const std::string& Name) {
  std::size_t Dot = Name.find('.');
  std::string Base = Name.substr(0, Dot);
  std::string Ext = Dot == std::string::npos ? "" : Name.substr(Dot + 1);
  if (Base.empty() || Base.size() > 8 || Ext.size() > 3) return false;
  // A trailing dot ("NAME.") is refused, though "NAME" alone is valid.
  if (Dot != std::string::npos && Ext.empty()) return false;
  for (char Letter : Base + Ext)
    if (!Valid_Dos_Character(static_cast<unsigned char>(Letter))) return false;
  return true;
}

std::vector<Entry_Type> List(const std::string& Dos_Template) {
  std::string Dos_Directory, Name;
  Directory::Split(Dos_Template, Dos_Directory, Name);
  Directory::Missing_Type Why;
  Directory_Type* Dir = Directory::If_There(Dos_Directory, Why);
  if (!Dir) {
    Sysop_Log::Failed("listing the directory " + Dos_Directory, Dos_Error::Image(Why.Error));
    Raise_Missing(Why);
  }
  std::vector<Entry_Type> Entries;
  struct stat Info {};
  if (Name.find_first_of("*?") == std::string::npos) {
    // A plain name: found through the index, without reading the directory.
    const std::string Real = Name.empty() ? "" : Directory::Find(*Dir, Name);
    // No directory entry was read, so the type is passed as unknown and the stat decides. A name
    // that is not found gives an empty list, not a failure.
    if (!Real.empty() && Listed(*Dir, Real, DT_UNKNOWN, Info)) Entries.push_back(Entry_Of(Real, Info));
    return Entries;
  }
  std::vector<Directory::Name_Type> Names;
  if (const int Errno = Directory::Read(*Dir, Names); Errno != 0) {
    const Failure_Type Failure(Dir->Host, Directory::Error_Of(*Dir, Errno), 0);
    Sysop_Log::Failed("listing the directory", Failure);
    throw Failure;
  }
  const std::string Template_Pattern = Pattern_Of(Name);
  // Matching comes before Listed, so only names that fit the template cost a stat. A file removed
  // since the directory was read fails that stat and is left out.
  for (const Directory::Name_Type& Each : Names)
    if (Matches(Template_Pattern, Each.Real) && Listed(*Dir, Each.Real, Each.Type, Info))
      Entries.push_back(Entry_Of(Each.Real, Info));
  return Entries;
}

void Delete(const std::string& Dos_Name) {
  std::string Dos_Directory, Leaf;
  Directory::Split(Dos_Name, Dos_Directory, Leaf);
  Directory::Missing_Type Why;
  Directory_Type* Dir = Directory::If_There(Dos_Directory, Why);
  if (!Dir) Failures::Raise(Why.Host, Why.Error, Why.Errno);
  std::string Real = Directory::Find(*Dir, Leaf);
  // A name the index does not hold is still tried as given, so that the failure comes from the
  // unlink with its errno and is logged like the others.
  if (Real.empty()) Real = Leaf;
  if (Directory::Unlink(*Dir, Real) != 0) {
    // Saved at once, as the calls below may change errno.
    const int Errno = errno;
    // Linux reports EISDIR for unlinking a directory.
    const DOS_Error_Type Error = Errno == EISDIR ? DOS_Error_Type::ACCESS_DENIED : Directory::Error_Of(*Dir, Errno);
    const std::string Host = Directory::Host_Of(*Dir, Real);
    Sysop_Log::Failed("deleting", Failure_Type(Host, Error, Errno));
    Failures::Raise(Host, Error, Errno);
  }
}

void Rename(const std::string& Old_Name, const std::string& New_Name) {
  std::string Old_Directory, Old_Leaf, New_Directory, New_Leaf;
  Directory::Split(Old_Name, Old_Directory, Old_Leaf);
  Directory::Split(New_Name, New_Directory, New_Leaf);
  Directory::Missing_Type Why;
  Directory_Type* From = Directory::If_There(Old_Directory, Why);
  if (!From) Failures::Raise(Why.Host, Why.Error, Why.Errno);
  Directory_Type* To = Directory::If_There(New_Directory, Why);
  if (!To) Failures::Raise(Why.Host, Why.Error, Why.Errno);
  const std::string Old_Real = Directory::Find(*From, Old_Leaf);
  if (Old_Real.empty()) Failures::Raise(Directory::Host_Of(*From, Old_Leaf), DOS_Error_Type::FILE_NOT_FOUND, ENOENT);
  // The search ignores case, so a rename that changes only the case of a name finds the old file
  // itself and is refused. Unlike a failure of the rename below, this refusal is not logged.
  if (!Directory::Find(*To, New_Leaf).empty())
    Failures::Raise(Directory::Host_Of(*To, New_Leaf), DOS_Error_Type::ACCESS_DENIED, EEXIST);
  if (Directory::Rename(*From, Old_Real, *To, New_Leaf, false) != 0) {
    const int Errno = errno;
    // A New_Name that appeared after the check above ends in the same ACCESS_DENIED as one found
    // by it.
    const DOS_Error_Type Error =
        Errno == EEXIST || Errno == ENOTEMPTY ? DOS_Error_Type::ACCESS_DENIED : Directory::Error_Of(*To, Errno);
    const std::string Host = Directory::Host_Of(*To, New_Leaf);
    Sysop_Log::Failed("renaming " + Old_Real, Failure_Type(Host, Error, Errno));
    Failures::Raise(Host, Error, Errno);
  }
}

}  // namespace Files
