#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accountkit/service/sqlTestList.h"

struct sqlite3;

namespace qf::accountkit {

// Reader of the kit's city database ("City.s3db" in the kit bundle).
class RQASsqlService {
 public:
  RQASsqlService() = default;
  // A database at another place (tests, a deployment's own copy).
  explicit RQASsqlService(std::filesystem::path file) : file_(std::move(file)) {}
  ~RQASsqlService();
  RQASsqlService(const RQASsqlService&) = delete;
  RQASsqlService& operator=(const RQASsqlService&) = delete;

  std::optional<std::filesystem::path> dataFilePath() const;
  bool openDB();
  // Rows {"sCode", "sName"}; empty when the file cannot be opened, none when
  // the query cannot be prepared.
  std::optional<std::vector<std::map<std::string, std::string>>> getCityListByProvinceCode(const std::string& provinceCode);
  // On the handle already open.
  bool createTestList(const sqlTestList& row);
  bool insertTestList(const sqlTestList& row);

 private:
  void closeDB();

  std::optional<std::filesystem::path> file_;
  sqlite3* database_ = nullptr;
};

}  // namespace qf::accountkit
