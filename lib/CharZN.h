// Character helpers.
#pragma once

namespace CharZN {

// C - 32 for a..z; every other character, those above 127 included, as it is.
char Upper_Case(char C);

}  // namespace CharZN
