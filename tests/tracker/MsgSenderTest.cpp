/*
 * Exercises the client side of a one-shot upload protocol against a local test collector: connect,
 * send a seven-byte header plus a protobuf body, then read a reply byte. Most tests call
 * sendToServer on a message object and check its result: 0 for accepted or nothing to send, 1 for
 * no connection, 2 for a failed send, 3 for a bad or absent reply. Two tests drive MsgSender
 * directly, in the order ConSvr, SendMsg, RcvRsp. The fixture ties them together by fixing the
 * wall clock and pointing the tracker at the collector, whose recorded connections are then
 * compared with the request.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/runtime/RunLoop.h"
#include "tests/support/net/TestCollector.h"
#include "tests/tracker/TrackerFixture.h"
#include "tracker/AppMsg.h"
#include "tracker/EnvMsg.h"
#include "tracker/EventMsg.h"
#include "tracker/KitUtil.h"
#include "tracker/MsgSender.h"
#include "tracker/MusicPlayMsg.h"
#include "tracker/VideoPlayMsg.h"
#include "tracker/WidgetMsg.h"

namespace qf::tracker {
namespace {

using testing::TestCollector;
using testing::TrackerFixture;
using Answer = TestCollector::Answer;

class MsgSenderTest : public TrackerFixture {
 protected:
  // The clock value fixes send_time at 1700000000000, these seconds in milliseconds. Tests compare
  // against that text, and requestOfBodySize counts on its 13 digits, so changing the value means
  // changing both.
  void SetUp() override {
    TrackerFixture::SetUp();
    // send_time is then a fixed 13-digit number.
    platform::RunLoop::main().setWallSeconds(1'700'000'000.0);
  }

  // The caller owns the collector and must hold it for as long as the test sends. If it could not
  // listen, the tracker's address is left as it was and the object is still returned, so a test
  // that depends on an optional address family checks listening() itself.
  std::unique_ptr<TestCollector> startCollector(TestCollector::Options options = {}) {
    auto collector = std::make_unique<TestCollector>(options);
    if (collector->listening()) useCollector(collector->address());
    return collector;
  }
};

// The values are picked for the byte comparison: false is explicitly set and so still takes two
// bytes (58 00), and 4294967295 is the largest 32-bit value, which needs a five-byte varint (ff ff
// ff ff 0f).
msg::EnvironmentRequest goldenRequest() {
  msg::EnvironmentRequest r;
  r.set_start_id("X_0");
  r.set_current_time(1);
  r.set_is_root(false);
  r.set_battery_status(4294967295u);
  return r;
}

// current_time and app_id are enough for AppMsg to go ahead and send. Without app_id, sendToServer
// stops before it connects.
msg::AppRequest senderAppRequest(const std::string& id = "app") {
  msg::AppRequest r;
  r.set_current_time(1);
  r.set_app_id(id);
  return r;
}

// Builds the expected seven bytes: type, a constant 2, the low byte of ext, then the body length
// in big-endian order. The cast drops the higher bits of ext, so 258 gives 02 and -1 gives ff. A
// body of 20000 bytes (0x4e20) ends the header with 00 00 4e 20.
std::string header(int type, int ext, size_t n) {
  std::string h{char(type), 2, char(ext)};
  h += char((n >> 24) & 0xff);
  h += char((n >> 16) & 0xff);
  h += char((n >> 8) & 0xff);
  h += char(n & 0xff);
  return h;
}

TEST_F(MsgSenderTest, GoldenFrameIsByteExact) {
  auto collector = startCollector();
  msg::EnvironmentRequest request = goldenRequest();
  MsgSender sender;
  ASSERT_TRUE(sender.ConSvr());
  // MsgSender frames the request just as given. The send_time property comes from the message
  // classes, which is why the expected body below has none.
  ASSERT_TRUE(sender.SendMsg(3, 2, request));
  EXPECT_EQ(sender.RcvRsp(), 0);
  ASSERT_TRUE(collector->waitForConnections(1));
  // Both literals contain zero bytes, so their lengths are passed explicitly; otherwise the string
  // would stop at the first zero. The length field 0x10 matches the 16 body bytes: 5 for start_id,
  // 2 for current_time, 2 for is_root and 7 for battery_status.
  std::string expected = std::string("\x03\x02\x02\x00\x00\x00\x10", 7) +
                         std::string("\x0a\x03\x58\x5f\x30\x10\x01\x58\x00\xa0\x01\xff\xff\xff\xff\x0f", 16);
  EXPECT_EQ(collector->connections()[0], expected);
}

// Every class frames its own type code and the low byte of its ext; the body
// is the request with one "send_time" appended as its last property.
TEST_F(MsgSenderTest, FrameAsTheCollectorSeesIt) {
  auto collector = startCollector();
  msg::EnvironmentRequest env = goldenRequest();
  msg::EventRequest event;
  event.set_current_time(1);
  event.set_app_id("a");
  msg::PlayRequest play;
  play.set_current_time(1);
  play.set_play_id("p");
  msg::MusicPlayRequest music;
  music.set_current_time(1);
  music.set_start_id("s");
  music.set_play_id("p");
  msg::WidgetRequest widget;
  widget.set_current_time(1);
  widget.set_widget_id("w");

  struct Case {
    std::unique_ptr<MsgBase> msg;
    int type;
    int extByte;
  };
  // The ext values cover truncation to one byte: 258 wraps to 02, -1 and 255 both become ff. The
  // order matters, since the checks after the loop take index 1 to be the AppMsg, both for the
  // recorded frame and for the static_cast.
  Case cases[6] = {
      {std::make_unique<EnvMsg>(env, 2, 0), 3, 0x02},
      {std::make_unique<AppMsg>(senderAppRequest(), 258, 1), 4, 0x02},
      {std::make_unique<EventMsg>(event, -1, 1), 5, 0xff},
      {std::make_unique<VideoPlayMsg>(play, 0, 1), 6, 0x00},
      {std::make_unique<MusicPlayMsg>(music, 255, 1), 7, 0xff},
      {std::make_unique<WidgetMsg>(widget, 3, 1), 8, 0x03},
  };
  for (size_t i = 0; i < 6; ++i) {
    auto& c = cases[i];
    EXPECT_EQ(c.msg->sendToServer(), 0) << c.type;
    // Row i is the connection at index i, so the test waits for i + 1 of them before reading it.
    // The size check that follows guards the indexing and substr.
    ASSERT_TRUE(collector->waitForConnections(i + 1));
    std::string frame = collector->connections()[i];
    ASSERT_GE(frame.size(), 7u);
    EXPECT_EQ(uint8_t(frame[0]), c.type);
    EXPECT_EQ(uint8_t(frame[1]), 2);
    EXPECT_EQ(uint8_t(frame[2]), c.extByte);
    EXPECT_EQ(frame.substr(0, 7), header(c.type, c.extByte, frame.size() - 7));
  }
  // The body is exactly the request as it now stands.
  msg::AppRequest sent;
  std::string frame = collector->connections()[1];
  ASSERT_TRUE(sent.ParseFromString(testing::frameBody(frame)));
  ASSERT_EQ(sent.props_size(), 1);
  EXPECT_EQ(sent.props(0).key(), "send_time");
  EXPECT_EQ(sent.props(0).value(), "1700000000000");
  EXPECT_EQ(static_cast<AppMsg&>(*cases[1].msg).request().SerializeAsString(), testing::frameBody(frame));
}

TEST_F(MsgSenderTest, ReplyByteDecidesTheResult) {
  // Just the first reply byte counts: 00 ff 01 02 is a success, while any other first byte listed,
  // or no byte at all, gives 3. Replies with a zero byte are built with an explicit length, as a
  // plain literal would come out empty.
  const struct {
    const char* name;
    TestCollector::Step step;
    int result;
  } cases[] = {
      {"00", TestCollector::reply(std::string(1, '\0')), 0},
      {"00 ff ..", TestCollector::reply(std::string("\x00\xff\x01\x02", 4)), 0},
      {"01", TestCollector::reply("\x01"), 3},
      {"80", TestCollector::reply("\x80"), 3},
      {"ff", TestCollector::reply("\xff"), 3},
      {"close without byte", TestCollector::answer(Answer::CloseNoByte), 3},
      {"reset", TestCollector::answer(Answer::Reset), 3},
      {"silence", TestCollector::answer(Answer::Silence), 3},
  };
  auto collector = startCollector();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Only the silent peer waits for the read time-out; every other reply
    // must decide the result however slowly it comes.
    const bool silent = std::string(cases[i].name) == "silence";
    useCollector(collector->address(), silent ? 0.3 : 120);
    collector->setScript({cases[i].step});
    AppMsg msg(senderAppRequest(), 2, 1);
    EXPECT_EQ(msg.sendToServer(), cases[i].result) << cases[i].name;
    ASSERT_TRUE(collector->waitForConnections(i + 1));
    // Whatever the reply, the whole frame went out on its own connection.
    EXPECT_EQ(testing::frameBody(collector->connections()[i]), msg.request().SerializeAsString());
  }
  // Eight rows less the two that begin with 00 leave six failures, each logging this line once.
  // Adding a failing row means raising the count.
  EXPECT_EQ(countLogged("[AppMsg] sendToServer:receive error"), 6u);
  EXPECT_TRUE(logged("[MsgSender] sock read error"));
}

TEST_F(MsgSenderTest, NoConnectionGivesOneAndAddsNoSendTime) {
  testing::ClosedPort closed;
  // A null second member marks a row without a log line of its own to check in the loop; the
  // resolver error is counted over all rows at the end. Error 111 is ECONNREFUSED on Linux.
  const std::pair<std::string, const char*> cases[] = {
      {closed.address(), "[MsgSender] ConSvr:ipv4 sock connect error:111"},
      {"nohost.invalid:80", nullptr},
      {"", nullptr},
      {"127.0.0.1:0", "[MsgSender] bad collector address:127.0.0.1:0"},
  };
  for (const auto& [address, line] : cases) {
    useCollector(address);
    AppMsg msg(senderAppRequest(), 2, 1);
    EXPECT_EQ(msg.sendToServer(), 1) << address;
    EXPECT_EQ(msg.request().props_size(), 0);
    if (line != nullptr) {
      EXPECT_TRUE(logged(line)) << line;
    }
  }
  EXPECT_EQ(countLogged("[MsgSender] error in getaddrinfo:Name or service not known"), 2u);
}

// A listener whose accept queue is full drops new connection requests, so
// the connect can only end by its time-out.
TEST_F(MsgSenderTest, ConnectTimeOutGivesOne) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0 so that the kernel picks a free one. getsockname then writes it back into
  // addr, which both the fillers and the collector address use.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::vector<int> fillers;
  // Linux still queues one connection with a backlog of 0, so three attempts are more than enough
  // to fill it. They are non-blocking because the later ones cannot complete, and their results
  // are ignored for that reason. The descriptors must stay open until the message under test has
  // timed out.
  for (int i = 0; i < 3; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers.push_back(fd);
  }
  useCollector("127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), 0.3);
  AppMsg msg(senderAppRequest(), 2, 1);
  EXPECT_EQ(msg.sendToServer(), 1);
  // Error 110 is ETIMEDOUT, which tells this case apart from the refused connection (111) in the
  // test above.
  EXPECT_TRUE(logged("[MsgSender] ConSvr:ipv4 sock connect error:110"));
  EXPECT_EQ(msg.request().props_size(), 0);
  for (int fd : fillers) ::close(fd);
  ::close(listener);
}

// A request lacking a required field is dropped before connecting and still returns 0, so a zero
// result alone does not prove delivery. That is why the log lines and the connection count are
// checked as well.
TEST_F(MsgSenderTest, MissingRequiredFieldsSendNothing) {
  auto collector = startCollector();
  msg::AppRequest noId;
  noId.set_current_time(1);
  msg::EnvironmentRequest noTime;
  noTime.set_start_id("s");
  msg::MusicPlayRequest noStart;
  noStart.set_current_time(1);
  noStart.set_play_id("p");
  AppMsg app(noId, 2, 1);
  EnvMsg env(noTime, 2, 0);
  MusicPlayMsg music(noStart, 2, 1);
  EXPECT_EQ(app.sendToServer(), 0);
  EXPECT_EQ(env.sendToServer(), 0);
  EXPECT_EQ(music.sendToServer(), 0);
  EXPECT_TRUE(logged("[AppMsg] sendToServer,no required fields"));
  EXPECT_TRUE(logged("[EnvMsg] sendToServer,no requried fields"));
  EXPECT_TRUE(logged("[MusicPlayMsg] sendToServer,no required fields"));
  // A later, complete message is the first the collector sees.
  AppMsg good(senderAppRequest("later"), 2, 1);
  EXPECT_EQ(good.sendToServer(), 0);
  ASSERT_TRUE(collector->waitForConnections(1));
  EXPECT_EQ(collector->connections().size(), 1u);
  EXPECT_EQ(app.request().props_size(), 0);
}

// send_time is added to the stored request, not to a temporary copy, so a retry keeps the earlier
// one. After a reply of 01 and a clock step of one second, the second body carries both
// 1700000000000 and 1700000001000, in that order.
TEST_F(MsgSenderTest, EveryConnectedAttemptAddsOneSendTime) {
  auto collector = startCollector();
  collector->setScript({TestCollector::reply("\x01"), TestCollector::reply(std::string(1, '\0'))});
  AppMsg msg(senderAppRequest(), 2, 1);
  EXPECT_EQ(msg.sendToServer(), 3);
  platform::RunLoop::main().advance(1.0);
  EXPECT_EQ(msg.sendToServer(), 0);
  ASSERT_EQ(msg.request().props_size(), 2);
  EXPECT_EQ(msg.request().props(0).value(), "1700000000000");
  EXPECT_EQ(msg.request().props(1).value(), "1700000001000");
  ASSERT_TRUE(collector->waitForConnections(2));
  msg::AppRequest second;
  ASSERT_TRUE(second.ParseFromString(testing::frameBody(collector->connections()[1])));
  EXPECT_EQ(second.props_size(), 2);
}

// Pads user_id until the body, with its send_time, has exactly `size` bytes.
msg::AppRequest requestOfBodySize(size_t size) {
  // The returned request has no send_time; it is measured on a copy that has one, because
  // sendToServer will add it. Size must be at least that of the copy with an empty pad, since
  // there is nothing to trim below that.
  msg::AppRequest r = senderAppRequest();
  std::string pad;
  for (;;) {
    r.set_user_id(pad);
    msg::AppRequest withTime = r;
    auto* p = withTime.add_props();
    p->set_key("send_time");
    p->set_value("1700000000000");
    size_t now = withTime.ByteSizeLong();
    if (now == size) return r;
    if (now < size) {
      // Appending the shortfall can overshoot, because the length prefix of user_id grows with the
      // text. For 20000 the prefix goes from one byte to three, so the next pass measures 20002
      // and two single-byte trims reach the target.
      pad.append(size - now, 'x');
    } else {
      pad.resize(pad.size() - 1);
    }
  }
}

// The limit applies to the body with its send_time and leaves out the header, so the largest frame
// is 20007 bytes. One byte more fails with 2 after the connection is already open.
TEST_F(MsgSenderTest, BodyLimitIsTwentyThousandBytes) {
  auto collector = startCollector();
  AppMsg atLimit(requestOfBodySize(20000), 2, 1);
  EXPECT_EQ(atLimit.sendToServer(), 0);
  ASSERT_TRUE(collector->waitForConnections(1));
  EXPECT_EQ(collector->connections()[0].size(), 7u + 20000u);
  EXPECT_EQ(collector->connections()[0].substr(0, 7), header(4, 2, 20000));

  AppMsg over(requestOfBodySize(20001), 2, 1);
  EXPECT_EQ(over.sendToServer(), 2);
  ASSERT_TRUE(collector->waitForConnections(2));
  EXPECT_EQ(collector->connections()[1], "");  // connected, then nothing sent
  EXPECT_TRUE(logged("[MsgSender] SendMsg:buffer size len too long"));
}

// The collector is gone by the time the frame goes out: no signal, result 2.
TEST_F(MsgSenderTest, CollectorClosingBeforeTheFrameGivesTwo) {
  auto collector = startCollector();
  collector->setScript({TestCollector::answer(Answer::ResetAtOnce)});
  msg::AppRequest request = requestOfBodySize(20000);
  MsgSender sender;
  ASSERT_TRUE(sender.ConSvr());
  // The release follows ConSvr so that the connect succeeds first, and the wait lets the reset
  // happen before SendMsg. This request has no send_time added, so its body is below 20000 bytes
  // and the failure comes from the socket, not from the length check.
  collector->release();
  ASSERT_TRUE(collector->waitForConnections(1));
  EXPECT_FALSE(sender.SendMsg(4, 2, request));
  EXPECT_TRUE(logged("[MsgSender] SendMsg:sock send error"));
  // The process is still here and the next attempt works.
  collector->setScript({TestCollector::reply(std::string(1, '\0'))});
  AppMsg next(senderAppRequest(), 2, 1);
  EXPECT_EQ(next.sendToServer(), 0);
}

TEST_F(MsgSenderTest, APeerThatStopsReadingGivesTwo) {
  auto collector = startCollector({.ipv6 = false, .receiveBuffer = 1024, .readChunk = 65536});
  // Replaces the settings made by startCollector with a 0.3 second time-out, so the blocked send
  // gives up quickly. The tiny receive buffer and the largest allowed body are there so that the
  // frame does not fit into the socket buffers.
  useCollector(collector->address(), 0.3);
  collector->setScript({TestCollector::answer(Answer::Stall)});
  AppMsg msg(requestOfBodySize(20000), 2, 1);
  EXPECT_EQ(msg.sendToServer(), 2);
  EXPECT_TRUE(logged("[MsgSender] SendMsg:sock send error"));
}

// Counterpart of the stalled peer: the reader is slow but keeps going, so the sender has to carry
// on until the last byte. Comparing whole bodies would reveal a partial write that was taken for a
// complete one.
TEST_F(MsgSenderTest, SlowReaderStillGetsTheWholeFrame) {
  auto collector = startCollector({.ipv6 = false, .receiveBuffer = 1024, .readChunk = 97});
  AppMsg msg(requestOfBodySize(20000), 2, 1);
  EXPECT_EQ(msg.sendToServer(), 0);
  ASSERT_TRUE(collector->waitForConnections(1));
  EXPECT_EQ(testing::frameBody(collector->connections()[0]), msg.request().SerializeAsString());
}

TEST_F(MsgSenderTest, IPv6LoopbackIsReachedOverIPv6) {
  auto collector = startCollector({.ipv6 = true});
  // startCollector leaves the tracker's address alone when IPv6 is unavailable, so the test must
  // stop here before it sends anything.
  if (!collector->listening()) GTEST_SKIP() << "no IPv6 loopback";
  // The brackets separate the address from the port, since an IPv6 address contains colons itself.
  for (std::string address : {"[::1]:" + std::to_string(collector->port())}) {
    useCollector(address);
    AppMsg msg(senderAppRequest(), 2, 1);
    EXPECT_EQ(msg.sendToServer(), 0);
  }
  ASSERT_TRUE(collector->waitForConnections(1));
  // A bare IPv6 address means port 80, where nothing of ours listens.
  useCollector("::1");
  AppMsg bare(senderAppRequest(), 2, 1);
  EXPECT_EQ(bare.sendToServer(), 1);
  EXPECT_TRUE(logged("[MsgSender] ConSvr:ipv6 sock connect error:111"));
}

}  // namespace
}  // namespace qf::tracker
