// Resolution of DOS names to host paths, with a listing cache per directory so
// that a name of another case is found without a directory scan per open.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/Files.h"
#include "platform/Name_Cache.h"

namespace Name_Cache {

namespace {

// A change to a directory within this span after its listing was read may
// carry the same modification time (coarse file-system clock), so such a
// listing is trusted for hits (which are checked) but re-read on a miss.
constexpr std::int64_t Racy_Nanoseconds = 100'000'000;

struct Listing_Type {
  dev_t Device = 0;
  ino_t Inode = 0;
  std::int64_t Modified = 0;  // ns
  std::int64_t Read_At = 0;   // ns, wall clock when the listing was taken
  std::map<std::string, std::string> Names;  // upper case -> first spelling in directory order
};

std::unordered_map<std::string, Listing_Type> Listings;

std::int64_t Nanoseconds(const timespec& Time) {
  return static_cast<std::int64_t>(Time.tv_sec) * 1'000'000'000 + Time.tv_nsec;
}

bool Same_Directory(const Listing_Type& Listing, const struct stat& Info) {
  return Listing.Device == Info.st_dev && Listing.Inode == Info.st_ino &&
         Listing.Modified == Nanoseconds(Info.st_mtim);
}

bool Racy(const Listing_Type& Listing) { return Listing.Read_At < Listing.Modified + Racy_Nanoseconds; }

void Read_Listing(const std::string& Directory, const struct stat& Info, Listing_Type& Listing) {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  Listing = Listing_Type{};
  Listing.Device = Info.st_dev;
  Listing.Inode = Info.st_ino;
  Listing.Modified = Nanoseconds(Info.st_mtim);
  Listing.Read_At = Nanoseconds(Now);
  DIR* Stream = opendir(Directory.c_str());
  if (!Stream) return;
  while (dirent* Entry = readdir(Stream)) {
    std::string Name = Entry->d_name;
    if (Name == "." || Name == "..") continue;
    Listing.Names.emplace(Upper_Case(Name), Name);
  }
  closedir(Stream);
}

// Our own change moves the directory's time; the listing already holds it, so
// it stays in use and is trusted for misses too. Otherwise a run that creates
// many records would re-read the directory for every new name.
void Take_Over_Own_Change(const std::string& Directory, Listing_Type& Listing) {
  struct stat Info {};
  if (stat(Directory.c_str(), &Info) != 0) return;
  Listing.Modified = Nanoseconds(Info.st_mtim);
  Listing.Read_At = std::max(Listing.Read_At, Listing.Modified + Racy_Nanoseconds);
}

enum class Look_Up_Type { FOUND, ABSENT, STALE };

// A hit is checked, so that a name removed behind our back is not used.
Look_Up_Type Look_Up(const Listing_Type& Listing, const std::string& Directory, const std::string& Key,
                     std::string& Name) {
  auto Found = Listing.Names.find(Key);
  if (Found == Listing.Names.end()) return Look_Up_Type::ABSENT;
  struct stat Info {};
  if (lstat(Join(Directory, Found->second).c_str(), &Info) != 0) return Look_Up_Type::STALE;
  Name = Found->second;
  return Look_Up_Type::FOUND;
}

}  // namespace

std::string Match(const std::string& Directory, const std::string& Name) {
  struct stat Info {};
  if (stat(Directory.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode)) {
    Listings.erase(Directory);
    return "";
  }
  const std::string Key = Upper_Case(Name);
  auto Cached = Listings.find(Directory);
  std::string Found;
  if (Cached != Listings.end() && Same_Directory(Cached->second, Info)) {
    Look_Up_Type Result = Look_Up(Cached->second, Directory, Key, Found);
    if (Result == Look_Up_Type::FOUND) return Found;
    if (Result == Look_Up_Type::ABSENT && !Racy(Cached->second)) return "";
  }
  Listing_Type& Listing = Listings[Directory];
  Read_Listing(Directory, Info, Listing);
  Look_Up(Listing, Directory, Key, Found);
  return Found;
}

void Added(const std::string& Directory, const std::string& Name) {
  auto Cached = Listings.find(Directory);
  if (Cached == Listings.end()) return;
  Cached->second.Names.emplace(Upper_Case(Name), Name);
  Take_Over_Own_Change(Directory, Cached->second);
}

void Removed(const std::string& Directory, const std::string& Name) {
  auto Cached = Listings.find(Directory);
  if (Cached == Listings.end()) return;
  auto Found = Cached->second.Names.find(Upper_Case(Name));
  if (Found != Cached->second.Names.end() && Found->second == Name) Cached->second.Names.erase(Found);
  Take_Over_Own_Change(Directory, Cached->second);
}

void Forget(const std::string& Directory) { Listings.erase(Directory); }

std::string Directory_Of(const std::string& Host) {
  std::size_t Slash = Host.rfind('/');
  if (Slash == std::string::npos) return ".";
  if (Slash == 0) return "/";
  return Host.substr(0, Slash);
}

std::string Leaf_Of(const std::string& Host) {
  std::size_t Slash = Host.rfind('/');
  return Slash == std::string::npos ? Host : Host.substr(Slash + 1);
}

std::string Join(const std::string& Directory, const std::string& Name) {
  if (Directory == ".") return Name;
  if (!Directory.empty() && Directory.back() == '/') return Directory + Name;
  return Directory + "/" + Name;
}

std::string Upper_Case(std::string Text) {
  for (char& Letter : Text)
    if (Letter >= 'a' && Letter <= 'z') Letter = static_cast<char>(Letter - 'a' + 'A');
  return Text;
}

DOS_Error_Type Error_Of(int Errno_Value, const std::string& Host) {
  if (Errno_Value == ENOENT) {
    struct stat Info {};
    if (stat(Directory_Of(Host).c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode))
      return DOS_Error_Type::PATH_NOT_FOUND;
  }
  return Dos_Error::From_Errno(Errno_Value);
}

}  // namespace Name_Cache

namespace Files {

std::string Host_Path(const std::string& Dos_Name) {
  std::string Host;
  std::string Directory = ".";
  bool Resolving = true;  // false once a component is missing: the rest cannot exist
  std::size_t Start = 0;
  if (!Dos_Name.empty() && (Dos_Name[0] == '\\' || Dos_Name[0] == '/')) {
    Host = "/";
    Directory = "/";
    Start = 1;
  }
  while (Start <= Dos_Name.size()) {
    std::size_t End = Dos_Name.find_first_of("\\/", Start);
    if (End == std::string::npos) End = Dos_Name.size();
    std::string Component = Dos_Name.substr(Start, End - Start);
    const bool Last = End == Dos_Name.size();
    if (!Component.empty()) {
      std::string Path = Name_Cache::Join(Directory, Component);
      if (Resolving && Component != "." && Component != "..") {
        struct stat Info {};
        if (lstat(Path.c_str(), &Info) != 0) {
          std::string Found = errno == ENOENT ? Name_Cache::Match(Directory, Component) : "";
          if (Found.empty()) {
            Resolving = false;
          } else {
            Path = Name_Cache::Join(Directory, Found);
          }
        }
      }
      Host = Path;
      Directory = Path;
    }
    if (!Last) {
      // Keep a separator the caller wrote ("FileUser\" names the directory).
      if (End + 1 == Dos_Name.size() && !Host.empty() && Host.back() != '/') Host += '/';
    }
    Start = End + 1;
  }
  return Host;
}

}  // namespace Files
