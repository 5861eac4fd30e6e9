// nandprog: the stand-in for the programmer's host software. Runs one production job on the
// simulated programmer; see --help.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/nandprog/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return nandprog::RunCli(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
