// Runs a varnok-sim script against the simulated desktop.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/Script.h"
#include "platform/sim/SimForm.h"
#include "platform/sim/SimInstance.h"
#include "platform/sim/SimWorld.h"

namespace varnok::sim {

class Simulator {
 public:
  Simulator(std::ostream& out, std::vector<std::string> lines);
  ~Simulator();
  // 0 when the script ran to its end, 2 on a script error (message on `err`).
  int Run(std::ostream& err);

 private:
  // Executes commands until `box` closes; with no box, until the script ends.
  void RunUntil(SimBox* box);
  void Execute(const std::vector<Word>& words);
  void Start(bool second);
  void PressKeys(const std::string& text);
  // One key event: through the hooks, then to the program window in the foreground.
  // False when a hook kept it from everyone.
  bool KeyEvent(int vk, bool down, std::vector<int>& held);
  SimInstance& Running();
  SimForm& FindForm(const std::string& name);
  SimControl& FindControl(const std::string& path, std::string* controlId = nullptr,
                          SimForm** form = nullptr);

  SimWorld world_;
  std::vector<std::string> lines_;
  size_t next_ = 0;  // index of the next line to run
  std::unique_ptr<SimInstance> first_, second_;
};

}  // namespace varnok::sim
