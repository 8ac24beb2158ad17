// Script commands on the registry, all under HKEY_LOCAL_MACHINE: what the user or another
// program changes there, what it holds, and a user without the right to change it.
#include "platform/sim/Simulator.h"
#include "platform/sim/Transcript.h"

namespace varnok::sim {

using platform::HKEY_LOCAL_MACHINE;

void Simulator::RegCommand(const Words& w) {
  const std::string action = w.size() > 1 ? w[1].text : "";
  RegistryStore& reg = world_.registry;
  if (action == "put") {
    Expect(w, 5, "reg put \"KEY\" \"NAME\" \"TEXT\"");
    RegValue value{platform::REG_SZ, std::vector<uint8_t>(w[4].text.begin(), w[4].text.end())};
    value.data.push_back(0);
    reg.Create(HKEY_LOCAL_MACHINE, w[2].text);
    reg.Set(HKEY_LOCAL_MACHINE, w[2].text, w[3].text, std::move(value));
  } else if (action == "remove") {
    Expect(w, 4, "reg remove \"KEY\" \"NAME\"");
    reg.Remove(HKEY_LOCAL_MACHINE, w[2].text, w[3].text);
  } else if (action == "show") {
    Expect(w, 4, "reg show \"KEY\" \"NAME\"");
    const RegValue* value = reg.Find(HKEY_LOCAL_MACHINE, w[2].text, w[3].text);
    world_.transcript.Line(
        "", "reg value " + Quote(w[2].text) + " " + Quote(w[3].text) + " " +
                (value ? std::to_string(value->type) + " " + Quote(ShowData(*value)) : "none"));
  } else if (action == "readonly") {
    Expect(w, 2, "reg readonly");
    reg.machineReadOnly = true;
  } else {
    throw ScriptError("usage: reg put|remove|show|readonly ...");
  }
}

}  // namespace varnok::sim
