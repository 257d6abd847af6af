#include "tracker/MsgBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/runtime/OwnFolder.h"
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

// Written under a name the walk does not send and linked to its final name
// only when complete and on disk, so a write cut short never leaves a file
// that could be sent with fields missing. Linking never replaces a file: on
// a clash the next free name is taken. Every name is the spool's own, in
// the folder's descriptor. The name written, or empty.
std::string writeSpoolFile(const platform::OwnFolder& folder, int64_t ms, const std::string& bytes) {
  const std::string temporary = std::to_string(ms) + ".tmp";
  // The spool holds the user's id, device ids and events: the owner's alone.
  int fd = ::openat(folder.descriptor(), temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                    0600);
  if (fd < 0) return {};
  ::fchmod(fd, 0600);  // a leftover of an earlier version may be wider
  bool written = true;
  for (size_t done = 0; written && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      written = false;
    }
  }
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  std::string saved;
  for (int64_t name = ms; written && saved.empty(); ++name) {
    std::string candidate = std::to_string(name);
    if (::linkat(folder.descriptor(), temporary.c_str(), folder.descriptor(), candidate.c_str(), 0) == 0) {
      saved = candidate;
    } else if (errno != EEXIST) {
      written = false;
    }
  }
  folder.removeFile(temporary);
  return saved;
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
  oversized = request.ByteSizeLong() > MsgSender::kMaxBody;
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
  const int64_t ms = getCurrentTimeMs();
  std::string path = dir + std::to_string(ms);
  if (k.saveLine != nullptr) logWithTag(k.name, k.saveLine, "saveToLocal", path.c_str());

  // The spool is the client's own folder below the sandbox's Documents,
  // made owner-only where missing and never reached through a link.
  const auto folder = platform::OwnFolder::inSandbox(
      std::filesystem::path("Documents") / "Unsent" / k.dirName / std::to_string(pri) / std::to_string(ext),
      platform::OwnFolder::Open::kCreate);
  std::string bytes;
  std::string saved;
  if (folder && request.SerializePartialToString(&bytes)) saved = writeSpoolFile(*folder, ms, bytes);
  if (saved.empty()) {
    logWithTag(k.name, "%s:Failed to write msg:%s", "saveToLocal", path.c_str());
    return false;
  }
  spoolPath = dir + saved;
  return true;
}

}  // namespace qf::tracker
