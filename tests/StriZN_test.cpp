/*
 * Runs the StriZN string functions over tables of inputs and expected results, with positions
 * counted from 1. Replaced global operator new and delete let a test make a single allocation fail
 * through a shared flag, which the next allocation consumes. The guard tests provoke an error by
 * that flag or by a bad start position, capture the console, and compare the entire output with
 * Report_Of. They also require the exception to reach the caller after the report.
 */
#include "lib/StriZN.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/Failures.h"
#include "tests/support/Console_Capture.h"

// Allocation failure on demand, so that a guard's report of exhausted memory
// can be provoked. Every form that ASan would otherwise pair differently is
// replaced together and rests on malloc/free.
namespace {
// Atomic because operator new may run on any thread, and constant-initialized, so allocations made
// during static initialization already find it false.
std::atomic<bool> Fail_Next_Allocation{false};

void* Allocate(std::size_t Size) {
  // The exchange reads and clears the flag in one step, so exactly one allocation fails and the
  // code that reports the failure can allocate again.
  if (Fail_Next_Allocation.exchange(false)) throw std::bad_alloc();
  // malloc(0) may return null, which would look like exhausted memory, while operator new has to
  // return a non-null pointer even for size 0.
  if (void* Block = std::malloc(Size == 0 ? 1 : Size)) return Block;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
// Goes through Allocate too, so a pending failure is used up here as well, but shows as null
// instead of an exception.
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(Size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept {
  return operator new(Size, Tag);
}
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete[](void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete[](void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete(void* Block, const std::nothrow_t&) noexcept { std::free(Block); }
void operator delete[](void* Block, const std::nothrow_t&) noexcept { std::free(Block); }

namespace {

const std::string Pause_Tail = "Please press ENTER to continue...\r\r\n";

// Where is the function's name as the report prints it, with a parameter in parentheses where
// overloads must be told apart, as in "StriZN.Locate ( Search_Char )".
std::string Report_Of(const std::string& Where) {
  return "Unknown error in " + Where + "!\r\n" + Pause_Tail;
}

// Digits are right-aligned and take precedence over the sign, which stands in the leftmost column
// only if one is left. So -123 in width 5 gives "- 123", while 123 in width 3 has no room for its
// plus. Zero counts as positive. INT32_MIN is included because its magnitude, 2147483648, does not
// fit in 32 signed bits.
TEST(StriZN_Image, FieldLayouts) {
  struct Case {
    std::int32_t Number;
    int Width;
    bool Signed;
    bool Zero_Fill;
    const char* Expected;
  };
  const Case Cases[] = {
      {7, 2, false, true, "07"},
      {1994, 4, false, true, "1994"},
      {0, 1, false, true, "0"},
      {12345, 3, false, true, "345"},          // leading digits cut off
      {-5, 3, false, true, "005"},             // no sign at all when not Signed
      {5, 4, false, false, "   5"},
      {5, 4, true, true, "+005"},
      {-5, 4, true, true, "-005"},
      {-5, 4, true, false, "-  5"},            // sign leftmost, blanks between
      {-123, 5, true, false, "- 123"},
      {123, 3, true, true, "123"},             // sign cut off with the field's left end
      {5, 1, true, true, "5"},
      {0, 3, true, false, "+ 0"},
      {INT32_MIN, 11, false, true, "02147483648"},
      {INT32_MIN, 12, true, true, "-02147483648"},
      {INT32_MAX, 10, false, false, "2147483647"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(StriZN::Image(C.Number, C.Width, 10, C.Signed, C.Zero_Fill), C.Expected)
        << C.Number << " width " << C.Width << " signed " << C.Signed;
  }
  EXPECT_EQ(StriZN::Image(42, 5, 16), "00042");  // the base is ignored
  EXPECT_EQ(StriZN::Image(static_cast<std::int16_t>(-7), 2), "07");
  // 32767 is the largest width accepted; the next test shows 32768 refused.
  EXPECT_EQ(StriZN::Image(9, 32767), std::string(32766, '0') + "9");
}

// The empty output is the point here: this error is raised without the console report that the
// guards of Locate and Merge print.
TEST(StriZN_Image, WidthOutOfRangeIsUnreportedRangeError) {
  Test_Support::Console_Capture Cap("\n");
  for (int Width : {0, -1, 32768}) {
    EXPECT_THROW(StriZN::Image(1, Width), Range_Error_Type) << Width;
  }
  EXPECT_EQ(Cap.Output(), "");
}

// 0 means not found, and a Start past the end gives 0 too instead of an error.
TEST(StriZN_Locate, SearchChar) {
  struct Case {
    char C;
    const char* In;
    int Start;
    int Expected;
  };
  const Case Cases[] = {
      {'N', "YNA", 1, 2}, {'X', "YNA", 1, 0}, {'Y', "YNA", 4, 0}, {'A', "YNA", 3, 3},
      {'Y', "YNY", 2, 3}, {'Y', "YNY", 99, 0}, {'a', "", 1, 0},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(StriZN::Locate(C.C, C.In, C.Start), C.Expected) << C.C << " in " << C.In;
  }
  // The explicit length keeps the NUL and the "b" in the string; NUL is searched for like any
  // other character.
  EXPECT_EQ(StriZN::Locate('\0', std::string("a\0b", 3), 1), 2);
}

// Unlike the character search, a miss gives the length plus one: "ab" in "xxa" gives 4. An empty
// Hunted matches at Start, limited to that same value, so Start 9 in "abc" gives 4.
TEST(StriZN_Locate, HuntedStr) {
  struct Case {
    const char* Hunted;
    const char* In;
    int Start;
    int Expected;
  };
  const Case Cases[] = {
      {"ab", "xxab", 1, 3},
      {"ab", "xxa", 1, 4},    // a candidate reaching past the end never matches
      {"ab", "abab", 2, 3},
      {"b", "abc", 2, 2},     // a match right at Start
      {"ab", "xxab", 4, 5},
      {"abc", "ab", 1, 3},
      {"AB", "xxab", 1, 5},   // case-sensitive
      {"", "abc", 2, 2},
      {"", "abc", 9, 4},
      {"ab", "", 1, 1},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(StriZN::Locate(std::string(C.Hunted), C.In, C.Start), C.Expected)
        << C.Hunted << " in " << C.In << " from " << C.Start;
  }
  // "xxa" cut out of storage that goes on with "b": only the string counts.
  const char Storage[] = "xxab";
  EXPECT_EQ(StriZN::Locate(std::string("ab"), std::string(Storage, 3), 1), 4);
}

// Each call has its own scope and capture, so one report cannot mix with the other.
TEST(StriZN_Guards, StartBeforeFirstIndexIsReportedAndRaised) {
  {
    Test_Support::Console_Capture Cap("\n");
    EXPECT_THROW(StriZN::Locate('a', "abc", 0), Range_Error_Type);
    EXPECT_EQ(Cap.Output(), Report_Of("StriZN.Locate ( Search_Char )"));
  }
  {
    Test_Support::Console_Capture Cap("\n");
    EXPECT_THROW(StriZN::Locate(std::string("a"), "abc", -3), Range_Error_Type);
    EXPECT_EQ(Cap.Output(), Report_Of("StriZN.Locate ( Hunted_Str )"));
  }
}

TEST(StriZN_Guards, ExhaustedMemoryIsReportedAndRaised) {
  // Built before the flag is set, so that their own allocations do not consume it. Their lengths
  // exceed the usual small-string buffer, so the merged result needs heap memory.
  const std::string Top(40, 'T');
  const std::string Bottom(50, 'B');
  {
    Test_Support::Console_Capture Cap("\n");
    // Set last before the call, because any allocation in between would take the failure instead.
    Fail_Next_Allocation = true;
    EXPECT_THROW(StriZN::Merge(Top, Bottom), std::bad_alloc);
    EXPECT_EQ(Cap.Output(), Report_Of("StriZN.Merge"));
  }
  {
    Test_Support::Console_Capture Cap("\n");
    Fail_Next_Allocation = true;
    EXPECT_THROW(StriZN::Image(5, 100), std::bad_alloc);
    EXPECT_EQ(Cap.Output(), Report_Of("StriZN.Image ( long_integer )"));
  }
  // Clears a flag that was never consumed, so that a failed expectation here does not break an
  // allocation in a later test.
  Fail_Next_Allocation = false;
}

// The result is as long as the longer string. At each position Top wins unless it holds a NUL or
// has ended: in "ab\0d" over "WXYZ" the third character comes from Bottom, giving "abYd".
TEST(StriZN_Merge, TopNulLetsBottomShowThrough) {
  struct Case {
    std::string Top;
    std::string Bottom;
    std::string Expected;
  };
  const Case Cases[] = {
      {std::string("ab\0d", 4), "WXYZ", "abYd"},
      {std::string("a\0c", 3), "VWXYZ", "aWcYZ"},   // 1..3 over 1..5 gives 1..5
      {"abcde", "XY", "abcde"},
      {std::string("\0\0", 2), "XY", "XY"},
      {"", "XY", "XY"},
      {"", "", ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(StriZN::Merge(C.Top, C.Bottom), C.Expected);
}

// Positive N drops characters at the start, negative N at the end, and the length stays the same.
// Any distance of 3 or more leaves only NULs here. INT_MIN matters because negating it overflows
// an int.
TEST(StriZN_Shift, MovesTowardsStartAndFillsWithNul) {
  struct Case {
    int N;
    std::string Expected;
  };
  const Case Cases[] = {
      {1, std::string("bc\0", 3)},   {-1, std::string("\0ab", 3)},
      {0, "abc"},                    {3, std::string(3, '\0')},
      {-3, std::string(3, '\0')},    {INT_MAX, std::string(3, '\0')},
      {INT_MIN, std::string(3, '\0')},
  };
  for (const Case& C : Cases) EXPECT_EQ(StriZN::Shift("abc", C.N), C.Expected) << C.N;
  EXPECT_EQ(StriZN::Shift("", 1), "");
}

// Only the right end is trimmed, so a leading NUL survives, and a CR is not among the characters
// removed.
TEST(StriZN_Trim_Right, RemovesTrailingBlanksTabsAndNuls) {
  struct Case {
    std::string S;
    std::string Expected;
  };
  const Case Cases[] = {
      {std::string("ab  \t\0", 6), "ab"},
      {"   ", ""},
      {"a b", "a b"},
      {"", ""},
      {std::string("\0a\0", 3), std::string("\0a", 2)},
      {std::string(" \t\0", 3), ""},
      {"x\r", "x\r"},
  };
  for (const Case& C : Cases) EXPECT_EQ(StriZN::Trim_Right(C.S), C.Expected);
}

// Both bounds are inclusive, and a blank on either side makes the text invalid. Numbers too big
// for 32 bits must give false, not wrap into range: 2147483648 is one above INT32_MAX, while
// -2147483648 is just allowed.
TEST(StriZN_Is_Integer, LiteralWithinBoundsAndOnlySignsAndDigits) {
  struct Case {
    const char* S;
    std::int32_t Lo;
    std::int32_t Hi;
    bool Expected;
  };
  const Case Cases[] = {
      {"12", 1, 31, true},      {" 12", 1, 31, false},   {"12 ", 1, 31, false},
      {"+5", 0, 9, true},       {"5", 0, 4, false},      {"", 0, 9, false},
      {"1E2", 0, 999, false},   {"1", 1, 31, true},      {"31", 1, 31, true},
      {"32", 1, 31, false},     {"0", 1, 31, false},     {"-3", -5, 0, true},
      {"+", 0, 9, false},       {"--5", -9, 9, false},   {"5-", -9, 9, false},
      {"0x1", 0, 9, false},     {"99999999999999999999", INT32_MIN, INT32_MAX, false},
      {"2147483648", INT32_MIN, INT32_MAX, false},
      {"-2147483648", INT32_MIN, INT32_MAX, true},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(StriZN::Is_Integer(C.S, C.Lo, C.Hi), C.Expected) << '"' << C.S << '"';
  }
}

TEST(StriZN_Upper_Case, OnlyLettersAToZChange) {
  EXPECT_EQ(StriZN::Upper_Case("file_1.zip"), "FILE_1.ZIP");
  // The backquote and the brace are the ASCII neighbours of a and z, so they catch a range that is
  // off by one; the byte above 127 and the NUL must pass unchanged.
  EXPECT_EQ(StriZN::Upper_Case(std::string("`az{\xe4\0", 6)), std::string("`AZ{\xe4\0", 6));
}

}  // namespace
