#include "door/Scan.h"

namespace Vantorix {

// The scan arrives with the maintenance-run work; until then it records nothing.
void Update_Activity() {}

}  // namespace Vantorix
