// Dumps what the engine answers about each GSD file named on the command line
// (see GsdDump.h): two builds whose dumps of the same files are equal read
// those files alike.
#include <iostream>

#include "gsd/tests/GsdDump.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::cout << "== " << argv[i] << "\n" << pb::test::DumpGsdFile(argv[i]);
  return 0;
}
