/*
 * Checks how JSON text and files become an AppSettings value, and how that value is written back
 * as JSON. Most tests go through `parse`, which yields either settings or an error text, and `ok`,
 * which unwraps the settings and reports an unexpected error. Bad input is judged by a fragment of
 * the error text, good input by its fields and often by a round trip through `toJson(true)`, the
 * form that includes the secrets. The file tests work on the process-wide settings behind
 * `AppSettings::shared()`, so their fixture puts the built-in values back before and after each
 * test. Order matters where random numbers are drawn: loading a seeded file restarts the sequence,
 * and drawing moves it on.
 */
#include "platform/settings/AppSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/runtime/RandomSource.h"

namespace qf::platform {
namespace {

// The name passed here comes back as the "settings.json: " prefix of error texts, which the table
// of bad documents checks. A developer build is the default, so `"https": false` takes effect
// unless a test asks for a release build.
std::variant<AppSettings, std::string> parse(std::string_view text, bool developerBuild = true) {
  return AppSettings::fromJsonText(text, "settings.json", developerBuild);
}

// A gtest ASSERT cannot be used in a function that returns a value, so an error is recorded as a
// failure and the built-in settings are returned. The calling test then runs on, and later
// mismatches in it may merely follow from that first failure.
AppSettings ok(const std::variant<AppSettings, std::string>& result) {
  if (const auto* error = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "unexpected error: " << *error;
    return AppSettings();
  }
  return std::get<AppSettings>(result);
}

TEST(AppSettingsTest, DefaultsAreTheBuiltInValues) {
  const AppSettings s;
  EXPECT_EQ(s.environment, 3);
  EXPECT_TRUE(s.https);
  EXPECT_EQ(s.pinnedCertificate, "Attachments/qu.der");
  // Environment 3 selects the production entry of `hosts`, for REST and web alike; the next test
  // shows that environment 1 selects the test entry.
  EXPECT_EQ(s.restHost(), s.hosts.production);
  EXPECT_EQ(s.webHost(), s.hosts.production);
  // Without this check the two host comparisons above would also hold if every one of those texts
  // were empty.
  EXPECT_FALSE(s.hosts.production.empty());
  // The parser adds a missing final slash to a value from a file, but the built-in value has to
  // carry its own.
  EXPECT_EQ(s.accountService.back(), '/');
  EXPECT_EQ(s.collectorHosts.home, s.collector);
  EXPECT_EQ(s.collectorHosts.us, s.collector);
  EXPECT_DOUBLE_EQ(s.collectorTimeouts.connect, 10);
  EXPECT_DOUBLE_EQ(s.collectorTimeouts.send, 10);
  EXPECT_DOUBLE_EQ(s.collectorTimeouts.read, 10);
  EXPECT_DOUBLE_EQ(s.collectorConfigTimeout, 10);
  EXPECT_NE(s.collectorConfigUrl.find("/olvan_home/config/query"), std::string::npos);
  EXPECT_TRUE(s.hostPins.empty());
  EXPECT_TRUE(s.trustedHosts.empty());
  EXPECT_EQ(s.developerTestUrl, "");
  EXPECT_FALSE(s.webUserAgent.empty());
  EXPECT_EQ(s.accountKitHotline, "400-000-0000");
  // The built-in secrets must have the same shape the parser demands of a file: 8 ASCII digits per
  // part, 40 characters for the salt and a valid upload key. Otherwise the full JSON form of the
  // defaults would be refused when read back.
  for (const auto& part : s.secrets.responseCacheKeyParts) {
    EXPECT_EQ(part.size(), 8u);
    EXPECT_EQ(part.find_first_not_of("0123456789"), std::string::npos);
  }
  EXPECT_EQ(s.secrets.accountTokenSalt.size(), 40u);
  EXPECT_TRUE(isFileUploadSignKey(s.secrets.fileUploadSignKey));
  // An empty document is the same as no file.
  EXPECT_EQ(ok(parse("{}")).toJson(true), s.toJson(true));
}

// The document names only some keys of several nested objects, so a parser that replaced a whole
// object instead of merging it key by key would lose the built-in neighbours checked below, such
// as `hosts.production` and the connect timeout.
TEST(AppSettingsTest, FileValuesReplaceDefaultsKeyByKey) {
  const auto s = ok(parse(R"({
    "environment": 1,
    "hosts": {"test": "test.example.org:8443"},
    "accountService": "https://accounts.example.org/sso",
    "collector": "127.0.0.1",
    "collectorHosts": {"india": "in.example.org:9000", "russia": "[::1]", "us": "[::1]:7001"},
    "collectorTimeouts": {"read": 2.5},
    "hostPins": {"test.example.org": "/etc/qorfinity/test.der"},
    "trustedHosts": ["m.example.org", "[::1]:8080"],
    "secrets": {"responseCacheKeyParts": ["11111111", "22222222", "33333333"],
                "accountTokenSalt": "abcdefghijABCDEFGHIJ0123456789abcdefghij",
                "fileUploadSignKey": "0123456789abcdef0123456789abcdef"}
  })"));
  EXPECT_EQ(s.environment, 1);
  // `restHost()` depends on two keys of the file: environment 1 picks the test entry, and
  // `hosts.test` supplies its text with the port kept.
  EXPECT_EQ(s.restHost(), "test.example.org:8443");
  EXPECT_EQ(s.hosts.production, AppSettings().hosts.production);
  // The file gives ".../sso" without a final slash; the parser appends it.
  EXPECT_EQ(s.accountService, "https://accounts.example.org/sso/");
  // A collector without port listens on 80; region hosts follow the collector unless given.
  EXPECT_EQ(s.collector, "127.0.0.1:80");
  EXPECT_EQ(s.collectorHosts.home, "127.0.0.1:80");
  EXPECT_EQ(s.collectorHosts.india, "in.example.org:9000");
  // The colons within the brackets belong to the IPv6 address and are not taken for a port, so
  // "[::1]" still gains ":80", while "[::1]:7001" keeps its own.
  EXPECT_EQ(s.collectorHosts.russia, "[::1]:80");
  EXPECT_EQ(s.collectorHosts.us, "[::1]:7001");
  EXPECT_DOUBLE_EQ(s.collectorTimeouts.read, 2.5);
  EXPECT_DOUBLE_EQ(s.collectorTimeouts.connect, 10);
  EXPECT_EQ(s.hostPins.at("test.example.org"), "/etc/qorfinity/test.der");
  // Trusted hosts are kept as written: unlike a collector, "m.example.org" gains no port.
  EXPECT_EQ(s.trustedHosts, (std::vector<std::string>{"m.example.org", "[::1]:8080"}));
  EXPECT_EQ(s.secrets.responseCacheKeyParts[1], "22222222");
  EXPECT_EQ(s.secrets.accountTokenSalt, "abcdefghijABCDEFGHIJ0123456789abcdefghij");
  EXPECT_EQ(s.secrets.fileUploadSignKey, "0123456789abcdef0123456789abcdef");
}

// Each bad document is refused with a message that names the key.
TEST(AppSettingsTest, BadDocumentsAreRefusedWithTheKeyNamed) {
  // Each row pairs a document with a fragment its error must contain. A fragment may stop early
  // when an earlier row already checks the full wording. Nested keys are expected with their
  // dotted path, such as "hosts.staging", but errors found while the JSON itself is read, such as
  // a repeated key or a number too large, name just the innermost key.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"enviroment": 1})", "unknown key \"enviroment\""},
      {R"({"hosts": {"staging": "a.example"}})", "unknown key \"hosts.staging\""},
      {R"({"secrets": {"wechatKey": "x"}})", "unknown key \"secrets.wechatKey\""},
      {R"({"collectorTimeouts": {"write": 1}})", "unknown key \"collectorTimeouts.write\""},
      {R"({"environment": "3"})", "\"environment\" must be an integer from 0 to 3"},
      {R"({"environment": 4})", "\"environment\" must be an integer from 0 to 3"},
      {R"({"environment": 1.5})", "\"environment\" must be an integer from 0 to 3"},
      {R"({"https": "no"})", "\"https\" must be true or false"},
      {R"({"hosts": "a.example"})", "\"hosts\" must be an object"},
      {R"({"hosts": {"production": "https://a.example"}})", "\"hosts.production\" must be a host name"},
      {R"({"hosts": {"production": "a.example/api"}})", "\"hosts.production\" must be a host name"},
      {R"({"hosts": {"production": "a.example:99999"}})", "\"hosts.production\" must be a host name"},
      {R"({"hosts": {"production": ""}})", "\"hosts.production\" must be a host name"},
      {R"({"accountService": "passport.example/"})", "\"accountService\" must be an http:// or https:// URL"},
      {R"({"fileServer": 42})", "\"fileServer\" must be a string"},
      {R"({"chatBaseUrl": "chat.example:8080"})", "\"chatBaseUrl\" must be an http:// or https:// URL"},
      {R"({"chatBaseUrl": ""})", "\"chatBaseUrl\" must be an http:// or https:// URL"},
      {R"({"collectorConfigUrl": "http:// bad"})", "\"collectorConfigUrl\" must be an http:// or https:// URL"},
      // Read as every fetch reads it: a host no fetch takes, user info no
      // request sends and a name outside ASCII are refused.
      {R"({"collectorConfigUrl": "http://256.0.0.1/"})", "\"collectorConfigUrl\" must be an http:// or https:// URL"},
      {R"({"chatBaseUrl": "https://u:p@chat.example"})", "\"chatBaseUrl\" must be an http:// or https:// URL"},
      {R"({"chatBaseUrl": "https://chät.example"})", "\"chatBaseUrl\" must be an http:// or https:// URL"},
      {R"({"collectorTimeouts": {"connect": 0}})", "\"collectorTimeouts.connect\" must be a number of seconds"},
      {R"({"collectorConfigTimeout": -1})", "\"collectorConfigTimeout\" must be a number of seconds"},
      {R"({"trustedHosts": "a.example"})", "\"trustedHosts\" must be an array of host names"},
      {R"({"trustedHosts": ["a.example", 7]})", "\"trustedHosts\" must be an array of host names"},
      {R"({"hostPins": {"a.example": ""}})", "\"hostPins.a.example\" must be the path"},
      {R"({"hostPins": {"a.example:443": "/a.der"}})", "\"hostPins\" keys must be host names without port"},
      {R"({"collector": "[::1"})", "\"collector\" must be a host name"},
      {R"({"collectorHosts": {"us": "::1:80:x"}})", "\"collectorHosts.us\" must be a host name"},
      {R"({"pinnedCertificate": ""})", "\"pinnedCertificate\" must not be empty"},
      {R"({"secrets": {"responseCacheKeyParts": ["11111111", "22222222"]}})",
       "\"secrets.responseCacheKeyParts\" must be three texts of exactly 8 ASCII digits"},
      {R"({"secrets": {"responseCacheKeyParts": ["11111111", "2222222x", "33333333"]}})",
       "\"secrets.responseCacheKeyParts\" must be three texts"},
      {R"({"secrets": {"accountTokenSalt": "short"}})", "\"secrets.accountTokenSalt\" must be exactly 40"},
      {R"({"secrets": {"fileUploadSignKey": "0123456789ABCDEF0123456789ABCDEF"}})",
       "\"secrets.fileUploadSignKey\" must be exactly 32 lower-case hexadecimal characters"},
      {R"({"secrets": {"fileUploadSignKey": "0123456789abcdef0123456789abcde"}})",
       "\"secrets.fileUploadSignKey\" must be exactly 32"},
      {R"({"secrets": {"fileUploadSignKey": "0123456789abcdef0123456789abcdeg"}})",
       "\"secrets.fileUploadSignKey\" must be exactly 32"},
      {R"({"secrets": {"fileUploadSignKey": 12}})", "\"secrets.fileUploadSignKey\" must be exactly 32"},
      {R"({"pushAppKey": 12})", "\"pushAppKey\" must be a string"},
      {R"({"secureKeyboardCertificate": "MIIB\nAAA="})", "\"secureKeyboardCertificate\" must be base64 text"},
      {R"({"secureKeyboardCertificate": "MIIB AAA="})", "\"secureKeyboardCertificate\" must be base64 text"},
      {R"({"secureKeyboardCertificate": 1})", "\"secureKeyboardCertificate\" must be a string"},
      {R"({"randomSeed": -1})", "\"randomSeed\" must be a whole number from 0"},
      {R"({"randomSeed": 1.5})", "\"randomSeed\" must be a whole number from 0"},
      {R"({"randomSeed": "7"})", "\"randomSeed\" must be a whole number from 0"},
      {R"({"scriptHostGraceMs": -1})", "\"scriptHostGraceMs\" must be a whole number of milliseconds"},
      {R"({"scriptHostGraceMs": 60001})", "\"scriptHostGraceMs\" must be a whole number of milliseconds"},
      {R"({"scriptHostStartMs": 99})", "\"scriptHostStartMs\" must be a whole number of milliseconds from 100"},
      {R"({"scriptHostStartMs": 60001})", "\"scriptHostStartMs\" must be a whole number of milliseconds"},
      {R"({"scriptHostStartMs": "5000"})", "\"scriptHostStartMs\" must be a whole number of milliseconds"},
      {R"({"idleQuietSeconds": 0})", "\"idleQuietSeconds\" must be a whole number of seconds from 1 to 86400"},
      {R"({"idleQuietSeconds": 86401})", "\"idleQuietSeconds\" must be a whole number of seconds"},
      {R"({"idleQuietSeconds": 2.5})", "\"idleQuietSeconds\" must be a whole number of seconds"},
      {R"({"idleLimitSeconds": 0})", "\"idleLimitSeconds\" must be a whole number of seconds from 1 to 86400"},
      {R"({"idleLimitSeconds": 86401})", "\"idleLimitSeconds\" must be a whole number of seconds"},
      {R"({"idleLimitSeconds": -5})", "\"idleLimitSeconds\" must be a whole number of seconds"},
      {R"({"idleLimitSeconds": "600"})", "\"idleLimitSeconds\" must be a whole number of seconds"},
      {R"({"clockStart": 1797300000})", "\"clockStart\" must be a time in UTC written as 2026-12-15T02:00:00Z"},
      {R"({"clockStart": "2026-12-15 02:00:00"})", "\"clockStart\" must be a time in UTC"},
      {R"({"clockStart": "2026-12-15T02:00:00+08:00"})", "\"clockStart\" must be a time in UTC"},
      {R"({"clockStart": "2026-02-29T02:00:00Z"})", "\"clockStart\" must be a time in UTC"},
      {R"({"clockStart": "2026-12-15T24:00:00Z"})", "\"clockStart\" must be a time in UTC"},
      {R"({"clockStart": "1969-12-31T23:59:59Z"})", "\"clockStart\" must be a time in UTC"},
      {R"({"share": "wx"})", "\"share\" must be an object"},
      {R"({"share": {"wechatAppId": ["wx"]}})", "\"share.wechatAppId\" must be a string"},
      {R"({"share": {"redirectUrl": "www.example"}})", "\"share.redirectUrl\" must be an http:// or https:// URL"},
      {R"({"share": {"weiboSecret": ""}})", "unknown key \"share.weiboSecret\""},
      {R"({"secrets": {"wechatAppSecret": 7}})", "\"secrets.wechatAppSecret\" must be a string"},
      {R"({"secrets": {"weiboAppSecret": null}})", "\"secrets.weiboAppSecret\" must be a string"},
      {R"({"secrets": {"scriptPatchKeyParts": ["11111111", "22222222", "3333333"]}})",
       "\"secrets.scriptPatchKeyParts\" must be three texts of exactly 8 ASCII digits"},
      {R"([1, 2])", "the settings must be a JSON object"},
      // Host names are labels of letters, digits and "-"; IPv6 only in brackets.
      {R"({"hosts": {"production": "a..example"}})", "\"hosts.production\" must be a host name"},
      {R"({"hosts": {"production": "a.example."}})", "\"hosts.production\" must be a host name"},
      {R"({"hosts": {"production": "-a.example"}})", "\"hosts.production\" must be a host name"},
      {R"({"hosts": {"production": "a-.example"}})", "\"hosts.production\" must be a host name"},
      {R"({"hosts": {"production": "a_b.example"}})", "\"hosts.production\" must be a host name"},
      {R"({"collector": "::1"})", "\"collector\" must be a host name"},
      {R"({"collector": "[::g]:80"})", "\"collector\" must be a host name"},
      {R"({"collector": "[1.2.3.4]:80"})", "\"collector\" must be a host name"},
      {R"({"trustedHosts": ["a..b"]})", "\"trustedHosts\" must be an array of host names"},
      // Header values and hosts end at a control character.
      {R"({"webUserAgent": "Agent\r\nX-Injected: 1"})", "\"webUserAgent\" must not contain control characters"},
      {R"({"accountServiceWebHost": "a.example\u0000"})", "\"accountServiceWebHost\" must not contain control"},
      {R"({"wechatApiHost": "a\tb"})", "\"wechatApiHost\" must not contain control characters"},
      // The hotline becomes a "tel:" address.
      {R"({"accountKitHotline": "400;x=1"})", "\"accountKitHotline\" must be a telephone number"},
      {R"({"accountKitHotline": "--"})", "\"accountKitHotline\" must be a telephone number"},
      // A number no double holds names its key.
      {R"({"collectorTimeouts": {"read": 1e400}})", "number too large to read in \"read\""},
      {R"({"environment": 1, "environment": 2})", "names the key \"environment\" twice"},
      {R"({"hosts": {"test": "a.example", "test": "b.example"}})", "names the key \"test\" twice"},
      // Key names from the file are printed escaped.
      {"{\"a\\u001b[2Jb\": 1}", "unknown key \"a\\x1b[2Jb\""},
  };
  for (const auto& [text, expected] : cases) {
    const auto result = parse(text);
    const auto* error = std::get_if<std::string>(&result);
    // The error is dereferenced next, so a document that is wrongly accepted has to end the test
    // here. The rows after it are then not tried, and the text printed tells which row it was.
    ASSERT_NE(error, nullptr) << text;
    EXPECT_NE(error->find(expected), std::string::npos) << text << "\n got: " << *error;
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(error->rfind("settings.json: ", 0), 0u) << *error;
  }
}

// The sample secret is 38 characters long and includes letters outside a to f, so it breaks the
// rule of each field it is put in: 40 characters for the salt, 8 digits for a key part, 32
// lower-case hexadecimal characters for the upload key. It must stay invalid for all three, or
// there would be no error text to inspect.
TEST(AppSettingsTest, ErrorsNeverQuoteASecretValue) {
  const char* secret = "Sup3rSecretSaltThatIsNotFortyCharsLong";
  const std::string texts[] = {
      std::string(R"({"secrets": {"accountTokenSalt": ")") + secret + "\"}}",
      // Malformed JSON right after the secret: the parser's own message would quote it.
      std::string(R"({"secrets": {"accountTokenSalt": ")") + secret + "\" ,, }}",
      std::string(R"({"secrets": {"responseCacheKeyParts": [")") + secret + "\"]}}",
      std::string(R"({"secrets": {"fileUploadSignKey": ")") + secret + "\"}}",
  };
  for (const auto& text : texts) {
    const auto result = parse(text);
    const auto* error = std::get_if<std::string>(&result);
    ASSERT_NE(error, nullptr) << text;
    // Searching for the first five characters also catches a message that quotes the secret cut
    // short.
    EXPECT_EQ(error->find("Sup3r"), std::string::npos) << *error;
  }
  // `toJson()` without an argument is the form meant for showing, so no built-in secret may appear
  // anywhere in its text. The last check of the test is the counterpart: `toJson(true)` must hold
  // the real value, since that form is the one read back.
  const auto dumped = AppSettings().toJson().dump();
  EXPECT_EQ(dumped.find(AppSettings().secrets.accountTokenSalt), std::string::npos);
  EXPECT_EQ(dumped.find(AppSettings().secrets.responseCacheKeyParts[0]), std::string::npos);
  EXPECT_EQ(dumped.find(AppSettings().secrets.fileUploadSignKey), std::string::npos);
  EXPECT_EQ(AppSettings().toJson(true)["secrets"]["fileUploadSignKey"], AppSettings().secrets.fileUploadSignKey);
}

TEST(AppSettingsTest, ShareKeysAreReadAndItsSecretsHidden) {
  const auto s = ok(parse(R"({
    "pushAppKey": "0123456789abcdef01234567",
    "share": {"wechatAppId": "wx0123456789abcdef", "qqAppId": "1234567890", "weiboAppKey": "9876543210",
              "redirectUrl": "https://www.example", "weiboRedirectUrl": "https://api.example/oauth2/default.html"},
    "secrets": {"wechatAppSecret": "wechatsecretvalue", "weiboAppSecret": "weibosecretvalue",
                "scriptPatchKeyParts": ["10203040", "50607080", "90001020"]}
  })"));
  EXPECT_EQ(s.pushAppKey, "0123456789abcdef01234567");
  EXPECT_EQ(s.share.wechatAppId, "wx0123456789abcdef");
  EXPECT_EQ(s.share.qqAppId, "1234567890");
  EXPECT_EQ(s.share.weiboAppKey, "9876543210");
  EXPECT_EQ(s.share.redirectUrl, "https://www.example");
  EXPECT_EQ(s.share.weiboRedirectUrl, "https://api.example/oauth2/default.html");
  EXPECT_EQ(s.secrets.wechatAppSecret, "wechatsecretvalue");
  EXPECT_EQ(s.secrets.weiboAppSecret, "weibosecretvalue");
  EXPECT_EQ(s.secrets.scriptPatchKeyParts[2], "90001020");
  // The secrets are masked one by one and the array keeps its three entries, so the shown form
  // still tells which keys exist. It cannot be read back as settings: "***" is not 8 digits.
  const auto shown = s.toJson();
  EXPECT_EQ(shown["secrets"]["wechatAppSecret"], "***");
  EXPECT_EQ(shown["secrets"]["weiboAppSecret"], "***");
  EXPECT_EQ(shown["secrets"]["scriptPatchKeyParts"], (nlohmann::json{"***", "***", "***"}));
  // Comparing the full forms covers every field that is written, secrets included, without listing
  // them here. A new setting that is written but not read, or read under another name, would show
  // up at this line once the document above sets it.
  EXPECT_EQ(ok(parse(s.toJson(true).dump())).toJson(true), s.toJson(true)) << "the full form reads back";
  const AppSettings defaults;
  EXPECT_EQ(defaults.pushAppKey, "");
  EXPECT_EQ(defaults.secureKeyboardCertificate, "");
  // The value uses "+", "/" and "=" padding, the base64 characters besides letters and digits. The
  // table of bad documents holds the other side: a line break or a blank within the text is
  // refused.
  EXPECT_EQ(ok(parse(R"({"secureKeyboardCertificate": "MIIBCgKCAQEA+/x="})")).secureKeyboardCertificate,
            "MIIBCgKCAQEA+/x=");
  EXPECT_EQ(defaults.share.wechatAppId, "");
  for (const auto& part : defaults.secrets.scriptPatchKeyParts) {
    EXPECT_EQ(part.size(), 8u);
    EXPECT_EQ(part.find_first_not_of("0123456789"), std::string::npos);
  }
}

TEST(AppSettingsTest, MalformedJsonGivesThePosition) {
  // The bad token `tru` stands on the third line of the text, after two line breaks, which is the
  // line number the message must give.
  const auto result = parse("{\n  \"environment\": 1,\n  \"https\": tru\n}");
  const auto* error = std::get_if<std::string>(&result);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->find("not valid JSON (line 3"), std::string::npos) << *error;
  // An empty text is refused although "{}" is accepted as a document that changes nothing. The
  // others are an object left open, a comma after the last member and bytes that are not UTF-8.
  for (const char* text : {"", "{", "{\"environment\": 1,}", "\xff\xfe"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parse(text))) << text;
  }
}

TEST(AppSettingsTest, HostNamesUpToTheirLimits) {
  const std::string label63(63, 'a');
  // Three labels of 63, three dots and a last label of 61 make 189 + 3 + 61 = 253 characters, the
  // longest name accepted, with no label above 63.
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  for (const std::string& host : {std::string("a-b.example"), std::string("127.0.0.1"), std::string("x"),
                                   std::string("[::1]:8080"), std::string("[fe80::1:2]"), label63 + ".example",
                                   name253}) {
    EXPECT_TRUE(std::holds_alternative<AppSettings>(parse(R"({"hosts": {"test": ")" + host + "\"}}"))) << host;
  }
  // Each name breaks one limit alone. The first has a label of 64 in a short name; the second is
  // 254 characters long while its last label, now 62, is still within 63.
  for (const std::string& host : {std::string(64, 'a') + ".example", name253 + "b"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parse(R"({"hosts": {"test": ")" + host + "\"}}"))) << host;
  }
}

TEST(AppSettingsTest, DeeplyNestedDocumentIsRefusedWithoutRecursing) {
  // The brackets stand where `hosts` needs an object, yet the error expected is about depth, so
  // the limit has to apply before the keys are looked at. With 30000 levels, a reader that called
  // itself for each bracket could exhaust the stack instead of returning an error.
  const auto result = parse(R"({"hosts": )" + std::string(30000, '[') + std::string(30000, ']') + "}");
  const auto* error = std::get_if<std::string>(&result);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->find("nested deeper than 512"), std::string::npos) << *error;
}

// The first argument is what the file asks for and the second whether this is a developer build.
// Of the four combinations, only asking for plain HTTP in a developer build turns HTTPS off.
TEST(AppSettingsTest, PlainHttpOnlyInDeveloperBuilds) {
  EXPECT_TRUE(AppSettings::httpsInEffect(true, false));
  EXPECT_TRUE(AppSettings::httpsInEffect(true, true));
  EXPECT_TRUE(AppSettings::httpsInEffect(false, false));
  EXPECT_FALSE(AppSettings::httpsInEffect(false, true));

  const auto developer = ok(parse(R"({"https": false})", true));
  EXPECT_FALSE(developer.https);
  EXPECT_TRUE(developer.warnings.empty());

  // A release build does not refuse the document: it loads, HTTPS stays on, and a single warning
  // says that the key was ignored. A caller that looks only for an error would therefore miss it.
  const auto release = ok(parse(R"({"https": false})", false));
  EXPECT_TRUE(release.https);
  ASSERT_EQ(release.warnings.size(), 1u);
  EXPECT_NE(release.warnings[0].find("ignored"), std::string::npos);
}

// Gives each test a directory of its own and the built-in shared settings. `AppSettings::shared()`
// belongs to the whole process, so settings left by one test would otherwise leak into the next
// one run in it.
class AppSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-settings-XXXXXX").string();
    // `mkdtemp` replaces the six X characters in place, so it needs a writable buffer, and `dir_`
    // can be set only after it has succeeded.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    AppSettings::setShared(AppSettings());
  }
  void TearDown() override {
    AppSettings::setShared(AppSettings());
    std::filesystem::remove_all(dir_);
  }
  // The stream is a temporary, closed at the end of its statement, so the text is on file before
  // the returned path is used. Writing a name again replaces the earlier content.
  std::filesystem::path write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(AppSettingsFileTest, LoadFileReplacesSharedOnlyOnSuccess) {
  // `loadFile` returns no value on success and the error text on failure.
  EXPECT_EQ(AppSettings::loadFile(write("good.json", R"({"environment": 2})")), std::nullopt);
  EXPECT_EQ(AppSettings::shared().environment, 2);

  // `"environment": 0` is valid in itself and stands before the misspelt key. The shared
  // environment staying at 2 shows that a refused file is not applied in part.
  const auto bad = AppSettings::loadFile(write("bad.json", R"({"environment": 0, "colector": "x"})"));
  ASSERT_TRUE(bad.has_value());
  EXPECT_NE(bad->find("bad.json"), std::string::npos);
  EXPECT_NE(bad->find("unknown key \"colector\""), std::string::npos);
  EXPECT_EQ(AppSettings::shared().environment, 2);

  // The oversized file is valid JSON apart from its size: 17 characters, 1048576 blanks and a
  // closing brace make 1048594 bytes, 18 above the limit. Its size alone can be the reason for the
  // refusal.
  for (const auto& [path, expected] :
       {std::pair<std::filesystem::path, const char*>{dir_, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},  // endless: read, it would fill the memory
        {write("huge.json", "{\"environment\": 1" + std::string(1024 * 1024, ' ') + "}"),
         "larger than the limit of 1048576 bytes"}}) {
    const auto refused = AppSettings::loadFile(path);
    ASSERT_TRUE(refused.has_value()) << path;
    EXPECT_NE(refused->find(expected), std::string::npos) << *refused;
    EXPECT_NE(refused->find("settings file " + path.string()), std::string::npos) << *refused;
  }
  EXPECT_EQ(AppSettings::shared().environment, 2);

  const auto missing = AppSettings::loadFile(dir_ / "absent.json");
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("cannot read settings file"), std::string::npos);
  EXPECT_NE(missing->find("absent.json"), std::string::npos);
  // The file stays where it was: settings are only reported, never moved aside.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "bad.json"));
}

// A file's seed makes the pages' random choices repeat from the start of
// each run; a file without one leaves them to the system's generator.
TEST_F(AppSettingsFileTest, TheSeedOfTheFileInEffectDrivesThePagesRandomSource) {
  // Drawing moves the shared generator on, so two lists can be compared only if each is drawn
  // right after a load. Eight values of 32 bits make an equal list by chance practically
  // impossible.
  auto draws = [] {
    std::vector<uint32_t> values;
    for (int i = 0; i < 8; ++i) values.push_back(RandomSource::next());
    return values;
  };
  // The seed is 2^64 - 1, the largest a `uint64_t` holds. Reading it through a signed integer or a
  // double would change it, and the two checks below cover both reading and writing.
  const auto seeded = write("seeded.json", R"({"randomSeed": 18446744073709551615})");
  ASSERT_EQ(AppSettings::loadFile(seeded), std::nullopt);
  EXPECT_EQ(AppSettings::shared().randomSeed, std::optional<uint64_t>(18446744073709551615u));
  EXPECT_EQ(AppSettings::shared().toJson()["randomSeed"], 18446744073709551615u);
  EXPECT_EQ(AppSettings::shared().toJson()["scriptHostGraceMs"], 250) << "the default is written back";
  EXPECT_EQ(AppSettings::shared().toJson()["scriptHostStartMs"], 5000) << "the default is written back";
  EXPECT_EQ(AppSettings::shared().toJson()["idleQuietSeconds"], 300) << "the default is written back";
  EXPECT_EQ(AppSettings::shared().toJson()["idleLimitSeconds"], 600) << "the default is written back";
  // A load replaces the settings as a whole, so this file also drops the seed. The grace and start
  // are given in milliseconds and the idle limits in seconds; 86400 is the largest idle limit
  // accepted.
  ASSERT_EQ(AppSettings::loadFile(write("host.json",
                                        R"({"scriptHostGraceMs": 40, "scriptHostStartMs": 800, "idleQuietSeconds": 7,
                                            "idleLimitSeconds": 86400})")),
            std::nullopt);
  EXPECT_EQ(AppSettings::shared().scriptHostGrace, std::chrono::milliseconds(40));
  EXPECT_EQ(AppSettings::shared().scriptHostStart, std::chrono::milliseconds(800));
  EXPECT_EQ(AppSettings::shared().idleQuietLimit, std::chrono::seconds(7));
  EXPECT_EQ(AppSettings::shared().idleLimit, std::chrono::seconds(86400));
  // The file before this one had no seed, so the seeded file is loaded again before the first list
  // is drawn. The second load is what restarts the sequence: without it, the next draw would carry
  // on from the ninth value.
  ASSERT_EQ(AppSettings::loadFile(seeded), std::nullopt);
  const auto first = draws();
  ASSERT_EQ(AppSettings::loadFile(seeded), std::nullopt);
  EXPECT_EQ(draws(), first);
  // Zero is a seed like others and not a sign for "no seed"; its sequence must differ from the
  // first one.
  ASSERT_EQ(AppSettings::loadFile(write("other.json", R"({"randomSeed": 0})")), std::nullopt);
  EXPECT_NE(draws(), first);
  ASSERT_EQ(AppSettings::loadFile(write("none.json", "{}")), std::nullopt);
  // With no seed the key is left out of the JSON rather than written as null.
  EXPECT_FALSE(AppSettings::shared().toJson().contains("randomSeed"));
  EXPECT_NE(draws(), draws());
}

// The clock's start reads back as it was written, at its edges too; a
// file without one leaves the clock to the system.
TEST_F(AppSettingsFileTest, TheClockStartReadsBackAsWritten) {
  struct Case {
    const char* text;
    int64_t seconds;
  };
  // The first case is 20802 days of 86400 seconds plus 2 hours: 1797292800 + 7200 = 1797300000.
  // The others are edges: the epoch, whose 0 must not be taken for an unset clock, the last second
  // of a leap day, and the last second that a four-digit year can express.
  for (const Case& c : {Case{"2026-12-15T02:00:00Z", 1797300000}, Case{"1970-01-01T00:00:00Z", 0},
                        Case{"2028-02-29T23:59:59Z", 1835481599}, Case{"9999-12-31T23:59:59Z", 253402300799}}) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(AppSettings::loadFile(write("clock.json", std::string(R"({"clockStart": ")") + c.text + "\"}")),
              std::nullopt);
    EXPECT_EQ(AppSettings::shared().clockStart, std::optional<int64_t>(c.seconds));
    EXPECT_EQ(AppSettings::shared().toJson()["clockStart"], c.text);
  }
  ASSERT_EQ(AppSettings::loadFile(write("none.json", "{}")), std::nullopt);
  EXPECT_EQ(AppSettings::shared().clockStart, std::nullopt);
  EXPECT_FALSE(AppSettings::shared().toJson().contains("clockStart"));
}

}  // namespace
}  // namespace qf::platform

namespace qf::platform {
namespace {

TEST(AppSettingsSsoWebTest, HostsFollowTheKitsWebHostUntilSetAndTheDomainTextIsEmpty) {
  struct Case {
    const char* text;
    std::string primary, secondary, domain;
  };
  // In the second row both hosts follow `accountServiceWebHost`, port included. In the third only
  // the primary host is set, and the secondary falls back to the kit's host, not to the primary.
  // In the last row a secondary host set to an empty text stays empty: falling back depends on the
  // key being absent, not on its text being empty.
  const Case cases[] = {
      {R"({})", "passport-web.qorfinity.example", "passport-web.qorfinity.example", ""},
      {R"({"accountServiceWebHost":"sso.example:8443"})", "sso.example:8443", "sso.example:8443", ""},
      {R"({"ssoWeb":{"primaryHost":"a.example","domainText":"Qorfinity"}})", "a.example",
       "passport-web.qorfinity.example", "Qorfinity"},
      {R"({"ssoWeb":{"secondaryHost":""}})", "passport-web.qorfinity.example", "", ""},
  };
  for (const auto& c : cases) {
    auto s = ok(parse(c.text));
    EXPECT_EQ(s.ssoPrimaryHost(), c.primary) << c.text;
    EXPECT_EQ(s.ssoSecondaryHost(), c.secondary) << c.text;
    EXPECT_EQ(s.ssoWeb.domainText, c.domain) << c.text;
    // The round trip must keep an unset host apart from one set to an empty text. If the writer
    // dropped the empty secondary host of the last row, reading back would bring the kit's host in
    // its place.
    auto again = ok(parse(s.toJson(true).dump()));
    EXPECT_EQ(again.ssoPrimaryHost(), c.primary) << c.text;
    EXPECT_EQ(again.ssoSecondaryHost(), c.secondary) << c.text;
  }
  // The four documents hold a control character (the `\n` is a JSON escape, so the host really
  // contains a line break), an unknown key, a text where an object belongs and a number where a
  // text belongs. The error has to name at least the section.
  for (const char* bad : {R"({"ssoWeb":{"primaryHost":"a\nb"}})", R"({"ssoWeb":{"host":"a"}})",
                          R"({"ssoWeb":"a.example"})", R"({"ssoWeb":{"domainText":5}})"}) {
    auto result = parse(bad);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << bad;
    EXPECT_NE(std::get<std::string>(result).find("ssoWeb"), std::string::npos) << std::get<std::string>(result);
  }
}

TEST(AppSettingsTransferAssetPathTest, ReadWrittenBackAndOnlyARestPath) {
  EXPECT_EQ(AppSettings().transferAssetPath, "") << "built in: not configured";
  auto s = ok(parse(R"({"transferAssetPath":"transfer/asset/"})"));
  EXPECT_EQ(s.transferAssetPath, "transfer/asset/");
  // The path is not a secret, so it appears unmasked in the shown form too.
  EXPECT_EQ(s.toJson(false)["transferAssetPath"], "transfer/asset/");
  EXPECT_EQ(ok(parse(s.toJson(true).dump())).transferAssetPath, "transfer/asset/");
  // The accepted form is a relative path such as "transfer/asset/". Refused here are a leading
  // slash, a ".." or "." segment, a full URL, a query and a value that is not a text.
  for (const char* bad : {R"({"transferAssetPath":"/transfer/asset/"})", R"({"transferAssetPath":"transfer/../x/"})",
                          R"({"transferAssetPath":"https://evil.example/x/"})", R"({"transferAssetPath":"a/b?c=1"})",
                          R"({"transferAssetPath":"./a/"})", R"({"transferAssetPath":5})"}) {
    auto result = parse(bad);
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << bad;
    EXPECT_NE(std::get<std::string>(result).find("transferAssetPath"), std::string::npos) << std::get<std::string>(result);
  }
}

}  // namespace
}  // namespace qf::platform
