#include "door/Use_List.h"

#include <exception>
#include <string_view>
#include <unordered_set>

#include "platform/Failures.h"
#include "lib/StriZN.h"
#include "platform/Files.h"
#include "platform/Sysop_Log.h"

namespace Vantorix {

namespace {

constexpr std::size_t Width = Record_Name_Width;

}  // namespace

void Read_Use_List(const std::string& List_Name, const std::vector<std::string>& Names,
                   Use_List_Type& List) {
  List = Use_List_Type{};
  std::vector<std::string> Patterns;
  Patterns.reserve(Names.size());
  for (const std::string& Name : Names) {
    if (Name.size() != Width) throw Range_Error_Type("record name not of 12 characters: " + Name);
    Patterns.push_back(StriZN::Upper_Case(Name));
  }
  // Views into Patterns, which outlive the set.
  std::unordered_set<std::string_view> Wanted(Patterns.begin(), Patterns.end());

  try {
    Files::Reader_Type File;
    Files::Open(File, StriZN::Trim_Right(List_Name));
    // The stream so far: Count characters, of which Tail holds the last
    // Width - 1 (folded), the only ones a later occurrence can begin with.
    std::int64_t Count = 0;
    std::string Tail;
    const auto Look_In = [&](std::string_view Part) {
      if (Wanted.empty()) return;
      const std::string Text = Tail + StriZN::Upper_Case(std::string(Part));
      const std::int64_t Base = Count - static_cast<std::int64_t>(Tail.size());
      for (std::size_t I = 0; I + Width <= Text.size() && !Wanted.empty(); ++I) {
        auto Hit = Wanted.find(std::string_view(Text).substr(I, Width));
        if (Hit == Wanted.end()) continue;
        List.Found.emplace(std::string(*Hit), Base + static_cast<std::int64_t>(I) + 1);
        Wanted.erase(Hit);
      }
      Count += static_cast<std::int64_t>(Part.size());
      Tail = Text.size() < Width ? Text : Text.substr(Text.size() - (Width - 1));
    };
    Files::Line_Type Line;
    while (!Wanted.empty() && Files::Next_Line(File, Line)) Files::Read_Part(File, Line, 0, Line.Length, Look_In);
    List.Complete = true;
  } catch (const std::exception& Failure) {
    // As the one-name scan, a failure only tells about the names not yet found.
    List.Complete = false;
    if (const auto* File_Failure = dynamic_cast<const Failure_Type*>(&Failure))
      Sysop_Log::Failed("reading " + List_Name, *File_Failure);
    else
      Sysop_Log::Failed("reading " + List_Name, Failure.what());
  }
}

std::int64_t Scan_Result(const Use_List_Type& List, const std::string& Name) {
  auto Hit = List.Found.find(StriZN::Upper_Case(Name));
  if (Hit != List.Found.end()) return Hit->second;
  return List.Complete ? 0 : -1;
}

}  // namespace Vantorix
