#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRGHUser.h"
#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::model {

// Sample model exercising key paths, value tables, nested models and lists.
class ZQRGHIssue : public ZQRNetworkModel {
 public:
  enum State { Open = 0, Closed = 1 };

  std::optional<std::string> URL;      // "url"
  std::optional<std::string> HTMLURL;  // "html_url"
  int64_t number = 0;
  State state = Open;
  std::optional<std::string> reporterLogin;  // "user.login"
  std::optional<ZQRGHUser> assignee;
  std::optional<std::vector<ZQRGHUser>> users;
  std::optional<foundation::Date> updatedAt;  // "updated_at"
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<foundation::Date> retrievedAt;  // set when mapped

  static std::shared_ptr<ZQRGHIssue> modelByTest();

 protected:
  void describe(ZQRModelMap& map) override;
  void didMap() override;
};

}  // namespace qf::model
