/*
 * Drives HttpTransport against servers on the loopback interface and checks three things: the
 * bytes that reach the server, the one HttpOutcome the caller gets, and the files left behind. A
 * test usually builds a request with get() and passes it to exchange(), which pumps the main loop
 * until the completion has run; the outcome is then compared with what the server recorded. Tests
 * that must act between sending and completion call send themselves and turn the loop by hand.
 * Where they need the request to stay unanswered, hold() comes before the send,
 * waitForHeldRequest() before the step under test, and release() after it. The TLS tests add
 * certificates made for each test, and the last one exercises Reachability, which uses the same
 * main loop.
 */
#include "platform/net/HttpTransport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>
#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/net/CookieJar.h"
#include "platform/net/Reachability.h"
#include "platform/runtime/RunLoop.h"
#include "tests/support/net/CertificateFactory.h"
#include "tests/support/net/LoopbackServer.h"
#include "tests/platform/net/HttpTransportFixture.h"
#include "tests/support/net/PumpUntil.h"
#include "tests/support/net/RawPeer.h"
#include "tests/support/net/ScopedTransportTimeout.h"

namespace qf::platform {
namespace {

using testing::CertificateFactory;
using testing::LoopbackServer;
using testing::pumpUntil;
using testing::RawPeer;
using testing::Reply;
namespace fs = std::filesystem;
using namespace std::string_literals;


TEST_F(HttpTransportTest, SendsHeadersIncludingEmptyOnesAndNoDefaultAccept) {
  auto server = LoopbackServer::http();
  HttpRequest r = get(server->baseUrl() + "/h");
  r.headers = {{"Extensions", ""}, {"User-Agent", "agent/1"}};
  HttpOutcome o = exchange(r);
  // The streamed text is evaluated only if the check fails, which is when the outcome has an error
  // to read.
  ASSERT_TRUE(o.ok()) << o.error->description;
  EXPECT_EQ(o.status, 200);
  EXPECT_EQ(o.bodyText(), R"({"result":1})");
  EXPECT_EQ(o.header("content-type"), "application/json");
  auto seen = server->lastRequest().value();
  ASSERT_EQ(server->rawHeads().size(), 1u);
  // The exact line is looked for in the raw head because libcurl drops a custom header written as
  // a name, a colon and nothing more; an empty value needs its own form to be sent at all.
  EXPECT_NE(server->rawHeads()[0].find("\r\nExtensions:\r\n"), std::string::npos) << server->rawHeads()[0];
  EXPECT_EQ(seen.header("User-Agent"), "agent/1");
  // libcurl adds an Accept header of its own unless told not to, so its absence has to be brought
  // about by the transport.
  EXPECT_FALSE(seen.hasHeader("Accept"));
  EXPECT_FALSE(seen.hasHeader("Cookie"));
}

// The same form fields are sent twice, first as a GET and then as a POST, and the server must
// decode the same map both times, wherever the fields travelled.
TEST_F(HttpTransportTest, FormFieldsGoToTheQueryOfAGetAndTheBodyOfAPost) {
  auto server = LoopbackServer::http();
  HttpRequest r = get(server->baseUrl() + "/f");
  r.bodyKind = HttpRequest::BodyKind::Form;
  // These names and values break if they are not escaped. Left as it is, "a b=c&d=e" would be read
  // as two fields, "a b" with the value "c" and "d" with the value "e". The second pair does the
  // same check for bytes beyond ASCII.
  r.formFields = {{"a b", "c&d=e"}, {"utf", "中文"}};
  ASSERT_TRUE(exchange(r).ok());
  std::map<std::string, std::string> expected{{"a b", "c&d=e"}, {"utf", "中文"}};
  EXPECT_EQ(server->lastRequest()->method, "GET");
  EXPECT_EQ(server->lastRequest()->paramMap(), expected);
  // exchange() takes its request by value, so r is still whole here and only the method changes.
  r.method = "POST";
  ASSERT_TRUE(exchange(r).ok());
  EXPECT_EQ(server->lastRequest()->method, "POST");
  // The bare path shows that the fields left the query for the body and were not sent in both
  // places.
  EXPECT_EQ(server->lastRequest()->target, "/f");
  EXPECT_EQ(server->lastRequest()->paramMap(), expected);
}

// One awkward byte string goes through three kinds of body: bytes held in memory, a file, and the
// parts of a multipart form.
TEST_F(HttpTransportTest, RawMultipartAndFileBodiesArriveByteExact) {
  auto server = LoopbackServer::http();
  // The length is given because the string starts with a NUL, where the constructor without a
  // length would stop and yield an empty string. The line break followed by two dashes resembles
  // the start of a multipart delimiter, so a body that is split or rewritten on the way shows up
  // in the comparison.
  const std::string binary("\x00\x01\xff\r\n--x\x00end", 12);

  HttpRequest raw = get(server->baseUrl() + "/raw");
  raw.method = "POST";
  raw.bodyKind = HttpRequest::BodyKind::Bytes;
  raw.bytes.assign(binary.begin(), binary.end());
  raw.headers = {{"Content-Type", "application/octet-stream"}};
  ASSERT_TRUE(exchange(raw).ok());
  EXPECT_EQ(server->lastRequest()->body, binary);

  fs::path file = dir_ / "upload.bin";
  // The stream is a temporary that closes at the end of this statement, so the whole file is on
  // disk before the transport opens it. The multipart request further down reads the same file
  // again.
  std::ofstream(file, std::ios::binary) << binary << std::string(100000, 'z');
  HttpRequest streamed = get(server->baseUrl() + "/file");
  streamed.method = "POST";
  streamed.bodyKind = HttpRequest::BodyKind::File;
  streamed.bodyFile = file;
  streamed.headers = {{"Content-Type", "application/octet-stream"}};
  ASSERT_TRUE(exchange(streamed).ok());
  EXPECT_EQ(server->lastRequest()->body, binary + std::string(100000, 'z'));

  HttpRequest multi = get(server->baseUrl() + "/multi");
  multi.method = "POST";
  multi.bodyKind = HttpRequest::BodyKind::Multipart;
  MultipartPart text;
  text.field = "note";
  text.bytes = {'h', 'i'};
  MultipartPart bytes;
  bytes.field = "photo";
  bytes.fileName = "a.jpg";
  bytes.contentType = "image/jpeg";
  bytes.bytes.assign(binary.begin(), binary.end());
  MultipartPart fromDisk;
  fromDisk.field = "doc";
  fromDisk.fileName = "doc.bin";
  fromDisk.file = file;
  // The three parts cover the separate ways to fill one: bytes with no file name, bytes with a
  // file name and type, and content read from disk.
  multi.parts = {text, bytes, fromDisk};
  ASSERT_TRUE(exchange(multi).ok());
  auto parts = server->lastRequest()->parts;
  // The count is checked on the list itself, because the map built next would merge two parts of
  // the same name and hide a duplicate.
  ASSERT_EQ(parts.size(), 3u);
  std::map<std::string, testing::RecordedPart> byName;
  for (auto& p : parts) byName[p.name] = p;
  EXPECT_EQ(byName["note"].content, "hi");
  EXPECT_EQ(byName["photo"].content, binary);
  EXPECT_EQ(byName["photo"].fileName, "a.jpg");
  EXPECT_EQ(byName["photo"].contentType, "image/jpeg");
  EXPECT_EQ(byName["doc"].content, binary + std::string(100000, 'z'));
  EXPECT_EQ(byName["doc"].fileName, "doc.bin");
}

// The path lies in the test's own fresh folder, so the file is sure to be missing. The failure
// must carry the file's own error code and not one about the connection, and the server must see
// no request.
TEST_F(HttpTransportTest, MissingUploadFileFailsWithoutSending) {
  auto server = LoopbackServer::http();
  HttpRequest r = get(server->baseUrl() + "/file");
  r.method = "POST";
  r.bodyKind = HttpRequest::BodyKind::File;
  r.bodyFile = dir_ / "absent.bin";
  HttpOutcome o = exchange(r);
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error->code, kHttpErrorFileDoesNotExist);
  EXPECT_EQ(server->requestCount(), 0u);
}

// Three failures in turn: an error status, a refused connection and a time-out. The first is a
// full reply, so its status and body stay readable beside the error.
TEST_F(HttpTransportTest, FailuresCarryTheirCodes) {
  auto server = LoopbackServer::http();
  server->route("/missing", Reply::text("nope", "text/plain", 404));
  HttpOutcome notFound = exchange(get(server->baseUrl() + "/missing"));
  ASSERT_FALSE(notFound.ok());
  EXPECT_EQ(notFound.error->domain, kHttpErrorDomain);
  EXPECT_EQ(notFound.error->code, kHttpErrorBadServerResponse);
  EXPECT_EQ(notFound.status, 404);
  EXPECT_EQ(notFound.bodyText(), "nope");

  // The URL outlives the server it came from. The server is destroyed at the end of the inner
  // scope, which leaves a well-formed address with nothing listening on its port.
  std::string closedUrl;
  {
    auto gone = LoopbackServer::http();
    closedUrl = gone->baseUrl() + "/x";
  }
  HttpOutcome refused = exchange(get(closedUrl));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error->code, kHttpErrorCannotConnect);

  // From here the server keeps its answers back, so the request's own time-out of 0.3 is what ends
  // the exchange.
  server->hold();
  HttpRequest slow = get(server->baseUrl() + "/slow");
  slow.timeout = 0.3;
  HttpOutcome timedOut = exchange(slow);
  ASSERT_FALSE(timedOut.ok());
  EXPECT_EQ(timedOut.error->code, kHttpErrorTimedOut);
  server->release();
}

TEST_F(HttpTransportTest, AnAnswerThatIsNotHttpCannotBeParsed) {
  // The last answer is well-formed HTTP, yet it fails too: a 1xx status only announces that a
  // final reply will follow, and here none does.
  for (const char* answer : {"SSH-2.0-OpenSSH_9.2\r\n", "\x16\x03\x01\x02\x00garbage\r\n\r\n",
                             "HTTP/1.1 199 Odd\r\nContent-Length: 0\r\n\r\n"}) {
    RawPeer peer(answer);
    HttpOutcome o = exchange(get(peer.url()));
    ASSERT_FALSE(o.ok()) << answer;
    EXPECT_EQ(o.error->code, kHttpErrorCannotParseResponse) << answer << ": " << o.error->description;
  }
  // A URL curl cannot use is still a bad URL.
  HttpOutcome bad = exchange(get("ftp://127.0.0.1/x"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error->code, kHttpErrorBadURL);
}

// A reply the transfer broke off, or whose head it refused, keeps the status
// that came first and its error, and is not whole; a reply that came whole
// is, whatever its status. The web container reads a page by this.
TEST_F(HttpTransportTest, AReplyCutShortOrWithARefusedHeadIsNotWhole) {
  for (const auto& reply : testing::brokenReplies()) {
    // Puts the reply's name into each failure message below. It matters in a loop like this, since
    // a failing ASSERT leaves the whole test and the replies after it are not tried.
    SCOPED_TRACE(reply.name);
    RawPeer peer(reply.bytes);
    for (bool follow : {true, false}) {
      HttpRequest r = get(peer.url());
      r.followRedirects = follow;
      HttpOutcome o = exchange(r);
      ASSERT_FALSE(o.ok());
      EXPECT_FALSE(o.arrivedWhole()) << o.error->code << " " << o.error->description;
      // The status survives the failure, so a caller that looks at the status alone would take a
      // broken reply for a good one; arrivedWhole() tells them apart.
      EXPECT_EQ(o.status, reply.status);
      EXPECT_TRUE(o.redirectUrl.empty()) << o.redirectUrl.size();
    }
    // One connection for each value of follow makes two. A redirect followed back to this peer
    // would add another.
    EXPECT_EQ(peer.connections(), 2u) << "no redirect followed";
  }
  // The counterpart to the broken replies: Content-Length 4 matches the four bytes of "gone", so
  // the reply is whole although its 404 makes ok() false.
  RawPeer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
  HttpOutcome notFound = exchange(get(missing.url()));
  EXPECT_EQ(notFound.status, 404);
  EXPECT_FALSE(notFound.ok());
  EXPECT_TRUE(notFound.arrivedWhole());
  EXPECT_EQ(notFound.bodyText(), "gone");
}

// One head per reply, as libcurl reads it: a chunked body's trailer gives no
// redirect, cookie or type; a final 101 is no reply; a lower-case status
// line after an interim head starts the head that must end.
TEST_F(HttpTransportTest, OnlyTheFinalHeadBeforeTheBodyIsTheReplysHead) {
  auto landing = LoopbackServer::http();
  landing->route("/landed", Reply::text("landed", "text/plain"));
  // A redirect that must not be followed points here. The reply is valid, with 7 bytes as
  // announced, so a wrong turn would complete normally and be caught by the text of the body and
  // by the connection count at the end.
  RawPeer trap("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ntrapped");
  const std::string landed = landing->baseUrl() + "/landed";
  using Read = testing::HeadReply::Read;
  for (const auto& reply : testing::headReplies(landed, trap.url("/trap"))) {
    SCOPED_TRACE(reply.name);
    RawPeer peer(reply.bytes);
    for (bool follow : {true, false}) {
      SCOPED_TRACE(follow ? "followed" : "not followed");
      // The landing server is shared by all the replies and its count keeps growing, so a followed
      // redirect is measured as one more than the count taken here.
      const size_t landings = landing->requestCount();
      HttpRequest r = get(peer.url());
      r.followRedirects = follow;
      // A new jar for each exchange keeps one reply's cookies out of the next check. exchange()
      // gets a copy of the request, but the copy points to this same jar, which is how the test
      // can see what was stored.
      r.cookies = std::make_shared<CookieJar>();
      HttpOutcome o = exchange(r);
      EXPECT_FALSE(r.cookies->cookieNamed("trailer"));
      switch (reply.read) {
        case Read::Redirect:
          EXPECT_TRUE(r.cookies->cookieNamed("head"));
          if (follow) {
            ASSERT_TRUE(o.ok()) << o.error->description;
            EXPECT_EQ(o.bodyText(), "landed");
            ASSERT_EQ(landing->requestCount(), landings + 1);
            // Cookies are not kept apart by port, so the one set by the peer's redirect goes along
            // to the landing server on the same host.
            EXPECT_EQ(landing->lastRequest()->header("Cookie"), "head=1");
          } else {
            // Without following, the 302 is itself the final reply: it is whole, and redirectUrl
            // hands its target to the caller.
            EXPECT_TRUE(o.arrivedWhole());
            EXPECT_EQ(o.status, 302);
            EXPECT_EQ(o.redirectUrl, landed);
            EXPECT_EQ(o.header("Location"), landed);
            EXPECT_EQ(o.header("Content-Type"), "text/plain");
          }
          break;
        case Read::Failure:
          ASSERT_FALSE(o.ok());
          EXPECT_FALSE(o.arrivedWhole()) << o.status << " " << o.error->description;
          EXPECT_EQ(o.bodyText(), "");
          EXPECT_TRUE(o.redirectUrl.empty());
          break;
        case Read::Page:
          ASSERT_TRUE(o.ok()) << o.error->description;
          EXPECT_EQ(o.status, 200);
          EXPECT_EQ(o.bodyText(), reply.page);
          break;
      }
    }
  }
  // Checked once after the loop, so it covers every reply, followed or not.
  EXPECT_EQ(trap.connections(), 0u);
}

// Fields of an interim head are that interim reply's alone, and a head cut
// before its blank line gives none: no cookie is stored or sent from them,
// on a redirect's hop or on the next request, and no redirect or type is
// read from them. The final head's cookie is. A line that begins with a
// bare CR, in any head, fails the reply.
TEST_F(HttpTransportTest, CookiesRedirectsAndTypesComeFromTheFinalHeadOnceItEnded) {
  auto landing = LoopbackServer::http();
  landing->route("/landed", Reply::text("landed", "text/plain"));
  RawPeer trap("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ntrapped");
  const std::string landed = landing->baseUrl() + "/landed";
  using Read = testing::HeadReply::Read;
  for (const auto& reply : testing::cookieReplies(landed, trap.url("/trap"))) {
    SCOPED_TRACE(reply.name);
    RawPeer peer(reply.bytes);
    for (bool follow : {true, false}) {
      SCOPED_TRACE(follow ? "followed" : "not followed");
      const size_t landings = landing->requestCount();
      HttpRequest r = get(peer.url());
      r.followRedirects = follow;
      r.cookies = std::make_shared<CookieJar>();
      HttpOutcome o = exchange(r);
      EXPECT_FALSE(r.cookies->cookieNamed("early"));
      std::string held;
      // Joins the jar's cookies in the form of a Cookie header, such as "a=1; b=2". That lets
      // reply.kept serve as the expected value for the jar, for the hop and for the next request.
      for (const auto& c : r.cookies->allCookies()) held += (held.empty() ? "" : "; ") + c.name + "=" + c.value;
      EXPECT_EQ(held, reply.kept) << "what the jar holds";
      // Only the interim head's values are ruled out here, as these two checks run for redirects,
      // failures and pages alike, and the right value differs between them.
      EXPECT_NE(o.header("Content-Type"), "text/early");
      EXPECT_NE(o.header("Location"), trap.url("/trap"));
      switch (reply.read) {
        case Read::Redirect:
          if (follow) {
            ASSERT_TRUE(o.ok()) << o.error->description;
            EXPECT_EQ(o.bodyText(), "landed");
            ASSERT_EQ(landing->requestCount(), landings + 1);
            EXPECT_EQ(landing->lastRequest()->header("Cookie"), reply.kept) << "the hop";
          } else {
            EXPECT_TRUE(o.arrivedWhole());
            EXPECT_EQ(o.redirectUrl, landed);
          }
          break;
        case Read::Failure:
          EXPECT_FALSE(o.arrivedWhole()) << o.status;
          // front() is evaluated only when the check fails, and then there is at least one header
          // to name.
          EXPECT_TRUE(o.headers.empty()) << o.headers.front().first;
          EXPECT_TRUE(o.redirectUrl.empty());
          EXPECT_EQ(landing->requestCount(), landings) << "no redirect followed";
          break;
        case Read::Page:
          EXPECT_TRUE(o.arrivedWhole()) << o.error->description;
          EXPECT_EQ(o.bodyText(), reply.page);
          EXPECT_TRUE(o.redirectUrl.empty());
          break;
      }
      // A separate request with the same jar shows what was really stored; a cookie could be held
      // back on the hop and still leak out later.
      HttpRequest next = get(landed);
      next.cookies = r.cookies;
      ASSERT_TRUE(exchange(next).ok());
      EXPECT_EQ(landing->lastRequest()->header("Cookie"), reply.kept) << "the next request";
    }
  }
  EXPECT_EQ(trap.connections(), 0u);
}

// Redirects that each set 250 cookies of 1 KiB: the jar keeps the site's
// allowance, and the hops, the landing and the next request each go out
// with a Cookie header within its bound, not failing for its size.
TEST_F(HttpTransportTest, AFloodOfCookiesNeverMakesARequestFail) {
  auto landing = LoopbackServer::http();
  landing->route("/landed", Reply::text("landed", "text/plain"));
  // The chain is kept in a local variable because its peers must stay up until the redirects have
  // been followed through.
  const auto chain = testing::cookieFlood(landing->baseUrl() + "/landed", 5);
  HttpRequest r = get(chain.front()->url());
  r.cookies = std::make_shared<CookieJar>();
  HttpOutcome o = exchange(r);
  ASSERT_TRUE(o.ok()) << o.error->description;
  EXPECT_EQ(o.bodyText(), "landed");
  // One connection each proves that the exchange passed through every hop and repeated none.
  for (const auto& hop : chain) EXPECT_EQ(hop->connections(), 1u);
  // An exact match and not just an upper bound: the jar must be filled to its allowance, so a jar
  // that dropped the flood altogether would fail too.
  EXPECT_EQ(r.cookies->allCookies().size(), CookieJar::kMaxPerSite);
  const std::string landed = landing->lastRequest()->header("Cookie");
  // An empty header would meet the size bound below without proving anything, so it is ruled out
  // first.
  EXPECT_NE(landed, "");
  EXPECT_LE(landed.size(), CookieJar::kMaxSentBytes);
  HttpRequest next = get(landing->baseUrl() + "/landed");
  next.cookies = r.cookies;
  HttpOutcome again = exchange(next);
  ASSERT_TRUE(again.ok()) << again.error->description;
  EXPECT_NE(landing->lastRequest()->header("Cookie"), "");
  EXPECT_LE(landing->lastRequest()->header("Cookie").size(), CookieJar::kMaxSentBytes);
}

// A value often comes from a server (a session token): one holding a
// control byte never reaches a peer, whichever byte of the range it is.
TEST_F(HttpTransportTest, HeaderWithAControlByteIsNeverSentAndCompletesLater) {
  auto server = LoopbackServer::http();
  // libcurl would send "a" alone for the NUL.
  for (std::string bad : {"a\r\nInjected: 1"s, "a\nb"s, "a\rb"s, "a\0b"s, "TOK\x01" "EN"s, "a\x1f"s, "\x7fX"s}) {
    // PrintToString escapes the control bytes so that the message can be read. Among the values
    // above, the s suffix keeps what follows a NUL, so "a\0b" is three bytes long, and "TOK\x01"
    // stands apart from "EN" because the hex escape would otherwise take in the E.
    SCOPED_TRACE(::testing::PrintToString(bad));
    HttpRequest r = get(server->baseUrl() + "/h");
    r.headers = {{"Extensions", bad}};
    bool called = false;
    std::optional<HttpOutcome> outcome;
    // Sent without exchange(), which would pump the loop at once and leave no moment to see
    // whether the completion ran too early.
    transport_->send(r, [&](const HttpOutcome& o) {
      called = true;
      outcome = o;
    });
    // The completion must wait for a turn of the loop, so that a caller has the returned task in
    // hand before its completion can run.
    EXPECT_FALSE(called) << "completion ran inside send";
    ASSERT_TRUE(pumpUntil([&] { return called; }));
    ASSERT_FALSE(outcome->ok());
    // The message names the header but does not repeat its value.
    EXPECT_EQ(outcome->error->description, "The header \"Extensions\" holds a control byte or an invalid name and was not sent.");
  }
  EXPECT_EQ(server->requestCount(), 0u);
  // A tab is a blank a value may hold, and the bytes past the control range are sent.
  HttpRequest r = get(server->baseUrl() + "/h");
  // The space (0x20) and the tilde (0x7E) are the two ends of printable ASCII. They sit right
  // beside the refused 0x1F and 0x7F of the list above, so both edges of the rule are tested.
  r.headers = {{"Extensions", "a\tb \x20~"}};
  ASSERT_TRUE(exchange(r).ok());
  EXPECT_EQ(server->lastRequest()->header("Extensions"), "a\tb \x20~");
}

// A request that names no time-out ends once nothing has arrived or gone
// out for the transport's default, however it was sent, and so does one
// whose TLS peer accepts and never answers the hello: its connection must
// be made within the default. The loop sleeps as the app's does, until a
// descriptor or a source's own time-out wakes it: nothing else looks at a
// silent transfer meanwhile.
TEST_F(HttpTransportTest, ARequestThatNamesNoTimeOutEndsWhenNothingMovesForTheDefault) {
  auto server = LoopbackServer::http();
  server->hold();
  RawPeer mute("");
  constexpr double kDefault = 2;
  testing::ScopedTransportTimeout quiet(kDefault);
  struct Case {
    const char* name;
    HttpRequest request;
  };
  HttpRequest download = get(server->baseUrl() + "/file");
  download.downloadTo = dir_ / "file";
  HttpRequest upload = get(server->baseUrl() + "/upload");
  upload.method = "POST";
  upload.bodyKind = HttpRequest::BodyKind::Bytes;
  upload.bytes = {1, 2, 3};
  const Case cases[] = {{"a GET", get(server->baseUrl() + "/never")},
                        {"a download", download},
                        {"an upload", upload},
                        {"a TLS hello never answered", get("https://127.0.0.1:" + std::to_string(mute.port()) + "/x")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Measured on the steady clock, since the main loop runs in virtual mode and the time-out
    // concerns real input and output.
    const auto started = std::chrono::steady_clock::now();
    std::optional<HttpOutcome> outcome;
    auto task = transport_->send(c.request, [&outcome](const HttpOutcome& o) { outcome = o; });
    double took = 0;
    // Each pass runs what is ready and then sleeps. If the transport did not arrange to be woken
    // for its own deadline, the sleep would last the full 60 and overshoot the upper bound checked
    // below, which is 2 + 30 = 32. The limit of 120 only keeps a transfer that never ends from
    // hanging the test.
    while (!outcome && took < 120) {
      RunLoop::main().runUntilIdle();
      // The turn just made may have delivered the outcome, and sleeping after that would only
      // spoil the measured time.
      if (!outcome) RunLoop::main().waitForIo(60);
      took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    // Changes nothing if the outcome has arrived. If the loop gave up, this ends the request while
    // the outcome variable that the completion refers to still exists, and the code check below
    // then fails because it finds a cancellation.
    task->cancel();
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error->code, kHttpErrorTimedOut);
    // Ended by the default, not before it; libcurl's own bounds are minutes.
    EXPECT_GE(took, kDefault - 0.1);
    EXPECT_LT(took, kDefault + 30);
    // A download that timed out must leave nothing at its destination. The other cases do not
    // write there, so the check holds for them as well.
    EXPECT_FALSE(fs::exists(dir_ / "file"));
  }
  server->release();
}

// An exchange whose bytes keep moving is never cut by the default, however
// long it lasts and however slowly it moves: a reply a byte every two
// seconds, under one byte a second on average, and an upload a peer reads
// a little at a time. A time-out the request names still bounds its whole
// exchange.
TEST_F(HttpTransportTest, AnExchangeWhoseBytesKeepMovingOutlastsTheDefault) {
  const std::string body(8, 'b');
  // Eight bytes sent two seconds apart take at least 14 seconds, well past the default of 5 set
  // below, while each silence of 2 stays within it. A limit on the total time would cut this
  // reply; a limit on silence does not.
  RawPeer trickle("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n" + body, std::chrono::milliseconds(2000));
  RawPeer reader("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", RawPeer::SlowRead{1024, std::chrono::milliseconds(200)});
  testing::ScopedTransportTimeout quiet(5);
  {
    SCOPED_TRACE("a reply that trickles in");
    HttpOutcome outcome = exchange(get(trickle.url()));
    ASSERT_TRUE(outcome.ok()) << outcome.error->description;
    EXPECT_EQ(outcome.bodyText(), body);
  }
  {
    SCOPED_TRACE("an upload read slowly");
    // 48 KiB at 5 KiB a second: ten seconds. libcurl hands the system most
    // of it at once; it goes out only as the peer takes it.
    HttpRequest upload = get(reader.url());
    upload.method = "POST";
    upload.bodyKind = HttpRequest::BodyKind::Bytes;
    upload.bytes.assign(48 * 1024, 'u');
    HttpOutcome outcome = exchange(upload);
    ASSERT_TRUE(outcome.ok()) << outcome.error->description;
    EXPECT_EQ(outcome.bodyText(), "ok");
    // A lower bound, because the peer has the request's head to read besides the 49152 bytes of
    // the body.
    EXPECT_GE(reader.bytesRead(), upload.bytes.size());
  }
  {
    SCOPED_TRACE("a reply that trickles in past the request's own time-out");
    HttpRequest bounded = get(trickle.url());
    // The gaps of 2 seconds are shorter than this 3, so a limit on silence would let the reply
    // finish. That it fails shows that a time-out named by the request covers the whole exchange.
    bounded.timeout = 3;
    HttpOutcome outcome = exchange(bounded);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error->code, kHttpErrorTimedOut);
  }
}

TEST_F(HttpTransportTest, CancelBeforeReplyGivesOneCancelledFailure) {
  auto server = LoopbackServer::http();
  server->hold();
  int calls = 0;
  std::optional<HttpOutcome> outcome;
  auto task = transport_->send(get(server->baseUrl() + "/held"), [&](const HttpOutcome& o) {
    ++calls;
    outcome = o;
  });
  // Waits until the request is at the server, so that the cancel meets a transfer under way and
  // not one still to be started.
  ASSERT_TRUE(server->waitForHeldRequest());
  task->cancel();
  // The repeated cancel must not add a second completion; the final count of one covers this.
  task->cancel();
  // cancel() does not run the completion itself. As with a failed send, the outcome arrives in a
  // later turn of the loop.
  EXPECT_EQ(calls, 0);
  server->release();
  ASSERT_TRUE(pumpUntil([&] { return transport_->inFlight() == 0 && calls > 0; }));
  // One more run of the loop gives a surplus completion the chance to show itself before the count
  // is checked.
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(outcome->error->code, kHttpErrorCancelled);
  EXPECT_TRUE(task->finished());
}

// The transfers belong to the main loop's thread; a request sent or
// cancelled from elsewhere goes there, and its outcome comes back on it.
TEST_F(HttpTransportTest, SendAndCancelFromAnotherThreadGoThroughTheMainLoop) {
  auto server = LoopbackServer::http();
  server->route("/ok", Reply::text("fine", "text/plain"));
  server->route("/held", Reply::text("late", "text/plain"));
  // Needs no lock: the completions run on the main thread, which the last loop of this test
  // confirms.
  std::vector<std::pair<std::string, std::thread::id>> outcomes;
  auto record = [&](const std::string& name) {
    // The name is captured by value because record()'s argument is gone by the time the completion
    // runs.
    return [&outcomes, name](const HttpOutcome& o) {
      outcomes.emplace_back(name + ":" + (o.ok() ? o.bodyText() : std::to_string(o.error->code)),
                            std::this_thread::get_id());
    };
  };
  std::shared_ptr<HttpTask> held;
  std::thread([&] {
    transport_->send(get(server->baseUrl() + "/ok"), record("ok"));
  }).join();
  // The sending thread has been joined and the main loop has not turned since, yet the request
  // already counts as in flight. Code that waits for inFlight() to reach zero therefore does not
  // overlook it.
  EXPECT_EQ(transport_->inFlight(), 1u);
  ASSERT_TRUE(pumpUntil([&] { return outcomes.size() == 1; }));

  server->hold();
  std::thread([&] { held = transport_->send(get(server->baseUrl() + "/held"), record("held")); }).join();
  RunLoop::main().runUntilIdle();  // the loop's turn starts the transfer
  ASSERT_TRUE(server->waitForHeldRequest());
  // Joined before the reply is released, so cancel() has returned before the server can answer.
  std::thread([&] { held->cancel(); }).join();
  server->release();
  ASSERT_TRUE(pumpUntil([&] { return transport_->inFlight() == 0 && outcomes.size() == 2; }));
  RunLoop::main().runUntilIdle();

  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].first, "ok:fine");
  EXPECT_EQ(outcomes[1].first, "held:" + std::to_string(kHttpErrorCancelled));
  for (const auto& [text, thread] : outcomes) EXPECT_EQ(thread, std::this_thread::get_id()) << text;
}

// Once the outcome has been delivered, a late cancel must neither call the completion again nor
// turn the success into a failure.
TEST_F(HttpTransportTest, CancelAfterReplyDoesNothing) {
  auto server = LoopbackServer::http();
  int calls = 0;
  std::optional<HttpOutcome> outcome;
  auto task = transport_->send(get(server->baseUrl() + "/ok"), [&](const HttpOutcome& o) {
    ++calls;
    outcome = o;
  });
  ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
  task->cancel();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(outcome->ok());
}

TEST_F(HttpTransportTest, DestroyedTransportRunsNoCompletion) {
  auto server = LoopbackServer::http();
  server->hold();
  bool called = false;
  // The returned task is dropped on purpose. The request still reaches the server, so the caller
  // need not keep the task for the exchange to go on.
  transport_->send(get(server->baseUrl() + "/held"), [&](const HttpOutcome&) { called = true; });
  ASSERT_TRUE(server->waitForHeldRequest());
  // The transport goes first and the reply is released afterwards, so the answer comes when there
  // is no transport left to deliver it.
  transport_.reset();
  server->release();
  RunLoop::main().runUntilIdle();
  EXPECT_FALSE(called);
}

// Callers keep the task to cancel it and often capture it in the completion
// too; a transport that goes away must not keep that pair alive.
TEST_F(HttpTransportTest, ATaskThatWillNeverCompleteLetsGoOfItsCompletion) {
  // The two moments at which an exchange can be abandoned: before any reply, and after the
  // transfer has finished but before its completion has been run by the loop.
  enum class Ending { WhileAtTheServer, WithTheOutcomeQueuedWhenTheMainLoopGoes };
  for (Ending ending : {Ending::WhileAtTheServer, Ending::WithTheOutcomeQueuedWhenTheMainLoopGoes}) {
    SCOPED_TRACE(static_cast<int>(ending));
    // Each ending finishes by replacing the main loop, so each starts with a new loop and a
    // transport made on it.
    RunLoop::resetMain(RunLoop::Mode::Virtual);
    transport_ = std::make_unique<HttpTransport>();
    auto server = LoopbackServer::http();
    if (ending == Ending::WhileAtTheServer) server->hold();
    bool called = false;
    // The completion has to capture the task before send has returned it, so it captures this
    // slot, which is filled afterwards. That closes a ring: the task holds its completion, the
    // completion holds the slot, and the slot holds the task.
    auto holder = std::make_shared<std::shared_ptr<HttpTask>>();
    *holder = transport_->send(get(server->baseUrl() + "/x"), [&called, holder](const HttpOutcome&) { called = true; });
    // A weak pointer watches the task without keeping it alive. After the test drops its own
    // reference on the next line, only the transport, the queue and the ring itself can still hold
    // it.
    std::weak_ptr<HttpTask> task = *holder;
    holder.reset();
    if (ending == Ending::WhileAtTheServer) {
      ASSERT_TRUE(server->waitForHeldRequest());
    } else {
      // The loop turns only its I/O, which finishes the request; no task
      // runs, so the outcome waits in the queue.
      testing::turnIoUntil([&] { return transport_->inFlight() == 0; });
      ASSERT_EQ(transport_->inFlight(), 0u);
    }
    transport_.reset();
    if (ending == Ending::WhileAtTheServer) server->release();
    // Replacing the loop discards its queue, and with it an outcome still waiting there. The
    // checks come after this so that both endings have let go of everything.
    RunLoop::resetMain(RunLoop::Mode::Virtual);
    EXPECT_FALSE(called);
    // Still alive here would mean that the ring was never broken and that the task and its
    // completion had leaked.
    EXPECT_TRUE(task.expired());
  }
}

TEST_F(HttpTransportTest, CookiesRoundTripThroughTheJar) {
  auto server = LoopbackServer::http();
  Reply setting;
  // Two fields of the same name in one reply, each of which must give a cookie. The paths differ
  // so that the requests below can tell which cookie applies where.
  setting.headers = {{"Set-Cookie", "session=s1; Path=/app"}, {"Set-Cookie", "captchaId=c9; Path=/"}};
  server->route("/app/login", setting);
  auto jar = std::make_shared<CookieJar>();
  HttpRequest login = get(server->baseUrl() + "/app/login");
  login.cookies = jar;
  ASSERT_TRUE(exchange(login).ok());
  ASSERT_TRUE(jar->cookieNamed("captchaId").has_value());
  EXPECT_EQ(jar->cookieNamed("captchaId")->value, "c9");

  HttpRequest inside = get(server->baseUrl() + "/app/data");
  inside.cookies = jar;
  ASSERT_TRUE(exchange(inside).ok());
  // Both paths match, and the cookie with the longer path comes first, so "/app" precedes "/".
  EXPECT_EQ(server->lastRequest()->header("Cookie"), "session=s1; captchaId=c9");

  HttpRequest outside = get(server->baseUrl() + "/other");
  outside.cookies = jar;
  ASSERT_TRUE(exchange(outside).ok());
  // "/other" is not below "/app", which leaves only the cookie set for the root.
  EXPECT_EQ(server->lastRequest()->header("Cookie"), "captchaId=c9");

  // The same server under another host name. Neither cookie named a domain, so both belong to the
  // exact host that set them and must not go to "localhost".
  HttpRequest otherHost = get(server->baseUrl("localhost") + "/app/data");
  otherHost.cookies = jar;
  ASSERT_TRUE(exchange(otherHost).ok());
  EXPECT_FALSE(server->lastRequest()->hasHeader("Cookie"));

  HttpRequest own = get(server->baseUrl() + "/app/data");
  own.cookies = jar;
  own.headers = {{"Cookie", "sso_tk=t"}};
  ASSERT_TRUE(exchange(own).ok());
  // A Cookie header given by the caller replaces the jar's cookies for that request and is not
  // merged with them.
  EXPECT_EQ(server->lastRequest()->header("Cookie"), "sso_tk=t");
}

// Covers a saved download, an error reply and a destination that cannot be written, then lists the
// folder to show that only the first left a file.
TEST_F(HttpTransportTest, DownloadsIntoPlaceAndLeavesNothingOnFailure) {
  auto server = LoopbackServer::http();
  // The NUL is the fifth byte, so without the explicit length of 9 the content would end after
  // four bytes.
  server->route("/img", Reply::text(std::string("\x89PNG\0data", 9), "image/png"));
  server->route("/broken", Reply::text("error page", "text/html", 500));

  HttpRequest r = get(server->baseUrl() + "/img");
  r.downloadTo = dir_ / "sub" / "img.png";
  // A new file opened with mode 0666 under this mask gets 0644. Finding 0600 below therefore
  // proves that the transport restricts the file itself and does not rely on the mask. The mask
  // belongs to the whole process, so it is put back right after the exchange.
  const mode_t previousMask = ::umask(022);
  HttpOutcome o = exchange(r);
  ::umask(previousMask);
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(fs::status(dir_ / "sub" / "img.png").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write)
      << "the owner's alone under a common umask";
  EXPECT_EQ(o.savedPath, dir_ / "sub" / "img.png");
  // The content goes to the file only; a caller that downloads must read savedPath and not the
  // body.
  EXPECT_TRUE(o.body.empty());
  std::ifstream in(dir_ / "sub" / "img.png", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("\x89PNG\0data", 9));

  HttpRequest failing = get(server->baseUrl() + "/broken");
  failing.downloadTo = dir_ / "broken.html";
  ASSERT_FALSE(exchange(failing).ok());

  // A destination below a regular file cannot be written, whoever runs the test.
  std::ofstream(dir_ / "plain") << "x";
  HttpRequest unwritable = get(server->baseUrl() + "/img");
  unwritable.downloadTo = dir_ / "plain" / "img.png";
  size_t before = server->requestCount();
  HttpOutcome denied = exchange(unwritable);
  ASSERT_FALSE(denied.ok());
  EXPECT_EQ(denied.error->code, kHttpErrorCannotCreateFile);
  // An unchanged count shows that the destination is tried before the request is sent, so nothing
  // is fetched that could not be stored.
  EXPECT_EQ(server->requestCount(), before);
  // The test's own file goes first, so that the listing holds only what the transport left.
  fs::remove(dir_ / "plain");
  std::vector<fs::path> left;
  for (auto& entry : fs::recursive_directory_iterator(dir_)) {
    if (entry.is_regular_file()) left.push_back(entry.path().lexically_relative(dir_));
  }
  // An exact list: the error page was not saved, and no temporary stayed behind.
  EXPECT_EQ(left, std::vector<fs::path>{fs::path("sub") / "img.png"});
}

// A download's temporary is renamed or removed by its name in the folder it
// was made in: a link put at that folder's path meanwhile is never followed
// to a person's file of the same name.
TEST_F(HttpTransportTest, ADownloadEndsInTheFolderItStartedInNeverThroughALinkPutThere) {
  auto server = LoopbackServer::http();
  server->route("/img", Reply::text("picture", "image/png"));
  server->route("/broken", Reply::text("error page", "text/html", 500));
  struct Case {
    const char* path;
    bool saved;
  } cases[] = {{"/img", true}, {"/broken", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path at = dir_ / "dl";
    // Adding 1 skips the leading slash, so "/img" gives "moved-img". Each case needs names of its
    // own because these folders stay in place while the next case runs.
    const fs::path moved = dir_ / (std::string("moved-") + (c.path + 1));
    const fs::path person = dir_ / (std::string("person-") + (c.path + 1));
    fs::create_directories(at);
    fs::create_directories(person);
    // Holding the reply keeps the download open, with its temporary on disk, while the folder is
    // exchanged below.
    server->hold();
    HttpRequest r = get(server->baseUrl() + c.path);
    r.downloadTo = at / "file";
    std::optional<HttpOutcome> outcome;
    transport_->send(r, [&](const HttpOutcome& o) { outcome = o; });
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(server->waitForHeldRequest());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(at)) names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // The temporary's name is found by listing the folder, as the test cannot know its number
    // beforehand. The folder is new, so the one entry must be the temporary.
    const std::string temporary = names[0];
    EXPECT_TRUE(isDownloadTemporary(temporary, "file")) << temporary;

    // From these three steps on, the old path leads through the link to a person's file with the
    // temporary's very name, while the real temporary sits in the moved folder. A transport that
    // went by path would rename or delete the wrong file.
    fs::rename(at, moved);
    std::ofstream(person / temporary) << "mine";
    fs::create_directory_symlink(person, at);
    server->release();
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->ok(), c.saved);

    std::ifstream kept(person / temporary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
    EXPECT_FALSE(fs::exists(person / "file"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(moved)) left.push_back(entry.path().filename().string());
    // A successful download appears under its final name in the folder that was moved, and a
    // failed one removes its temporary there, so the folder ends up empty.
    EXPECT_EQ(left, c.saved ? std::vector<std::string>{"file"} : std::vector<std::string>{});
    // Removes the link and not the folder it points to, so the next case can make a real folder at
    // this path.
    fs::remove(at);
  }
}

// An entry counts as a temporary only if it is the file's full name, then ".part-", then digits up
// to the end. The largest unsigned 64-bit value passes and a number of 21 digits does not. The
// entries with a further extension are names a person's own files could have, and taking them for
// temporaries could cost that file.
TEST(DownloadTemporaryTest, OnlyTheTransportsOwnNamesBesideTheFile) {
  struct Case {
    const char* entry;
    bool temporary;
  } cases[] = {
      {"img.png.part-7", true},
      {"img.png.part-18446744073709551615", true},
      {"img.png", false},
      {"img.png.part-", false},
      {"img.png.part", false},
      {"img.png.part-7x", false},
      {"img.png.part-7.mkv", false},
      {"img.png.part1.mkv", false},
      {"x.png.part-7", false},
      {"img.png.part-123456789012345678901", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isDownloadTemporary(c.entry, "img.png"), c.temporary) << c.entry;
}

// --- TLS -------------------------------------------------------------------


TEST_F(HttpTransportTlsTest, PinnedRequestNeverGoesInTheClear) {
  auto server = LoopbackServer::http();
  HttpRequest r = get(server->baseUrl() + "/x");
  // A pin is compared with certificates from a TLS handshake. A plain http URL has none, so the
  // request must be refused before it is sent, and not go out unchecked.
  r.pins = {ca_.der};
  HttpOutcome o = exchange(r);
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.error->code, kHttpErrorCertificateRefused);
  EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(HttpTransportTlsTest, WithoutPinsTrustComesFromTheGivenBundleOnly) {
  // Signed by itself and not by the test CA, and the request names neither pins nor a bundle, so
  // nothing vouches for it.
  auto selfSigned = serverCert("self", {}, false);
  auto selfServer = LoopbackServer::tls(selfSigned);
  HttpOutcome refused = exchange(get(selfServer->baseUrl() + "/x"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error->code, kHttpErrorCertificateRefused);
  // The refusal belongs to the handshake, so no request line or header has reached the server by
  // then.
  EXPECT_EQ(selfServer->requestCount(), 0u);

  auto issued = serverCert("leaf");
  auto server = LoopbackServer::tls(issued);
  HttpRequest trusted = get(server->baseUrl() + "/x");
  // The leaf is issued by the test CA, and naming that CA's file as the bundle is enough for trust
  // without pins.
  trusted.caBundle = ca_.certFile;
  EXPECT_TRUE(exchange(trusted).ok());
}

// One row of the pinning table. pin selects which certificates the request pins, names go into the
// server's certificate, and host is what the URL uses. notAfter is an offset in seconds from now,
// so 86400 expires in a day and -3600 expired an hour ago.
struct PinCase {
  const char* name;
  const char* pin;  // "leaf", "ca", "other", "both", "junk"
  long notAfter;
  std::vector<std::string> names;
  const char* host;
  bool ok;
};

class PinningTest : public HttpTransportTlsTest, public ::testing::WithParamInterface<PinCase> {};

// For each row, makes a leaf signed by the test CA, serves it, and sends one request with the
// row's pins. Success needs both a chain that verifies for the host and a certificate in it that
// is pinned; either one alone must be refused.
TEST_P(PinningTest, ChainMustVerifyAndHoldAPin) {
  const auto& c = GetParam();
  CertificateFactory::Options options;
  options.names = c.names;
  options.notAfter = c.notAfter;
  // An expired certificate still needs a start before its end. With notAfter at -3600 the start
  // becomes -90000: a proper period of one day that ended an hour ago, so expiry is the only
  // reason to refuse it.
  if (c.notAfter < 0) options.notBefore = c.notAfter - 86400;
  auto leaf = serverCert("leaf", options);
  auto other = CertificateFactory::selfSigned();
  auto server = LoopbackServer::tls(leaf);

  HttpRequest r = get(server->baseUrl(c.host) + "/pinned");
  std::string pin = c.pin;
  if (pin == "leaf") r.pins = {leaf.der};
  if (pin == "ca") r.pins = {ca_.der};
  if (pin == "other") r.pins = {other.der};
  // The matching pin comes second, so a check that stopped at the first pin would fail this row.
  if (pin == "both") r.pins = {other.der, leaf.der};
  // Bytes that are no certificate must match nothing. They must not be dropped either: that would
  // leave the request without pins, and the bundle set below would then let it through.
  if (pin == "junk") r.pins = {std::vector<uint8_t>{0x30, 0x03, 0x02, 0x01, 0x00}};
  // A bundle that would trust the server must not matter once pins are set.
  r.caBundle = ca_.certFile;
  HttpOutcome o = exchange(r);
  EXPECT_EQ(o.ok(), c.ok) << (o.error ? o.error->description : "");
  if (!c.ok) {
    EXPECT_EQ(o.error->code, kHttpErrorCertificateRefused);
    EXPECT_EQ(server->requestCount(), 0u);
  }
}

// Both hosts that the rows use in their URLs, so the name check passes unless a row supplies other
// names.
const std::vector<std::string> kLoopbackNames{"127.0.0.1", "localhost"};

// The first three rows succeed, with the leaf pinned, its issuer pinned, and one match among
// several. Each of the others spoils one condition: the pin, the host name or the period. The
// missing name is tried with an IP address and with a DNS name, which certificates record as
// different kinds of entry. The function at the end turns each row's name into the test's name, so
// names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pins, PinningTest,
    ::testing::Values(PinCase{"leaf_pin", "leaf", 86400, kLoopbackNames, "127.0.0.1", true},
                      PinCase{"ca_pin", "ca", 86400, kLoopbackNames, "127.0.0.1", true},
                      PinCase{"one_of_several", "both", 86400, kLoopbackNames, "localhost", true},
                      PinCase{"wrong_pin", "other", 86400, kLoopbackNames, "127.0.0.1", false},
                      PinCase{"pin_not_a_certificate", "junk", 86400, kLoopbackNames, "127.0.0.1", false},
                      PinCase{"names_miss_host", "leaf", 86400, {"example.com"}, "127.0.0.1", false},
                      PinCase{"names_miss_dns_host", "ca", 86400, {"127.0.0.1"}, "localhost", false},
                      PinCase{"expired_leaf", "leaf", -3600, kLoopbackNames, "127.0.0.1", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reachability, TellsObserversOnTheMainQueueAfterAChange) {
  RunLoop::resetMain(RunLoop::Mode::Virtual);
  Reachability reachability;
  EXPECT_EQ(reachability.status(), ReachabilityStatus::NotDetermined);
  // A status not yet determined counts as reachable, so callers are not held back before the first
  // report.
  EXPECT_TRUE(reachability.isReachable());
  std::vector<ReachabilityStatus> seen;
  // The subscription lasts as long as this token; the end of the test depends on that.
  auto token = reachability.addObserver([&](ReachabilityStatus s) { seen.push_back(s); });
  reachability.setStatus(ReachabilityStatus::ReachableViaWiFi);
  // Setting the same status again is no change and must not produce a second notice.
  reachability.setStatus(ReachabilityStatus::ReachableViaWiFi);
  // setStatus only queues the notice. Observers hear of it when the main loop turns, not inside
  // the call.
  EXPECT_TRUE(seen.empty());
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(seen, std::vector<ReachabilityStatus>{ReachabilityStatus::ReachableViaWiFi});
  reachability.setStatus(ReachabilityStatus::NotReachable);
  // The new status can be read at once, before any observer has been told.
  EXPECT_FALSE(reachability.isReachable());
  // Dropped while the notice of the last change is still waiting. The count stays at one, so an
  // observer that has left is not called even for a change made before it went.
  token.reset();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace qf::platform
