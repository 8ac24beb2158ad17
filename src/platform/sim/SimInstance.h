// One simulated program instance: its own process, forms and desktop view over the
// shared world, and the real program logic running on them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/Program.h"
#include "platform/sim/SimWorld.h"

namespace varnok::sim {

class SimForm;

class SimInstance : public platform::Desktop, public platform::Forms, public platform::Process {
 public:
  // `prefix` starts every transcript line of this instance ("" for the first).
  SimInstance(SimWorld& world, std::string prefix, bool previousInstance);
  ~SimInstance() override;

  void Line(std::string_view line) const;
  SimWorld& world;
  bool ended = false;
  std::unique_ptr<app::Program> program;

  // Loaded forms by name.
  std::map<std::string, SimForm*, std::less<>> forms;
  SimForm* FindForm(std::string_view name) const;
  uintptr_t NextHandle() { return world.nextHandle++; }

  // Desktop
  void MessageBox(const platform::Form* owner, std::string_view text, std::string_view caption,
                  int style) override;
  void DoEvents() override {}
  int ScreenWidth() const override { return world.screenWidthPx * world.twipsPerPixel; }
  int ScreenHeight() const override { return world.screenHeightPx * world.twipsPerPixel; }
  int TwipsPerPixelX() const override { return world.twipsPerPixel; }
  int TwipsPerPixelY() const override { return world.twipsPerPixel; }
  std::unique_ptr<platform::Timer> CreateTimer(std::string_view name, int intervalMs,
                                               std::function<void()> onTick) override;

  // Forms
  std::unique_ptr<platform::Form> Load(const platform::FormSpec& spec,
                                       platform::FormEvents& events) override;
  void HideFromTaskList() override { Line("tasklist hide"); }

  // Process
  std::string ExeDirectory() const override { return world.exeDir; }
  std::string ExeName() const override { return "varnok"; }
  bool PrevInstance() override { return previousInstance_; }
  bool FileExists(std::string_view path) const override;
  [[noreturn]] void EndProgram() override;

 private:
  std::string prefix_;
  bool previousInstance_;
};

}  // namespace varnok::sim
