// vantorix-bench-board [--seed N] [--dense] S DIR
// vantorix-bench-board --sysop DIR
// vantorix-bench-board --areas N DIR
//
// Makes the synthetic board of the benchmark (tools/Bench_Board_Maker.h) in
// DIR, every count scaled by S, every choice drawn from a generator seeded
// with N (default 1); with --dense its activity log is a dense night (every
// session since the last scan, three file lines each). With --sysop it adds
// the SysOp's Door.Sys and UserRec.Bin (LinesPerPage 24) to a board, so that
// the door starts a visit. With --areas it makes the listing's board of N
// areas, one file each.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/Bench_Board_Maker.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vantorix-bench-board [--seed N] [--dense] S DIR\n"
                       "       vantorix-bench-board --sysop DIR\n"
                       "       vantorix-bench-board --areas N DIR\n");
  return 2;
}

}  // namespace

int main(int Count, char** Arguments) {
  std::vector<std::string> Words(Arguments + 1, Arguments + Count);
  try {
    if (Words.size() == 2 && Words[0] == "--sysop") {
      Bench_Board::Make_Sysop(Words[1]);
      return 0;
    }
    if (Words.size() == 3 && Words[0] == "--areas") {
      const int Areas = std::stoi(Words[1]);
      if (Areas < 1 || Areas > 32767) return Usage();
      Bench_Board::Make_Area_Board(Areas, Words[2]);
      return 0;
    }
    std::uint64_t Seed = 1;
    if (Words.size() >= 4 && Words[0] == "--seed") {
      Seed = std::stoull(Words[1]);
      Words.erase(Words.begin(), Words.begin() + 2);
    }
    const bool Dense = !Words.empty() && Words[0] == "--dense";
    if (Dense) Words.erase(Words.begin());
    if (Words.size() != 2) return Usage();
    std::size_t Used = 0;
    const double S = std::stod(Words[0], &Used);
    if (Used != Words[0].size() || !(S > 0) || S > 64) return Usage();
    Bench_Board::Make_Board(S, Seed, Words[1], Dense);
  } catch (const std::invalid_argument&) {
    return Usage();
  } catch (const std::exception& Failure) {
    std::fprintf(stderr, "vantorix-bench-board: %s\n", Failure.what());
    return 1;
  }
  return 0;
}
