#pragma once

#include <sqlite3.h>

#include <filesystem>

namespace qf::web::chat {

// Another process reading the chat store: while it reads, the store's own
// connection can file rows but cannot commit them.
class ChatStoreReader {
 public:
  explicit ChatStoreReader(const std::filesystem::path& store) {
    if (sqlite3_open(store.c_str(), &db_) == SQLITE_OK) {
      reading_ = sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM ZQRChatAcceptEntity", nullptr, nullptr, nullptr) ==
                 SQLITE_OK;
    }
  }
  ~ChatStoreReader() {
    stop();
    sqlite3_close(db_);
  }
  ChatStoreReader(const ChatStoreReader&) = delete;
  ChatStoreReader& operator=(const ChatStoreReader&) = delete;

  bool reading() const { return reading_; }
  void stop() {
    if (reading_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reading_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool reading_ = false;
};

}  // namespace qf::web::chat
