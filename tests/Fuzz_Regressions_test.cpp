// Every input that once made a fuzz target fail (fuzz/regressions/<target>/),
// and every seed (fuzz/corpus/<target>/), replayed through the targets' own
// entry code: a fixed fault that comes back fails here, without a fuzzer.
// A broken check aborts the test with its message and the input's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/Fuzz_Support.h"
#include "fuzz/Targets.h"

namespace {

std::vector<std::string> Inputs(const std::string& Kind, const std::string& Target) {
  std::vector<std::string> Paths;
  const std::filesystem::path Directory = std::filesystem::path(VANTORIX_FUZZ_DIR) / Kind / Target;
  std::error_code Missing;
  for (const auto& Entry : std::filesystem::directory_iterator(Directory, Missing))
    if (Entry.is_regular_file()) Paths.push_back(Entry.path().string());
  std::sort(Paths.begin(), Paths.end());
  return Paths;
}

void Replay(const std::string& Kind, const std::string& Target) {
  for (const std::string& Path : Inputs(Kind, Target)) {
    Fuzz_Support::Name_Input(Path);
    ASSERT_TRUE(Fuzz_Targets::Run_Target(Target, Fuzz_Support::Read(Path))) << Target;
  }
  Fuzz_Support::Name_Input("");
}

class Fuzz_Inputs : public testing::TestWithParam<std::string> {};

TEST_P(Fuzz_Inputs, KeptFailuresStayFixed) { Replay("regressions", GetParam()); }

TEST_P(Fuzz_Inputs, SeedsRunClean) {
  ASSERT_FALSE(Inputs("corpus", GetParam()).empty()) << "no seeds for " << GetParam();
  Replay("corpus", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Targets, Fuzz_Inputs, testing::ValuesIn(Fuzz_Targets::Target_Names()),
                         [](const testing::TestParamInfo<std::string>& Info) {
                           return Info.param;
                         });

}  // namespace
