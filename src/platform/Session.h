// The desktop session and the machine's sleep, as the login manager and the display
// server report them: the session asks for the lock, the system is about to sleep or has
// resumed, the screen saver started. All of it is optional: without a login manager (or
// a display server without a screen saver) nothing is ever reported, the calls below do
// nothing, and one line in the event log says what is missing.
#pragma once

#include <string>
#include <string_view>

namespace varnok::platform {

// What the logic does when the session or the machine asks; called on the user-interface
// thread.
class SessionEvents {
 public:
  virtual ~SessionEvents() = default;
  // The session's lock request (a desktop's lock button, `loginctl lock-session`).
  virtual void SessionAsksForLock() = 0;
  // The system is about to sleep: sleep waits (within the login manager's limit) until
  // `LetSleepGoOnOnceLocked` has seen the lock hold.
  virtual void SystemAboutToSleep() = 0;
  // The system woke from sleep.
  virtual void SystemResumed() = 0;
  // The display server's screen saver turned on (idle timeout or `xset s activate`).
  virtual void ScreenSaverStarted() = 0;
  // While locked, another client of the display took the keyboard or the pointer from the
  // lock and the lock could not take them back at once (`taken`), or it holds both again.
  // On X11 a client that can rewrite the keymap and type through XTEST can do that.
  virtual void LockInputTaken(bool taken) = 0;
  // The login manager told the type of the program's session ("wayland", "x11", "tty"...).
  virtual void SessionTypeKnown(std::string_view type) = 0;
};

class Session {
 public:
  virtual ~Session() = default;
  // Starts reporting to `events` and holds the next sleep (as `HoldSleep`). Reports stop
  // when the session object goes.
  virtual void Watch(SessionEvents& events) = 0;
  // Sleep waits for the program from now on: a delay inhibitor is held (nothing new when
  // one is held already).
  virtual void HoldSleep() = 0;
  // Sleep may go on as soon as the lock cover is up over every monitor with the keyboard
  // and the pointer grabbed, never before; if that does not come within the time the
  // login manager grants, sleep goes on then anyway and the event log says why.
  virtual void LetSleepGoOnOnceLocked() = 0;
  // Sleep may go on now: there is no lock of the program's own to wait for.
  virtual void LetSleepGoOn() = 0;
  // The session's locked hint, read by desktops and `loginctl`.
  virtual void SetLockedHint(bool locked) = 0;
  // Asks the login manager to lock the program's session, so that the desktop's own locker
  // covers it (on Wayland, where the program cannot). False, with why in `why`, when there
  // is no login manager or no session of the program to ask; a refusal that comes later
  // is said in the event log.
  virtual bool LockSession(std::string& why) = 0;
};

}  // namespace varnok::platform
