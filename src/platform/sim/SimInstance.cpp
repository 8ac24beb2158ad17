#include "platform/sim/SimInstance.h"

#include <sys/stat.h>

#include "platform/sim/SimForm.h"

namespace varnok::sim {

SimInstance::SimInstance(SimWorld& w, std::string prefix, bool previousInstance)
    : world(w), prefix_(std::move(prefix)), previousInstance_(previousInstance) {}

SimInstance::~SimInstance() {
  // The program's windows go before the instance that records them.
  ended = true;
  program.reset();
}

void SimInstance::Line(std::string_view line) const {
  world.transcript.Line(prefix_, line);
}

SimForm* SimInstance::FindForm(std::string_view name) const {
  auto it = forms.find(name);
  return it == forms.end() ? nullptr : it->second;
}

void SimInstance::MessageBox(const platform::Form* owner, std::string_view text,
                             std::string_view caption, int style) {
  Line("msgbox " + (owner ? owner->Name() : std::string("-")) + " " + std::to_string(style) + " " +
       Quote(caption) + " " + Quote(text));
  SimBox box{this};
  world.boxes.push_back(&box);
  struct Pop {
    SimWorld& w;
    SimBox* b;
    ~Pop() { std::erase(w.boxes, b); }
  } pop{world, &box};
  world.runModal(box);
}

std::unique_ptr<platform::Timer> SimInstance::CreateTimer(std::string_view name, int intervalMs,
                                                          std::function<void()> onTick) {
  return std::make_unique<SimTimer>(world, *this, std::string(name), intervalMs, std::move(onTick));
}

std::unique_ptr<platform::Form> SimInstance::Load(const platform::FormSpec& spec,
                                                  platform::FormEvents& events) {
  return std::make_unique<SimForm>(*this, spec, events);
}

bool SimInstance::FileExists(std::string_view path) const {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SimInstance::EndProgram() {
  Line("exit");
  ended = true;
  throw ProgramEnded{this};
}

}  // namespace varnok::sim
