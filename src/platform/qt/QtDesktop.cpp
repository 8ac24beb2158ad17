#include "platform/qt/QtDesktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/QtForms.h"
#include "platform/qt/QtText.h"
#include "platform/qt/Twips.h"

namespace varnok::platform {

namespace {

QMessageBox::Icon IconOf(int style) {
  switch (style & 0x70) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

class QtTimer : public Timer {
 public:
  QtTimer(int intervalMs, std::function<void()> onTick) : timer_(new QTimer) {
    timer_->setInterval(intervalMs);
    // The callback lives in the connection, owned by the QTimer: a tick that drops this
    // Timer (its form unloads) does not destroy the function that is running.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(),
                     [tick = std::move(onTick)] { tick(); });
  }
  ~QtTimer() override { timer_->stop(); }

  // Enabling restarts the interval, as a timer switched on anew does.
  void SetEnabled(bool enabled) override { enabled ? timer_->start() : timer_->stop(); }
  bool Enabled() const override { return timer_->isActive(); }

 private:
  std::unique_ptr<QTimer, DeleteLater> timer_;
};

}  // namespace

QtDesktop::QtDesktop() {
  const char* trace = std::getenv("VARNOK_TRACE");
  trace_ = trace && std::string_view(trace) == "1";
}

void QtDesktop::MessageBox(const Form* owner, std::string_view text, std::string_view caption,
                           int style) {
  if (trace_) {
    // The simulated desktop's transcript line, so a test can tell which box is up.
    std::fprintf(stderr, "msgbox %s %d \"%.*s\" \"%.*s\"\n", owner ? owner->Name().c_str() : "-",
                 style, static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
  }
  // Not a child of the owner's widget: the owner may be unloaded while the box is open.
  QMessageBox box(IconOf(style), ToQ(caption), ToQ(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  // A title and a close button on the frame, as a message box has; no minimize or maximize.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  const auto* form = dynamic_cast<const QtForm*>(owner);
  if (form && form->Visible()) {
    box.winId();
    box.windowHandle()->setTransientParent(form->Widget()->windowHandle());
  }
  box.exec();
}

void QtDesktop::DoEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int QtDesktop::ScreenWidth() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() * TwipsPerPixelX() : 0;
}

int QtDesktop::ScreenHeight() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() * TwipsPerPixelY() : 0;
}

int QtDesktop::TwipsPerPixelX() const {
  return twips::PerPixelX();
}
int QtDesktop::TwipsPerPixelY() const {
  return twips::PerPixelY();
}

std::unique_ptr<Timer> QtDesktop::CreateTimer(std::string_view name, int intervalMs,
                                              std::function<void()> onTick) {
  (void)name;  // the name serves the simulated desktop's transcript
  return std::make_unique<QtTimer>(intervalMs, std::move(onTick));
}

}  // namespace varnok::platform
