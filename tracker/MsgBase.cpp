#include "tracker/MsgBase.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tracker/KitTables.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgSender.h"

namespace qf::tracker {
namespace {

void addProperty(PropList* props, const char* key, const std::string& value) {
  msg::CommonMsg_Property* p = props->Add();
  p->set_key(key);
  p->set_value(value);
}

}  // namespace

void MsgBase::addCommonProperties(PropList* props, bool environmentKey) {
  const int32_t area = kitArea();
  addProperty(props, "olvan_version", kitVersion());
  addProperty(props, "olvan_sessionId", kitSessionId());
  if (area >= 0) {
    addProperty(props, "olvan_area", tables::regionCode(area));
    bool domestic = area == 0 || area == 1 || area == 2 || area == 4;
    addProperty(props, "olvan_domain", domestic ? "1" : "0");
  }
  addProperty(props, environmentKey ? "olvan_Region" : "olvan_region", kitRegion());
}

int MsgBase::sendRequest(google::protobuf::Message& request, PropList* props) {
  const MsgKind& k = kind();
  if (!hasRequiredFields()) {
    logWithTag(k.name, k.noFieldsLine, "sendToServer");
    return 0;
  }
  MsgSender sender;
  if (!sender.ConSvr()) return 1;
  addProperty(props, "send_time", std::to_string(getCurrentTimeMs()));
  if (!sender.SendMsg(k.typeCode, ext, request)) return 2;
  if (sender.RcvRsp() != 0) {
    logWithTag(k.name, "%s:receive error", "sendToServer");
    return 3;
  }
  return 0;
}

bool MsgBase::saveRequest(const google::protobuf::Message& request) {
  const MsgKind& k = kind();
  if (!hasRequiredFields()) {
    logWithTag(k.name, k.noFieldsLine, "saveToLocal");
    return true;
  }
  std::string dir = getDocumentsPath() + "/Unsent/" + k.dirName + "/" + std::to_string(pri) + "/" +
                    std::to_string(ext) + "/";
  makeDirs(dir, 0755);
  std::string path = dir + std::to_string(getCurrentTimeMs());
  if (k.saveLine != nullptr) logWithTag(k.name, k.saveLine, "saveToLocal", path.c_str());

  // Written under a name the walk skips and renamed when complete, so a write
  // cut short never leaves a file that could be sent with fields missing.
  std::string temporary = path + ".tmp";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    written = out.is_open() && request.SerializePartialToOstream(&out);
    out.flush();
    written = written && out.good();
  }
  if (written) written = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    logWithTag(k.name, "%s:Failed to write msg:%s", "saveToLocal", path.c_str());
    return false;
  }
  return true;
}

}  // namespace qf::tracker
