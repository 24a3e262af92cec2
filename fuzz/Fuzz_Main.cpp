// One libFuzzer binary per target: VX_FUZZ_TARGET names the target's entry
// function (fuzz/CMakeLists.txt defines it per binary).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/Fuzz_Support.h"
#include "fuzz/Targets.h"

#ifndef VX_FUZZ_TARGET
#error "VX_FUZZ_TARGET must name the entry function"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  Fuzz_Targets::VX_FUZZ_TARGET(std::string(reinterpret_cast<const char*>(Data), Size));
  return 0;
}
