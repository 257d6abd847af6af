#pragma once

// Money, decimal, validation, URL, text and digest helpers on texts. Texts are
// UTF-8; wherever a rule counts characters or positions, it counts UTF-16 code
// units. No function throws.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/UrlParts.h"

namespace qf::network {

// An absent text (a missing model field) is accepted where the result for it is defined.
using OptionalText = std::optional<std::string_view>;

// --- Amounts in fen -> yuan texts. A "-" followed by ASCII digits formats the
// digits and keeps the sign; any other text holding a non-digit comes back unchanged.
std::string pointChangeYuan(std::string_view amount);
std::string moneyFormatPointChange(std::string_view amount);
std::string moneyFormatTrimWithComma(std::string_view amount);
std::string fenToYuanTrim(std::string_view amount);
std::string removeLastTwoChar(std::string_view amount);
std::string moneyFormatYuanChange(std::string_view amount);
std::string moneyFormatWanChange(std::string_view amount);
std::string scoreFormat(std::string_view text);

// --- Exact decimal arithmetic on decimal texts (see Decimal: a leading number
// counts, the rest is ignored; "NaN" for no number or a zero divisor).
std::string divid(std::string_view dividend, long long divisor);
std::string dividString(std::string_view dividend, std::string_view divisor);
std::string multipliedString(std::string_view left, std::string_view right);
int compareWith(std::string_view left, std::string_view right);
int multiplied100CompareWith(std::string_view yuan, std::string_view fen);

// --- Validators.
bool isValidateIDCard(OptionalText text);
bool isValidateMobileNumber(OptionalText text);
bool isMobileNumber(OptionalText text);
bool isOverseasValidateMobileNumber(OptionalText text);
bool isValidateEmail(OptionalText text);
bool isValidCardNumber(OptionalText text);
bool isContainEmoji(OptionalText text);

// --- Encodings.
// Escapes everything but ASCII letters, digits and "-._~", so the result is safe
// as one query value.
std::string encode(std::string_view text);
// Nothing for a bad escape or bytes that are not UTF-8; "+" stays "+".
std::optional<std::string> decode(std::string_view text);
// Parses a JSON object or array; anything else gives nothing.
std::optional<nlohmann::json> object(std::string_view text);
// Standard Base64 with padding and nothing else (no blanks or line breaks).
std::optional<std::vector<std::uint8_t>> JosnChangeDataFile(std::string_view text);

// --- URLs.
// Fills "{{token}}" and "{{quorUserId}}" from the session, but only into https
// links to the REST host, the web host or a trusted host; elsewhere, and for a
// value the session lacks, the query items holding a variable are dropped.
std::string replaceUrlPredifinedVariable(std::string_view url);
// Whether an address may carry the user's session: the REST host, the web
// host or a trusted host (the host compared without port, any case, read as
// every fetch reads it), over https; over plain http only while https is not
// in effect (a developer build whose settings turn it off), where every
// platform host is plain http.
bool mayReceiveSession(const platform::UrlParts& address, bool httpsInEffect);
// The same for an address text, under the deployment's own https setting.
bool mayReceiveSession(std::string_view url);
// The scheme half of that line, for the other hosts of the platform.
bool sessionTravelsOver(const platform::UrlParts& address, bool httpsInEffect);
// Whether a host (lower case, without port) is the REST host, the web host or
// a trusted host.
bool isPlatformHost(std::string_view host);
// Decoded value of the first "key=value" query item, or the empty text.
std::string parseQueryComponentValue(std::string_view url, std::string_view key);

// --- Card, ID and other transforms.
std::optional<std::string> getCardNumberBySpacke(OptionalText text);
std::size_t getSpaceNumber(OptionalText text);
std::string strWithOutSub(std::string_view text, std::string_view ignored = {});
std::string getMaskCardNumber(std::string_view text);
std::string getDigitsOnly(std::string_view text);
std::string brithDayFromIDCard(std::string_view text);
std::string sexDayFromIDcard(std::string_view text);
std::string getAstor(std::string_view text);
std::string getAstroWithMonth(int month, int day);

// --- Date texts.
std::optional<std::string> getDateFromDateTime(OptionalText text);
// Whether the receiver is more than kTimeHeaderGapSeconds after the other date
// text (device zone and locale); an unreadable text counts as the epoch.
inline constexpr double kTimeHeaderGapSeconds = 1000;
bool isPoorOneMinutesWithTheDataStr(std::string_view receiver, std::string_view other);
std::string getRemainingFormateDayHourScoreSeconds(std::int64_t seconds, std::string_view prefix);

// --- Digests of the UTF-8 bytes up to the first NUL; nothing for an empty text.
std::optional<std::string> sha512(std::string_view text);
std::optional<std::string> md5(std::string_view text);
std::optional<std::string> sha1(std::string_view text);

}  // namespace qf::network
