#include "platform/Sort.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace Sort {

namespace {

// Byte order as the C locale compares: unsigned bytes, a prefix first.
int Compare(std::string_view Left, std::string_view Right) {
  const std::size_t Common = std::min(Left.size(), Right.size());
  for (std::size_t I = 0; I < Common; ++I) {
    const auto L = static_cast<unsigned char>(Left[I]);
    const auto R = static_cast<unsigned char>(Right[I]);
    if (L != R) return L < R ? -1 : 1;
  }
  if (Left.size() == Right.size()) return 0;
  return Left.size() < Right.size() ? -1 : 1;
}

// The key runs from Key_Column to the end of the line; a shorter line has an
// empty key.
std::string_view Key_Of(const std::string& Line, std::size_t Key_Column) {
  const std::size_t Start = Key_Column - 1;
  if (Start >= Line.size()) return {};
  return std::string_view(Line).substr(Start);
}

}  // namespace

std::string Sorted_Lines(const std::string& In, int Key_Column) {
  // The lines keep their CR: the filter this stands in for splits a CR LF file
  // at LF only, so the CR takes part in every comparison.
  std::vector<std::string> Lines;
  Files::Reader_Type File;
  Files::Open(File, In);
  while (!Files::End_Of_File(File)) Lines.push_back(Files::Get_Line(File) + '\r');
  Files::Close(File);

  const std::size_t Column = Key_Column < 1 ? 1 : static_cast<std::size_t>(Key_Column);
  std::sort(Lines.begin(), Lines.end(), [Column](const std::string& A, const std::string& B) {
    if (Column > 1) {
      const int By_Key = Compare(Key_Of(A, Column), Key_Of(B, Column));
      if (By_Key != 0) return By_Key > 0;
    }
    return Compare(A, B) > 0;
  });

  std::size_t Size = 0;
  for (const std::string& Line : Lines) Size += Line.size() + 1;
  std::string Content;
  Content.reserve(Size);
  for (const std::string& Line : Lines) {
    Content += Line;
    Content += '\n';
  }
  return Content;
}

}  // namespace Sort
