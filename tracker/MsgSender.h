#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace google::protobuf {
class Message;
}

namespace qf::tracker {

// One delivery attempt to the area's collector: resolve, connect, send one
// frame, read the reply, close. Made on the stack for every attempt.
class MsgSender {
 public:
  static constexpr size_t kMaxBody = 20000;
  static constexpr size_t kHeaderSize = 7;

  MsgSender();
  ~MsgSender();
  MsgSender(const MsgSender&) = delete;
  MsgSender& operator=(const MsgSender&) = delete;

  bool ConSvr();
  bool SendMsg(int32_t typeCode, int32_t ext, const google::protobuf::Message& request);
  // The reply's status byte (signed), or -1 when the read failed.
  int RcvRsp();

 private:
  void closeSocket();

  std::string tag_ = "MsgSender";
  std::string host_;
  uint16_t port_ = 80;
  sockaddr_in addr4_{};
  sockaddr_in6 addr6_{};
  int sock_ = -1;
  int32_t kind_ = 0;  // 0 no usable address, 1 IPv4, 2 IPv6
  double connectTimeout_ = 10;
  double sendTimeout_ = 10;
  double readTimeout_ = 10;
};

}  // namespace qf::tracker
