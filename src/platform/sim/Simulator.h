// Runs a varnok-sim script against the simulated desktop.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/Script.h"
#include "platform/sim/SimForm.h"
#include "platform/sim/SimInstance.h"
#include "platform/sim/SimWorld.h"

namespace varnok::ado {
class Connection;
}

namespace varnok::sim {

class Simulator {
 public:
  Simulator(std::ostream& out, std::vector<std::string> lines);
  ~Simulator();
  // 0 when the script ran to its end, 2 on a script error (message on `err`).
  int Run(std::ostream& err);

  using Words = std::vector<Word>;

 private:
  // Executes commands until `box` closes; with no box, until the script ends.
  void RunUntil(SimBox* box);
  // Executes the next command while `waiting` sleeps.
  void RunOne(SimInstance& waiting);
  // Executes the next command; false when the line holds none.
  bool Step();
  void Execute(const Words& words);
  SimInstance& Running();
  SimForm& FindForm(const std::string& name);
  SimControl& FindControl(const std::string& path, std::string* controlId = nullptr,
                          SimForm** form = nullptr);

  // The program and the desktop (Simulator.cpp).
  void Start(bool second);
  void StartCommand(const Words& w);
  void KillCommand(const Words& w);
  void TickCommand(const Words& w);
  void ScreenCommand(const Words& w);
  void OkCommand(const Words& w);
  void StateCommand(const Words& w);
  void ForeignCommand(const Words& w);
  void UsbCommand(const Words& w);
  // What the security key under a device ID does (Simulator.cpp).
  void FidoCommand(const Words& w);
  // Controls and forms (FormCommands.cpp).
  void ValueCommand(const Words& w);
  void TypeCommand(const Words& w);
  void SetCommand(const Words& w);
  void ControlCommand(const Words& w);  // click, pick, leave
  void SelectCommand(const Words& w);
  void HoverCommand(const Words& w);
  void FormCommand(const Words& w);  // dblclick, close
  void MenuCommand(const Words& w);
  // Keyboard and notification area (Input.cpp).
  void KeysCommand(const Words& w);
  void TakeCommand(const Words& w);
  void TrayCommand(const Words& w);
  // One key event: through the hooks, then (the base key of a combination going down) to
  // a global hot key, then to the program window in the foreground. False when a hook
  // kept it from everyone.
  bool KeyEvent(uint32_t vk, bool down, bool baseKey, std::vector<uint32_t>& held);
  // Drawn frames and the desktop's look (SkinCommands.cpp).
  SimForm& SurfaceForm(const std::string& name);
  void MouseCommand(const Words& w);
  void ActivateCommand(const Words& w);
  void RestoreCommand(const Words& w);  // the user restores a minimised window
  void ThemeCommand(const Words& w);
  void WorkAreaCommand(const Words& w);
  void PaintCommand(const Words& w);
  void SkinCommand(const Words& w);
  // A lock asked for from outside the program (LockRequestCommand.cpp).
  void LockRequestCommand(const Words& w);
  // The registry (RegistryCommands.cpp).
  void RegCommand(const Words& w);
  // The session and the machine (SessionCommands.cpp).
  void LoginManagerCommand(const Words& w);
  void DisplayCommand(const Words& w);
  void SessionCommand(const Words& w);
  void SystemCommand(const Words& w);
  void ScreenSaverCommand(const Words& w);
  void GrabCommand(const Words& w);
  void KeptCommand(const Words& w);
  // Delivers a trigger to every running program that watches the session.
  void ToWatchers(const std::function<void(platform::SessionEvents&)>& deliver);
  // The configuration file behind the program's back (DatabaseCommands.cpp).
  void DbCommand(const Words& w);

  SimWorld world_;
  std::vector<std::string> lines_;
  size_t next_ = 0;  // index of the next line to run
  std::unique_ptr<SimInstance> first_, second_;
  std::unique_ptr<ado::Connection> dbHolder_;  // another program's write lock on the file
};

// Script helpers shared by the command files.
int ToInt(const Word& w);
void Expect(const Simulator::Words& words, size_t count, const char* usage);

}  // namespace varnok::sim
