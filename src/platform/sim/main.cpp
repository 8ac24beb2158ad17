// varnok-sim: runs the program on a simulated desktop from a script and prints what it does.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/sim/Simulator.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: varnok-sim [SCRIPT]\n";
    return 2;
  }
  std::ifstream file;
  if (argc == 2) {
    file.open(argv[1]);
    if (!file) {
      std::cerr << "varnok-sim: cannot read " << argv[1] << '\n';
      return 2;
    }
  }
  std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  varnok::sim::Simulator sim(std::cout, std::move(lines));
  return sim.Run(std::cerr);
}
