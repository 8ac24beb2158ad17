// A lock asked for from outside the program (`varnok --lock`): the running instance whose
// start went through takes it, as the real one's socket does, and the answer is printed.
#include "platform/sim/Simulator.h"

#include "forms/frmMain.h"

namespace varnok::sim {

void Simulator::LockRequestCommand(const Words& w) {
  Expect(w, 1, "lock-request");
  std::string answer = "no-instance";
  for (SimInstance* inst : {first_.get(), second_.get()})
    if (inst && !inst->ended && inst->program && inst->program->Started() &&
        inst->program->Main().Loaded())
      answer = inst->program->LockOnRequest() ? "locked" : "refused";
  world_.transcript.Line("", "lock-request " + answer);
}

}  // namespace varnok::sim
