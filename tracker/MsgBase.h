#pragma once

#include <cstdint>
#include <string>

#include "CommonMsg.pb.h"

namespace google::protobuf {
class Message;
}

namespace qf::tracker {

using PropList = google::protobuf::RepeatedPtrField<msg::CommonMsg_Property>;

// What tells the six message classes apart on the wire and in the spool.
struct MsgKind {
  int32_t typeCode;         // frame byte 0
  const char* dirName;      // spool type directory
  const char* name;         // tag of the class's log lines
  const char* saveLine;     // extra line when spooling, or null
  const char* noFieldsLine; // refusal when required fields are missing
};

// One tracking request owned by the upload engine.
class MsgBase {
 public:
  MsgBase(int32_t ext, int32_t pri) : ext(ext), pri(pri) {}
  virtual ~MsgBase() = default;
  MsgBase(const MsgBase&) = delete;
  MsgBase& operator=(const MsgBase&) = delete;

  // 0 accepted (or nothing to send), 1 no connection, 2 not sent, 3 bad reply.
  virtual int sendToServer() = 0;
  // Writes a new spool file; true when written or when there was nothing to write.
  virtual bool saveToLocal() = 0;
  // Top-level required fields only; nested ones are not checked.
  virtual bool hasRequiredFields() const = 0;

  virtual const MsgKind& kind() const = 0;

  int32_t ext;
  int32_t pri;
  // The spool file that holds this message, empty while it has none. The
  // file stays until the collector accepts the message or it is given up.
  std::string spoolPath;
  // The last attempt found the frame over the protocol's size: no later
  // attempt can send it.
  bool oversized = false;

  // The kit's common properties, appended after the record's own. Every
  // build from a record ends with it; the environment message spells its
  // region key "olvan_Region".
  static void addCommonProperties(PropList* props, bool environmentKey);

 protected:
  int sendRequest(google::protobuf::Message& request, PropList* props);
  bool saveRequest(const google::protobuf::Message& request);
};

}  // namespace qf::tracker
