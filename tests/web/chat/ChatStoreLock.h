#pragma once

#include <sqlite3.h>

#include <filesystem>

namespace qf::web::chat {

// Another process writing to the chat store: while it holds the write lock,
// the store's own connection can read but not file.
class ChatStoreLock {
 public:
  explicit ChatStoreLock(const std::filesystem::path& store) {
    if (sqlite3_open(store.c_str(), &db_) == SQLITE_OK) {
      holding_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
  }
  ~ChatStoreLock() {
    release();
    sqlite3_close(db_);
  }
  ChatStoreLock(const ChatStoreLock&) = delete;
  ChatStoreLock& operator=(const ChatStoreLock&) = delete;

  bool holding() const { return holding_; }
  void release() {
    if (holding_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    holding_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool holding_ = false;
};

}  // namespace qf::web::chat
