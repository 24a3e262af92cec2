// An open descriptor that closes itself: move-only, so that every path out of
// a scope, a raised failure included, closes what it opened.
#pragma once

#include <unistd.h>

#include <cerrno>

#include <utility>

struct Fd_Type {
  int Fd = -1;

  Fd_Type() = default;
  explicit Fd_Type(int Fd) : Fd(Fd) {}
  Fd_Type(Fd_Type&& Other) noexcept : Fd(std::exchange(Other.Fd, -1)) {}
  Fd_Type& operator=(Fd_Type&& Other) noexcept {
    if (this != &Other) {
      Reset();
      Fd = std::exchange(Other.Fd, -1);
    }
    return *this;
  }
  Fd_Type(const Fd_Type&) = delete;
  Fd_Type& operator=(const Fd_Type&) = delete;
  ~Fd_Type() { Reset(); }

  bool Open() const { return Fd >= 0; }

  // Closes now; the errno of a failed close, or 0 (for writers that must report it).
  int Reset() {
    if (Fd < 0) return 0;
    const int Result = ::close(std::exchange(Fd, -1));
    return Result == 0 ? 0 : errno;
  }
};
