#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace qf::uikit {
class ViewController;
}

namespace qf::session {

// What a trade-password flow hands from page to page. It holds passwords and
// identity data: nothing writes it to a log.
struct CheckObject {
  std::string bankCardNo;  // no blanks
  std::string userName;
  std::string cardId;
  // First entry of a new password, in comparison form.
  std::string md5Pass;
  // Current password (change flow), in submission form.
  std::string originPass;
  // Confirmed new password, in submission form.
  std::string passWord;
  std::string messageCode;
  std::string phoneNumber;
  // The secure keyboard's factor, so the next page need not fetch it again.
  std::string ranNum;
  // The page the flow returns to; not kept alive by the flow.
  std::weak_ptr<uikit::ViewController> markVc;
  bool noMatch = false;
  // Run after a successful verification (the trade-password page).
  std::function<void(const std::shared_ptr<uikit::ViewController>& page)> actionBlock;
  // (0, null) when the user leaves; (the success view's index, null) after success.
  std::function<void(int index, const nlohmann::json& object)> completeBlock;
};

}  // namespace qf::session
