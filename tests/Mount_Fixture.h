// Mounts in a mount namespace of the test's own process (the programs it
// starts inherit it): a small tmpfs, a read-only bind, an unreadable file, a
// /dev of the test's own. Where a namespace is not allowed they fail, and the test skips itself:
//
//   Mounts::Mount_Type Dev;
//   SKIP_WITHOUT(Mounts::Mount_Own_Dev(Dev, "Dev"), "/dev of our own");
#pragma once

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#define SKIP_WITHOUT(Condition, What) \
  if (!(Condition)) GTEST_SKIP() << "no " What " here (needs a mount namespace)"

namespace Mounts {

inline bool Private_Mounts() {
  static const bool Available = unshare(CLONE_NEWNS) == 0 &&
                                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return Available;
}

// While alive: a mount at Path (absolute), unmounted again, after leaving it.
struct Mount_Type {
  std::string Path;
  bool Mounted = false;
  ~Mount_Type() {
    if (!Mounted) return;
    std::error_code Ignored;
    if (std::filesystem::current_path().string().rfind(Path, 0) == 0)
      std::filesystem::current_path(Path + "/..", Ignored);
    umount2(Path.c_str(), MNT_DETACH);
  }
};

// A tmpfs of Size bytes at Directory (created), which becomes the current directory.
inline bool Mount_Small_Disk(Mount_Type& Mount, const std::string& Directory, std::size_t Size) {
  std::filesystem::create_directory(Directory);
  Mount.Path = std::filesystem::absolute(Directory).string();
  if (!Private_Mounts()) return false;
  const std::string Options = "size=" + std::to_string(Size) + ",mode=0755";
  Mount.Mounted = mount("tmpfs", Mount.Path.c_str(), "tmpfs", 0, Options.c_str()) == 0;
  if (Mount.Mounted) std::filesystem::current_path(Mount.Path);
  return Mount.Mounted;
}

// Directory bound onto itself and made read-only.
inline bool Make_Read_Only(Mount_Type& Mount, const std::string& Directory) {
  Mount.Path = std::filesystem::absolute(Directory).string();
  if (!Private_Mounts()) return false;
  Mount.Mounted = mount(Mount.Path.c_str(), Mount.Path.c_str(), nullptr, MS_BIND, nullptr) == 0;
  return Mount.Mounted &&
         mount(nullptr, Mount.Path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// The file at Path (it must exist) made one that opens as a regular file and
// fails every read as a failing disk's does (EIO): this process's memory file
// bound over it, whose first page is never mapped. The door follows no link
// among the records, so none can lead it to such a file of the system's.
inline bool Make_Unreadable(Mount_Type& Mount, const std::string& Path) {
  Mount.Path = std::filesystem::absolute(Path).string();
  if (!Private_Mounts()) return false;
  Mount.Mounted = mount("/proc/self/mem", Mount.Path.c_str(), nullptr, MS_BIND, nullptr) == 0;
  return Mount.Mounted;
}

// /dev replaced by a tmpfs that holds the devices and links a run uses (the
// terminals included) and nothing else: no syslog socket, until the test
// makes one. It is put together at Staging (a directory to be created) and
// then moved onto /dev.
inline bool Mount_Own_Dev(Mount_Type& Mount, const std::string& Staging) {
  namespace fs = std::filesystem;
  fs::create_directory(Staging);
  const std::string Root = fs::absolute(Staging).string();
  if (!Private_Mounts() || mount("tmpfs", Root.c_str(), "tmpfs", 0, "mode=0755") != 0) return false;
  bool Bound = true;
  for (const char* Name : {"null", "zero", "full", "random", "urandom", "tty", "pts"}) {
    const std::string Device = std::string("/dev/") + Name, Place = Root + "/" + Name;
    if (!fs::exists(Device)) continue;
    if (fs::is_directory(Device))
      fs::create_directory(Place);
    else
      std::ofstream{Place};
    Bound = Bound && mount(Device.c_str(), Place.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  // A bound ptmx would look for its terminals beside the /dev it came from.
  fs::create_symlink("pts/ptmx", Root + "/ptmx");
  fs::create_directory_symlink("/proc/self/fd", Root + "/fd");
  fs::create_symlink("/proc/self/fd/0", Root + "/stdin");
  fs::create_symlink("/proc/self/fd/1", Root + "/stdout");
  fs::create_symlink("/proc/self/fd/2", Root + "/stderr");
  if (!Bound || mount(Root.c_str(), "/dev", nullptr, MS_MOVE, nullptr) != 0) {
    umount2(Root.c_str(), MNT_DETACH);
    return false;
  }
  Mount.Path = "/dev";
  Mount.Mounted = true;
  return true;
}

}  // namespace Mounts
