/*
 * Folds single ASCII letters by arithmetic, so no locale affects it.
 */
#include "lib/CharZN.h"

namespace CharZN {

char Upper_Case(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }

}  // namespace CharZN
