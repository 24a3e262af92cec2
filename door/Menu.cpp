#include "door/Menu.h"

namespace Vantorix {

// The options arrive with the caller-run work; until then a visit ends at once.
void Menu(WC_Type::WC_User_Type&, DoorZND::Door_Sys_Type&) {}

}  // namespace Vantorix
