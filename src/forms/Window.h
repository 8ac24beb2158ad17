// Logic side of a window: loads its platform form on first use, as forms are, and
// decides its unload.
#pragma once

#include <memory>

#include "platform/Forms.h"
#include "platform/Platform.h"
#include "skin/FormHost.h"

namespace varnok::forms {

class Window : public platform::FormEvents {
 public:
  explicit Window(platform::Platform& platform) : platform_(platform) {}
  ~Window() override = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Loaded() const { return form_ != nullptr; }
  // The form, loaded (and its load handler run) when it is not yet.
  platform::Form& Form();
  // Loads the form for a window that may stay hidden: its skin control comes at its first
  // show, so a window never shown draws no title bar (nor loads the desktop's fonts for it).
  void LoadHidden();
  void Show();
  void Hide() { Form().Hide(); }
  // Runs the unload handler; the form goes unless the handler cancels. True when gone.
  bool Unload();

  void Form_CloseRequest() override { Unload(); }

  // The skin control the window wears; null when it wears none or is not loaded.
  skin::FormHost* Skin() { return skin_.get(); }

  // A window that wears the skin control hands it the mouse on its surface, its size changes
  // and the system menu's items.
  void Surface_MouseDown(int button, int shift, int x, int y) override;
  void Surface_MouseMove(int button, int shift, int x, int y) override;
  void Surface_MouseUp(int button, int shift, int x, int y) override;
  void Surface_DblClick() override;
  void Form_Resize() override;
  void Menu_Click(std::string_view item) override;

  // Ends the process at once; no handler of any window runs after it.
  [[noreturn]] void EndProgram();

 protected:
  virtual platform::FormLayout Layout() const = 0;
  virtual void Form_Load() {}
  virtual void Form_Unload(int& cancel) { (void)cancel; }
  // The stored properties of the skin control a layout with a drawn frame wears (the
  // property bag's text form); empty for every default.
  virtual std::string_view SkinProperties() const { return {}; }

  platform::Platform& platform_;

 private:
  void Load(bool skinNow);
  void AttachSkin(const platform::FormLayout& layout);

  std::unique_ptr<platform::Form> form_;
  std::unique_ptr<skin::FormHost> skin_;
  bool skinAtShow_ = false;  // loaded hidden, its skin control not attached yet
};

}  // namespace varnok::forms
