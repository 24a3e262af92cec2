// Option 1: what the door is for, and the SysOp's settings in force.
#pragma once

namespace Vantorix {

void Product_Information();

}  // namespace Vantorix
