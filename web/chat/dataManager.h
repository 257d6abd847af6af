#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DateText.h"

struct sqlite3;

namespace qf::web::chat {

class ZQRChatAcceptModel;

// The chat's local history: "chat.db" in Documents (mode 0600), one table
// of messages filed under the user id, read back in pages of 15, and all of
// it, pictures included, forgotten once the message filed last is 16 days
// old. A message is filed as it came, with the `undecoded` column set (a
// column added to older stores, whose rows read as decoded), until its
// decoding replaces the text in place. Without a store (a folder that
// cannot hold it) inserts do nothing and pages are empty; the next use
// tries again. Main thread only.
class dataManager : public std::enable_shared_from_this<dataManager> {
 public:
  static constexpr const char* kFileName = "chat.db";
  static constexpr int kPageSize = 15;
  static constexpr int kKeepDays = 15;

  // The one instance; every call first runs the purge.
  static std::shared_ptr<dataManager> sharedManager();
  ~dataManager();
  dataManager(const dataManager&) = delete;
  dataManager& operator=(const dataManager&) = delete;

  // Files the model and gives it its row id. Rows filed one after another
  // within a turn of the main loop and the turns already queued behind it
  // are committed together when those have run (commitBatch); a crash
  // loses at most that batch.
  void insertSingleChatData(const std::shared_ptr<ZQRChatAcceptModel>& model);
  // Commits the rows filed since the last commit. A commit that fails keeps
  // none of their row ids (SQLite hands them out again): those messages are
  // filed again first thing in the next batch, and the ones that fail a
  // second time, or whose store closes first, are reported lost in one
  // Warning.
  void commitBatch();
  // One transaction for the whole list; when it fails no model keeps a row id.
  void insertMoneyChatData(const std::vector<std::shared_ptr<ZQRChatAcceptModel>>& models);
  // Newest first, at most 15 rows of the anchor's uid older than the
  // anchor: by (time, row id) when the anchor has an id, by time alone when
  // it has none, the newest when it has neither. Rows without a time come
  // after every timed one, by row id. The first two arguments are not read.
  std::vector<std::shared_ptr<ZQRChatAcceptModel>> selectDataWithUid(const std::string& uid, int pageSize,
                                                                     const ZQRChatAcceptModel& anchor);
  // The uid's undecoded rows, oldest first, at most `most`.
  std::vector<std::shared_ptr<ZQRChatAcceptModel>> undecodedRows(const std::string& uid, size_t most);
  // The row's decoded text replaces what came, committed with the batch of
  // its turn (as filed rows are); false when the row is gone or no longer
  // undecoded.
  bool setDecoded(int64_t storeId, const std::string& content);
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

 private:
  dataManager() = default;
  sqlite3* open();
  bool makeSchema();
  void close();
  // Opens the transaction of this turn's rows unless one is open.
  void beginBatch();
  bool insertRow(const std::shared_ptr<ZQRChatAcceptModel>& model);
  // Files the model in the open batch, if one is open, remembering it.
  void fileInBatch(const std::shared_ptr<ZQRChatAcceptModel>& model, bool again);
  static void reportLost(size_t messages);

  // A row of the open batch; `again` when a failed commit took it back once.
  struct BatchRow {
    std::shared_ptr<ZQRChatAcceptModel> model;
    bool again = false;
  };

  sqlite3* db_ = nullptr;
  // A transaction of filed rows waits for its commit.
  bool batchOpen_ = false;
  std::vector<BatchRow> batchRows_;
  // Taken back by a failed commit, filed again with the next batch.
  std::vector<std::shared_ptr<ZQRChatAcceptModel>> unfiled_;
  std::filesystem::path path_;
  std::string pre_;
};

}  // namespace qf::web::chat
