// The executable the BBS starts (Vantorix::Run: the options, or a run).
#include "door/Driver.h"

int main(int Count, char** Arguments) { return Vantorix::Run(Count, Arguments); }
