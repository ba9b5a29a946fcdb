/*
 * Passes the arguments on and returns shiftbot_main's result as exit code.
 */
#include "app/App.h"

int main(int argc, char** argv) { return shiftbot_main(argc, argv); }
