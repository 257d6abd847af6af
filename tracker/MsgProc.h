#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tracker/MsgBase.h"
#include "tracker/RcvErrMsg.h"

namespace qf::platform {
class DispatchQueue;
}

namespace qf::tracker {

// The upload engine: sends queued messages one per second on one serial
// queue, spools what cannot go out, and on a second serial queue retries bad
// replies from memory and resends the spool. It owns every message it is
// given and deletes each exactly once.
class MsgProc {
 public:
  struct Options {
    // At most this many messages wait in memory in the queue and in the
    // receive-error list; more go to the spool at once, so nothing is dropped.
    size_t queueBound = 1000;
    size_t receiveErrorBound = 1000;
    // Pause between two tasks of a queue (default: the queue's own pause).
    std::function<void(platform::DispatchQueue&, double)> taskPause;
    // Pause in the middle of a walk (default: the queue's thread sleeps; no
    // wait when the main loop runs on a virtual clock).
    std::function<void(double)> walkPause;
  };

  static MsgProc& sharedMsgProc();

  MsgProc();
  explicit MsgProc(Options options);
  ~MsgProc();
  MsgProc(const MsgProc&) = delete;
  MsgProc& operator=(const MsgProc&) = delete;

  // Takes ownership and schedules the send, the retry walk and the spool walk.
  bool putInQueue(std::unique_ptr<MsgBase> msg);
  // The network became reachable: retry walk and spool walk after 1 s, with
  // any back-off of an unreachable collector forgotten.
  void procMsg();

  // The spool walk's read step: the message of type `typeIndex` (walk order,
  // 0 to 5) that `in` holds, or none when it does not parse.
  static std::unique_ptr<MsgBase> loadSpooled(int typeIndex, std::istream& in, int32_t ext, int32_t pri);
  static constexpr int kSpoolTypeCount = 6;

  size_t queuedCount() const;
  size_t receiveErrorCount() const;

 private:
  void procQue();
  void sndMsg(std::unique_ptr<MsgBase>& msg);
  void saveMsg(std::unique_ptr<MsgBase>& msg);
  // The walks return false when the collector could not be reached: the rest
  // waits for the next walk instead of costing one attempt per message.
  bool procRcvErr();
  // Asks for one retry walk and spool walk unless one is already waiting; not
  // before the back-off after an unreachable collector ends.
  void requestWalks(double delay);
  // `pending` keeps the pending-walk flag set until the walk starts.
  void scheduleWalk(double delay, std::shared_ptr<void> pending);
  double backoffLeft();
  void runWalks();
  bool procCached();
  bool sndCachedfiles(int index, int32_t pri, int32_t ext, const std::string& path);
  // False when the list is full; the message then stays with the caller.
  bool appendReceiveError(std::unique_ptr<MsgBase>& msg);
  bool inReceiveErrors(const std::string& spoolPath) const;
  // A frame over the protocol's size never goes out: the message ends here.
  bool dropIfOversized(std::unique_ptr<MsgBase>& msg);
  void pauseTask(platform::DispatchQueue& queue);
  void pauseWalk();

  Options options_;
  std::shared_ptr<platform::DispatchQueue> sque1;
  std::shared_ptr<platform::DispatchQueue> sque2;
  // What the queues' own tasks use: it stays valid while the destructor
  // waits for a running task, when the shared pointer is already empty.
  platform::DispatchQueue* procQueue_;
  platform::DispatchQueue* walkQueue_;
  mutable std::mutex _mlock;
  std::mutex mlockfile;
  mutable std::mutex mlockerr;
  std::deque<std::unique_ptr<MsgBase>> _msgque;
  std::vector<RcvErrMsg> _mremsg;
  std::shared_ptr<std::atomic<bool>> walkPending_ = std::make_shared<std::atomic<bool>>(false);
  // After a walk that could not reach the collector, the next one waits
  // `backoff_` seconds (doubling, capped) from then on the main loop's clock.
  std::mutex backoffLock_;
  double backoff_ = 0;
  double walkNotBefore_ = 0;
};

}  // namespace qf::tracker
