// Logic side of a window: loads its platform form on first use, as forms are, and
// decides its unload.
#pragma once

#include <memory>

#include "platform/Forms.h"
#include "platform/Platform.h"

namespace varnok::app {

class Window : public platform::FormEvents {
 public:
  explicit Window(platform::Platform& platform) : platform_(platform) {}
  ~Window() override = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Loaded() const { return form_ != nullptr; }
  // The form, loaded (and its load handler run) when it is not yet.
  platform::Form& Form();
  void Show() { Form().Show(); }
  void Hide() { Form().Hide(); }
  // Runs the unload handler; the form goes unless the handler cancels. True when gone.
  bool Unload();

  void Form_CloseRequest() override { Unload(); }

  // Ends the process at once; no handler of any window runs after it.
  [[noreturn]] void EndProgram();

 protected:
  virtual platform::FormLayout Layout() const = 0;
  virtual void Form_Load() {}
  virtual void Form_Unload(int& cancel) { (void)cancel; }

  platform::Platform& platform_;

 private:
  std::unique_ptr<platform::Form> form_;
};

}  // namespace varnok::app
