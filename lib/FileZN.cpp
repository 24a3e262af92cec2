#include "lib/FileZN.h"

#include <exception>
#include <vector>

#include "lib/CharZN.h"
#include "lib/StriZN.h"
#include "platform/Files.h"

namespace FileZN {

namespace {

// Prefix function of the pattern: for each length k, the length of its
// longest proper border. It lets the stream be matched one character at a time
// with the same first hit as comparing a window of the last n characters.
std::vector<std::size_t> Borders(const std::string& Pattern) {
  std::vector<std::size_t> Border(Pattern.size() + 1, 0);
  std::size_t K = 0;
  for (std::size_t I = 1; I < Pattern.size(); ++I) {
    while (K > 0 && Pattern[I] != Pattern[K]) K = Border[K];
    if (Pattern[I] == Pattern[K]) ++K;
    Border[I + 1] = K;
  }
  return Border;
}

}  // namespace

std::int32_t Scan(const std::string& File_Name, const std::string& Search, bool Case_Sensitive) {
  try {
    const std::string Pattern = Case_Sensitive ? Search : StriZN::Upper_Case(Search);
    const std::size_t N = Pattern.size();
    const std::vector<std::size_t> Border = Borders(Pattern);
    Files::Reader_Type File;
    Files::Open(File, StriZN::Trim_Right(File_Name));
    std::int64_t Count = 0;
    std::size_t Matched = 0;  // length of the pattern prefix that ends the stream
    std::int32_t Position = 0;
    const auto Look_In = [&](std::string_view Part) {
      for (char C : Part) {
        if (Position != 0) return;
        ++Count;
        if (!Case_Sensitive) C = CharZN::Upper_Case(C);
        if (N > 0) {
          if (Matched == N) Matched = Border[N];
          while (Matched > 0 && C != Pattern[Matched]) Matched = Border[Matched];
          if (C == Pattern[Matched]) ++Matched;
        }
        if (Matched == N) Position = static_cast<std::int32_t>(Count - static_cast<std::int64_t>(N) + 1);
      }
    };
    Files::Line_Type Line;
    while (Position == 0 && Files::Next_Line(File, Line)) Files::Read_Part(File, Line, 0, Line.Length, Look_In);
    return Position;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace FileZN
