// The executable the BBS starts. Arguments other than --help and --version
// are ignored; the exit code is 0, but 1 for a maintenance run that did not
// complete.
#include "door/Driver.h"

int main(int Count, char** Arguments) { return Vantorix::Run(Count, Arguments); }
