#include "listing/AllFiles.h"

namespace AllFiles {

// The listing arrives with the maintenance-run work; until then it writes nothing.
void Generate() {}

}  // namespace AllFiles
