#include "platform/qt/QtFdWatcher.h"

#include <QSocketNotifier>

namespace varnok::platform {

namespace {

class NotifierWatch : public FdWatcher::Watch {
 public:
  NotifierWatch(int fd, std::function<void()> onReadable)
      : notifier_(new QSocketNotifier(fd, QSocketNotifier::Read)) {
    // The callback lives in the connection, owned by the notifier: a callback that ends
    // its own watch does not destroy the function that is running.
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                     [call = std::move(onReadable)] { call(); });
  }
  ~NotifierWatch() override {
    // Possibly from inside the notifier's own signal: no further calls, deleted later.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
  }
  NotifierWatch(const NotifierWatch&) = delete;
  NotifierWatch& operator=(const NotifierWatch&) = delete;

 private:
  QSocketNotifier* notifier_;
};

}  // namespace

std::unique_ptr<FdWatcher::Watch> QtFdWatcher::WatchReadable(int fd,
                                                             std::function<void()> onReadable) {
  return std::make_unique<NotifierWatch>(fd, std::move(onReadable));
}

}  // namespace varnok::platform
