/*
 * Builds the member service's GET requests and names the record class each reply is decoded into.
 * The growth and summary calls first take the token and user id from the session and stop if
 * either is missing; the ladder call adds no parameters. The ladder and summary calls also pass a
 * function that sees the reply as JSON: one reshapes it, the other only hands it on.
 */
#include "features/mine/ZQRMemberNet.h"

#include <optional>
#include <string>
#include <utility>

#include "features/mine/ZQRGrowRecord.h"
#include "features/mine/ZQRMemberInfo.h"
#include "features/mine/ZQRMemberLevel.h"
#include "network/SessionRequests.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"

namespace qf::mine {
namespace {

using nlohmann::json;
using model::ZQRModelClass;
using network::ZQRNetworkManager;

struct MemberSession {
  std::string token;
  std::string userId;
};

// A token alone is not enough: without a user record, or with an empty uid, there is no session
// either.
std::optional<MemberSession> memberSession() {
  auto center = session::ZQRUserInfoCenter::share();
  auto token = center->token();
  std::string userId = center->userModel ? center->userModel->uid() : "";
  if (!token || token->empty() || userId.empty()) return std::nullopt;
  return MemberSession{*token, std::move(userId)};
}

}  // namespace

ZQRMemberNet::Task ZQRMemberNet::fetchMemberLevels(network::ZQRCompletion complete) {
  return ZQRNetworkManager::getRequestWithUrl(
      kLevelsPath, json::object(), true, ZQRModelClass::of<ZQRMemberLevel>(),
      [](const json& reply) {
        // ZQRMemberLevel reads its levels from a "list" key, so a `data` of [..] becomes {"list":
        // [..]}. A reply whose `data` is already an object passes unchanged.
        if (reply.is_object()) {
          if (auto it = reply.find("data"); it != reply.end() && it->is_array()) {
            json wrapped = reply;
            wrapped["data"] = json{{"list", *it}};
            return wrapped;
          }
        }
        return reply;
      },
      std::move(complete));
}

ZQRMemberNet::Task ZQRMemberNet::fetchMemberGrowRecordListWithPageNo(int64_t pageNo, network::ZQRCompletion complete) {
  auto session = memberSession();
  if (!session)
    return network::session_requests::failUnsent(nullptr, std::move(complete),
                                                 network::session_requests::noSessionError());
  json parameters = {{"version", "v1"},
                     {"token", session->token},
                     {"quorUserId", session->userId},
                     {"pageSize", kGrowPageSize},
                     {"currentPageNo", pageNo}};
  return ZQRNetworkManager::getRequestWithUrl(kGrowRecordsPath, parameters, true, ZQRModelClass::of<ZQRGrowRecord>(),
                                              std::move(complete));
}

ZQRMemberNet::Task ZQRMemberNet::fetchMemberInfo(std::function<void(const json& reply)> callback) {
  auto session = memberSession();
  // The null task is the caller's only sign that nothing was sent.
  if (!session) return nullptr;
  json parameters = {{"version", "v1"}, {"token", session->token}, {"quorUserId", session->userId}};
  return ZQRNetworkManager::getRequestWithUrl(
      kSummaryPath, parameters, false, ZQRModelClass::of<ZQRMemberInfo>(),
      [callback = std::move(callback)](const json& reply) {
        // The callback only listens, so the reply goes on unaltered; an empty callback is allowed.
        if (callback) callback(reply);
        return reply;
      },
      [](bool, std::shared_ptr<model::ZQRNetworkModel>) {});
}

}  // namespace qf::mine
