#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DateText.h"

struct sqlite3;

namespace qf::platform {
class Timer;
}

namespace qf::web::chat {

class ZQRChatAcceptModel;

// The chat's local history: "chat.db" in Documents (mode 0600), one table
// of messages filed under the user id, read back in pages of 15, and all of
// it, pictures included, forgotten once the message filed last is 16 days
// old. A message is filed as it came, with the `undecoded` column set (a
// column added to older stores, whose rows read as decoded), until its
// decoding replaces the text in place. Main thread only.
//
// What the store is handed waits until it is committed: a message or a
// decoded text whose INSERT, UPDATE or COMMIT is refused (a full disk,
// another process's write lock, a folder that cannot hold the store) stays
// queued, in the order it came, and is filed again on a timer that backs
// off from kFirstRetrySeconds to kLastRetrySeconds, and with the next
// filing. A store SQLite can only read counts as one that cannot be opened;
// the user's own file is made writable (0600) before each open, whatever
// its mode, as its log and index are, and a link at the log's or the index's
// name is removed (the link alone), said in a Warning. The store closes (another sandbox's store opens, or the
// process ends) after one more try at what waits; only what it still
// refuses is lost, said in one Warning with its count and the cause of the
// last refusal. Writes are committed in short batches,
// so a process killed part way through a burst keeps every batch committed
// before, and the write-ahead log is checkpointed often, so that it never
// needs much more room than the writes since.
class dataManager : public std::enable_shared_from_this<dataManager> {
 public:
  static constexpr const char* kFileName = "chat.db";
  static constexpr int kPageSize = 15;
  static constexpr int kKeepDays = 15;
  // Writes of one batch at most: what a kill can take of a burst.
  static constexpr size_t kBatchWrites = 8;
  // The retry of refused writes backs off between these.
  static constexpr double kFirstRetrySeconds = 0.1;
  static constexpr double kLastRetrySeconds = 3.2;
  // How long a write waits for another connection's lock before it is
  // refused and left to the retry: short enough that the main loop never
  // stalls visibly, long enough for another writer's commit.
  static constexpr int kBusyTimeoutMs = 25;
  // Pages the log takes before it is checkpointed, and the most it keeps
  // once it is.
  static constexpr int kLogPages = 16;

  // The one instance; every call first runs the purge.
  static std::shared_ptr<dataManager> sharedManager();
  ~dataManager();
  dataManager(const dataManager&) = delete;
  dataManager& operator=(const dataManager&) = delete;

  // Files the model, after those still waiting, and gives it its row id
  // once the store takes it. The batch is committed when it holds
  // kBatchWrites writes, else once the turns already queued have run.
  void insertSingleChatData(const std::shared_ptr<ZQRChatAcceptModel>& model);
  // Commits the open batch. A commit that fails keeps none of its row ids
  // (SQLite hands them out again): its writes wait again, ahead of the rest,
  // and the answer is false.
  bool commitBatch();
  // Files each model in order as insertSingleChatData does, and commits.
  void insertMoneyChatData(const std::vector<std::shared_ptr<ZQRChatAcceptModel>>& models);
  // Newest first, at most 15 rows of the anchor's uid older than the
  // anchor: by (time, row id) when the anchor has an id, by time alone when
  // it has none, the newest when it has neither. Rows without a time come
  // after every timed one, by row id. The first two arguments are not read.
  // Only committed rows are read.
  std::vector<std::shared_ptr<ZQRChatAcceptModel>> selectDataWithUid(const std::string& uid, int pageSize,
                                                                     const ZQRChatAcceptModel& anchor);
  // The uid's undecoded committed rows, oldest first, at most `most`.
  std::vector<std::shared_ptr<ZQRChatAcceptModel>> undecodedRows(const std::string& uid, size_t most);
  // The model's content is now its decoded text: its row takes it in place,
  // in turn with the other writes. A message still waiting is filed with
  // it; one already said lost stays lost.
  void setDecoded(const std::shared_ptr<ZQRChatAcceptModel>& model);
  // The purge.
  void deleteDataWithId();
  static void removePicWithstrUrl(const std::string& fileName);
  // Whole days from the time text to the date, toward zero; none when the
  // text does not read.
  static std::optional<int> calcDaysFromBegin(foundation::Date begin, const std::string& end);

  // The filter of the last page query, for diagnostics.
  const std::string& pre() const { return pre_; }
  void setPre(std::string filter) { pre_ = std::move(filter); }

  // The store is open (making it when it is not).
  bool hasStore() { return open() != nullptr; }
  // Messages handed and not yet committed.
  size_t messagesWaiting() const;

 private:
  // A write handed to the store: the model's row filed, or its decoded
  // text put into its row.
  struct Write {
    std::shared_ptr<ZQRChatAcceptModel> model;
    bool decoding = false;
  };
  // Why the store last refused, for the word on what it lost.
  enum class Refusal { None, ReadOnly, Full, Locked, Damaged, CannotOpen, Failed };

  dataManager() = default;
  // The store of the current sandbox; a store of another sandbox is closed
  // first. None while it cannot be opened.
  sqlite3* open();
  sqlite3* openFile(const std::filesystem::path& path);
  // Ends the current sandbox's store: what waits is filed once more, the
  // open batch committed, and what is still refused said lost.
  void close();
  // Something was put in waiting_: filed now, or left to the retry.
  void handed();
  // Files what waits, and leaves the rest to the retry.
  void fileWaiting();
  // Files what waits, in order, while the open store takes it.
  void fileQueued();
  // A write of the batch was refused with this (primary) code.
  void refused(int code);
  // The store refused with this (primary) code.
  void noteRefusal(int code);
  // Checkpoints the log and truncates it.
  void giveBackLog();
  bool apply(const Write& write);
  bool insertRow(const std::shared_ptr<ZQRChatAcceptModel>& model);
  // commitBatch without the retry it may need.
  bool commit();
  // The open batch was refused: its writes wait again, ahead of the rest.
  void takeBackBatch();
  // Another try once the backoff's delay has passed.
  void scheduleRetry();
  static void reportLost(size_t messages, Refusal cause);

  sqlite3* db_ = nullptr;
  // The store's file: the sandbox's, whether or not it opens.
  std::filesystem::path path_;
  // A transaction of writes waits for its commit.
  bool batchOpen_ = false;
  std::vector<Write> batch_;
  // Handed and refused, or behind a refused one: filed in this order.
  std::deque<Write> waiting_;
  // The last refusal was another connection's lock: only the retry tries
  // again, so that the main loop waits on the lock once per retry.
  bool locked_ = false;
  // A damaged store that could not be set aside was said so.
  bool damageSaid_ = false;
  Refusal lastRefusal_ = Refusal::None;
  double retryDelay_ = kFirstRetrySeconds;
  std::shared_ptr<platform::Timer> retry_;
  std::string pre_;
};

}  // namespace qf::web::chat
