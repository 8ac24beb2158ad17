/*
 * Turns the blocking KeyOperations calls into requests that answer on the event loop. Each request
 * starts a detached thread that posts its result to a Mailbox eventfd, while a Deadline timerfd
 * marks the end of the time given. Whichever descriptor the FdWatcher reports first is delivered
 * to the callback, only once, and both watches are then dropped. The Mailbox is shared with the
 * thread, so it outlives a request destroyed before its worker finishes.
 */
#include "platform/linux/fido/LinuxSecurityKeys.h"

#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace varnok::platform {

namespace {

// What the worker and the request share; the last of the two to go closes the descriptor.
template <typename Result>
struct Mailbox {
  // Non-blocking, so that reading a counter that is still zero returns at once instead of blocking
  // the user-interface thread.
  Mailbox() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Mailbox() {
    if (fd >= 0) ::close(fd);
  }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  void Post(Result r) {
    {
      std::lock_guard lock(mutex);
      result = std::move(r);
    }
    // The result is stored under the lock before the counter is written, so the reader woken by
    // the write finds it.
    const uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
  }
  std::optional<Result> Take() {
    uint64_t count = 0;
    (void)!::read(fd, &count, sizeof count);
    std::lock_guard lock(mutex);
    // Empties the slot, so a second wake-up delivers nothing; nullopt when no result was posted.
    return std::exchange(result, std::nullopt);
  }

  int fd;
  std::mutex mutex;
  std::optional<Result> result;
};

class Deadline {
 public:
  explicit Deadline(int ms) : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    itimerspec when{};
    // For example, 1500 ms gives 1 s and 500000000 ns.
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // A zero time would disarm the timer: the shortest wait stands in.
    if (ms <= 0) when.it_value.tv_nsec = 1;
    // When timerfd_create failed, the timer is never armed.
    if (fd_ >= 0) ::timerfd_settime(fd_, 0, &when, nullptr);
  }
  ~Deadline() {
    if (fd_ >= 0) ::close(fd_);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

template <typename Result>
class ThreadRequest : public KeyRequest {
 public:
  using Done = std::function<void(const Result&)>;

  ThreadRequest(FdWatcher& watcher, int timeoutMs, Result timedOut, Done done)
      : mailbox_(std::make_shared<Mailbox<Result>>()),
        deadline_(timeoutMs),
        timedOut_(std::move(timedOut)),
        done_(std::move(done)) {
    // Capturing this works because both watches are members, destroyed with the request and reset
    // in Deliver.
    answer_ = watcher.WatchReadable(mailbox_->fd, [this] {
      if (auto r = mailbox_->Take()) Deliver(std::move(*r));
    });
    expiry_ = watcher.WatchReadable(deadline_.Fd(), [this] { Deliver(timedOut_); });
  }

  // Runs `work` on a thread of its own; it posts its answer to the mailbox.
  void Start(std::function<Result()> work) {
    // The thread holds its own reference to the mailbox, so Post stays valid after the request is
    // gone; the eventfd closes when the last holder releases it.
    std::thread([box = mailbox_, work = std::move(work)] { box->Post(work()); }).detach();
  }

 private:
  void Deliver(Result r) {
    // done_ is cleared by the first delivery, so a later answer or expiry is ignored.
    if (!done_) return;
    // Once only: the callback may destroy this request, so nothing of it is used after.
    answer_.reset();
    expiry_.reset();
    const Done done = std::exchange(done_, nullptr);
    done(r);
  }

  std::shared_ptr<Mailbox<Result>> mailbox_;
  Deadline deadline_;
  Result timedOut_;
  Done done_;
  std::unique_ptr<FdWatcher::Watch> answer_, expiry_;
};

}  // namespace

LinuxSecurityKeys::LinuxSecurityKeys(FdWatcher& watcher, std::shared_ptr<KeyOperations> operations)
    : watcher_(watcher), operations_(std::move(operations)) {}

bool LinuxSecurityKeys::IsSecurityKey(const std::string& deviceId) {
  return operations_->IsSecurityKey(deviceId);
}

std::unique_ptr<KeyRequest> LinuxSecurityKeys::Prove(const std::string& deviceId,
                                                     const Credential& credential, int timeoutMs,
                                                     ProofDone done) {
  auto request = std::make_unique<ThreadRequest<ProofResult>>(
      watcher_, timeoutMs, ProofResult{ProofOutcome::TimedOut, {}}, std::move(done));
  // The operations and arguments are captured by value, so the worker does not depend on this
  // object or on the caller's strings.
  request->Start([ops = operations_, deviceId, credential, timeoutMs] {
    return ops->Prove(deviceId, credential, timeoutMs);
  });
  return request;
}

std::unique_ptr<KeyRequest> LinuxSecurityKeys::MakeCredential(const std::string& deviceId,
                                                              int timeoutMs, BindDone done) {
  auto request = std::make_unique<ThreadRequest<BindResult>>(
      watcher_, timeoutMs, BindResult{BindOutcome::TouchTimedOut, {}, {}}, std::move(done));
  request->Start([ops = operations_, deviceId, timeoutMs] {
    return ops->MakeCredential(deviceId, timeoutMs);
  });
  return request;
}

}  // namespace varnok::platform
