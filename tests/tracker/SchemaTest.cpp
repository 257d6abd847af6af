/*
 * Pins down the wire format of the request messages, using the generated protobuf classes
 * directly. It compares the size of each schema file and the exact bytes of one encoding, then
 * checks that filled requests survive serializing and parsing, that set defaults and unknown
 * fields are kept, and that parsing enforces required fields.
 */
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.pb.h>

#include <string>

#include "AppRequest.pb.h"
#include "CommonMsg.pb.h"
#include "EnvironmentRequest.pb.h"
#include "EventRequest.pb.h"
#include "MusicPlayRequest.pb.h"
#include "PlayRequest.pb.h"
#include "WidgetRequest.pb.h"

namespace {

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The bytes are read as unsigned; as a signed char, 0xff would be negative and c >> 4 would
  // index before the digits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The collector knows the schema by these exact descriptors.
TEST(SchemaTest, RegisteredDescriptorsHaveTheCollectorsLengths) {
  // The length belongs to the whole .proto file, not just to the message used to reach it.
  struct Case {
    const google::protobuf::Descriptor* descriptor;
    const char* file;
    size_t length;
  } cases[] = {
      {msg::CommonMsg::descriptor(), "CommonMsg.proto", 637},
      {msg::AppRequest::descriptor(), "AppRequest.proto", 342},
      {msg::EnvironmentRequest::descriptor(), "EnvironmentRequest.proto", 975},
      {msg::EventRequest::descriptor(), "EventRequest.proto", 297},
      {msg::WidgetRequest::descriptor(), "WidgetRequest.proto", 249},
      {msg::PlayRequest::descriptor(), "PlayRequest.proto", 476},
      {msg::MusicPlayRequest::descriptor(), "MusicPlayRequest.proto", 454},
  };
  for (const auto& c : cases) {
    google::protobuf::FileDescriptorProto proto;
    // CopyTo gives the file's definition as a message of its own. Adding a field or lengthening a
    // name there changes the serialized size.
    c.descriptor->file()->CopyTo(&proto);
    EXPECT_EQ(proto.name(), c.file);
    EXPECT_EQ(proto.SerializeAsString().size(), c.length) << c.file;
  }
}

TEST(SchemaTest, GoldenEnvironmentRequestEncoding) {
  msg::EnvironmentRequest request;
  request.set_start_id("X_0");
  request.set_current_time(1);
  request.set_is_root(false);
  request.set_battery_status(4294967295u);
  std::string bytes;
  ASSERT_TRUE(request.SerializePartialToString(&bytes));
  // 0a 03 is field 1 with 3 bytes, "X_0"; 10 01 is field 2 with 1; 58 00 is field 11, written
  // although false because it was set. The tag a0 01 is 160, or 20 * 8, so field 20, and
  // 4294967295 takes five varint bytes.
  EXPECT_EQ(hex(bytes), "0a 03 58 5f 30 10 01 58 00 a0 01 ff ff ff ff 0f");
}

// The request needs all its required fields, or parsing fails. Equal bytes alone are not enough,
// since a field kept as unknown would be written back unchanged too; comparing the text form shows
// that the fields were recognised. A failed ASSERT leaves only this helper, and the calling test
// goes on.
template <class Request>
void expectRoundTrip(const Request& request) {
  std::string bytes;
  ASSERT_TRUE(request.SerializePartialToString(&bytes));
  Request back;
  ASSERT_TRUE(back.ParseFromString(bytes)) << Request::descriptor()->name();
  EXPECT_EQ(back.SerializeAsString(), bytes);
  EXPECT_EQ(back.DebugString(), request.DebugString());
}

// The returned property stays owned by the list; callers use the pointer to set further fields.
msg::CommonMsg::Property* addProp(google::protobuf::RepeatedPtrField<msg::CommonMsg::Property>* props,
                                  const std::string& key, const std::string& value) {
  auto* p = props->Add();
  p->set_key(key);
  p->set_value(value);
  return p;
}

TEST(SchemaTest, EveryRequestTypeSurvivesARoundTrip) {
  msg::AppRequest app;
  // The largest value needs the longest varint, ten bytes.
  app.set_current_time(UINT64_MAX);
  app.set_app_id("a");
  app.mutable_app_version()->set_major(1);
  addProp(app.mutable_props(), "k", "v")->set_floatvalue(1.5f);
  auto* action = app.add_actions();
  action->set_current_time(5);
  action->set_action_name("run");
  expectRoundTrip(app);

  msg::EnvironmentRequest env;
  // An empty string that was set counts as present, so parsing accepts it for a required field.
  env.set_start_id("");
  env.set_current_time(2);
  env.set_is_root(false);
  env.set_band_width(0.25f);
  env.add_cards()->set_imei("123");
  env.add_router_user_share()->set_time_key("t");
  expectRoundTrip(env);

  msg::EventRequest event;
  event.set_current_time(3);
  event.set_app_id("a");
  event.set_result("Success");
  expectRoundTrip(event);

  msg::WidgetRequest widget;
  widget.set_current_time(4);
  widget.set_widget_id("w");
  expectRoundTrip(widget);

  msg::PlayRequest play;
  play.set_current_time(5);
  play.set_play_id("p");
  play.add_ads()->set_ad_id("ad");
  play.set_length(0);
  expectRoundTrip(play);

  msg::MusicPlayRequest music;
  music.set_current_time(6);
  music.set_start_id("s");
  music.set_play_id("p");
  expectRoundTrip(music);
}

TEST(SchemaTest, FieldsSetToDefaultsStayPresent) {
  msg::EnvironmentRequest request;
  request.set_start_id("");
  request.set_current_time(0);
  request.set_is_root(false);
  msg::EnvironmentRequest back;
  ASSERT_TRUE(back.ParseFromString(request.SerializeAsString()));
  EXPECT_TRUE(back.has_start_id());
  EXPECT_TRUE(back.has_current_time());
  EXPECT_TRUE(back.has_is_root());
  // The counterpart: a field never set stays absent, so a receiver can tell it from one set to
  // zero.
  EXPECT_FALSE(back.has_battery_status());
}

TEST(SchemaTest, UnknownFieldsAreKeptAndWrittenAgain) {
  msg::WidgetRequest request;
  request.set_current_time(1);
  request.set_widget_id("w");
  std::string bytes = request.SerializeAsString();
  // The tag bytes f8 06 decode to 120 + 6 * 128 = 888, which is 111 * 8 with wire type 0.
  bytes += std::string("\xf8\x06\x2a", 3);  // field 111, varint 42
  msg::WidgetRequest back;
  ASSERT_TRUE(back.ParseFromString(bytes));
  // Unknown fields are written after the known ones, so the bytes match only because the extra
  // field was appended at the end.
  EXPECT_EQ(back.SerializeAsString(), bytes);
}

TEST(SchemaTest, ParsingChecksNestedRequiredFieldsButSerialisingDoesNot) {
  msg::AppRequest request;
  request.set_current_time(1);
  request.set_app_id("a");
  // Both top-level fields are set, so the missing key in this nested property is the one thing
  // that can make parsing fail.
  request.add_props()->set_value("no key");
  std::string bytes;
  // The partial form skips the required-field check, which lets the incomplete message be written
  // at all.
  ASSERT_TRUE(request.SerializePartialToString(&bytes));
  msg::AppRequest back;
  EXPECT_FALSE(back.ParseFromString(bytes));
}

}  // namespace
