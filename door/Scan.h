// The activity-log scan of the maintenance run.
#pragma once

namespace Vantorix {

// Records the uploads and downloads logged since the previous scan.
void Update_Activity();

}  // namespace Vantorix
