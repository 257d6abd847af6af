/*
 * Turns numeric codes into fixed strings and tells whether a given name is in a table. Each
 * accessor in tables hands lookup its array and the code of the first row, and the yes-or-no
 * checks walk an array through contains. A row's position decides its code, so a new row belongs
 * at the end: one put in the middle would shift the code of every row after it. The arrays are
 * constant, so callers need no lock.
 */
#include "tracker/KitTables.h"

#include <array>
#include <span>

namespace qf::tracker {
namespace {

using Names = std::span<const char* const>;

// Unsigned distance from the first row, so every negative value misses.
std::string lookup(Names rows, int32_t first, int32_t value) {
  // With first = 1, value 1 gives index 0 and value 0 wraps to 4294967295, which is past the end
  // of every table. One comparison therefore covers both ends, and a miss returns an empty string
  // instead of reading outside the array.
  auto index = static_cast<uint32_t>(value) - static_cast<uint32_t>(first);
  if (index >= rows.size()) return {};
  return rows[index];
}

// Compares whole names, case included, so "walletapp" does not match "walletApp". The scan is
// linear, which is enough for lists of a few dozen entries.
bool contains(Names list, std::string_view name) {
  for (const char* entry : list) {
    if (name == entry) return true;
  }
  return false;
}

// "NONE" is an ordinary row with code 11. It differs from the empty string that lookup returns for
// a code outside 0 to 11, so callers can tell the two apart.
constexpr std::array kRegionCode{"CN", "HK", "US", "TH", "IN", "RU", "SG", "MO", "ID", "TW", "CA", "NONE"};
constexpr std::array kPlayMode{"single", "Circle", "Random", "Order"};
// Codes start at 1 here, so "Wifi" is 6. This is not the numbering of ConUtil::nwStatus(), where 1
// means Wi-Fi: passing that status in would give "2G".
constexpr std::array kNetworkModel{"2G", "3G", "4G", "LTE", "Auto", "Wifi", "Wired"};
constexpr std::array kPlayType{"demand", "live", "carousels", "cache", "local"};
constexpr std::array kUserType{"male", "female", "child"};
constexpr std::array kStartType{"auto", "manual"};
constexpr std::array kOperationMethod{"click", "slide", "drag", "double_click"};
constexpr std::array kBufferCause{"BlockNormalPlay", "InitPlay", "Drag", "SwitchStation", "SwitchBitStream"};
// Codes start at 0, so the -1 that a new Event holds as its result has no row and would give an
// empty string.
constexpr std::array kEventResult{"Success", "Failed", "Canceled"};
// Environment::setUp stores 1 as the os type, which is the "iOS" row; swapping the rows would
// relabel the device.
constexpr std::array kOsType{"Android", "iOS"};

// The row with code 29 is "op", the key that Event::setOperationMethod writes as a literal. Keep
// the two equal, or a method set by code and one set by name would land under different keys.
constexpr std::array kPropertyKey{
    "url",       "input",     "searchEgine", "from",        "to",          "des",     "failType",
    "fileName",  "fileType",  "fileSize",    "folderName",  "appName",     "packageName", "provider",
    "starttime", "endtime",   "vid",         "gid",         "perc",        "show",    "content",
    "type",      "method",    "wName",       "path",        "scName",      "num",     "class",
    "res",       "op",        "source",      "productCode", "networkType", "auid"};

// The free-text check uses the correctly spelled key where the table has the
// misspelt one; both are kept as they are on the wire.
constexpr std::array kReservedKeys{
    "url",       "input",     "searchEngine", "from",        "to",          "des",     "failType",
    "fileName",  "fileType",  "fileSize",     "folderName",  "appName",     "packageName", "provider",
    "starttime", "endtime",   "vid",          "gid",         "perc",        "show",    "content",
    "type",      "method",    "wName",        "path",        "scName",      "num",     "class",
    "res",       "op",        "source",       "productCode", "networkType", "auid"};

constexpr std::array kAppStore{
    "360",          "baidu",      "wadoujia",    "AndroidMarket", "anzhi",      "googleplay", "91zhushou",
    "xiaomi",       "tencentyyb", "yingyonghui", "jifeng",        "Nduo",       "mobileMM",   "youyi",
    "woshangcheng", "3GAnroid",   "mumayi",      "163App",        "sogoumarket", "sogoutools", "paojiao",
    "taobao",       "lenovostore", "nearme",     "coolmart",      "gioneestore", "huawei",    "samsung",
    "meizu",        "vivo",       "htcstore"};

// Codes run from 0 for "expose" to 68 for "glide"; 69 already gives an empty string.
constexpr std::array kEventName{
    "expose",     "click",      "install",  "uninstall",   "upgrade",       "download",    "jump",
    "sync",       "upload",     "searchRes", "book",       "unbook",        "follow",      "exception",
    "push",       "sort",       "Desktop",  "remove",      "open",          "unopen",      "close",
    "back",       "switchMode", "connect",  "share",       "switchMess",    "switchApp",   "set",
    "intercept",  "reminder",   "receive",  "mute",        "answer",        "hangup",      "loseConn",
    "callback",   "shortcut",   "photo",    "record",      "filter",        "unlock",      "showNoticebar",
    "clearMemory", "timeout",   "comment",  "up",          "down",          "popup",       "top",
    "add",        "callout",    "copy",     "move",        "send",          "delete",      "compress",
    "decompress", "rename",     "create",   "switch",      "subscrible",    "unsubscrible", "accept",
    "refuse",     "notsure",    "play",     "update",      "refresh",       "glide"};

// The source lines hold four or five names each, so a code cannot be worked out from the line
// count alone. Count the entries: the first eight lines hold 40, which puts "mp4_4k_15m" at 40 and
// "flv_180" at 41.
constexpr std::array kBitStream{
    "flv_350",           "_3gp_320X240",      "flv_enp",           "chinafilm_350",     "flv_vip",
    "flv_live",          "union_low",         "union_high",        "mp4_800",           "flv_1000",
    "flv_1300",          "flv_720p",          "mp4_1080p",         "flv_1080p6m",       "mp4_350",
    "mp4_1300",          "mp4_800_db",        "mp4_1300_db",       "mp4_720p_db",       "mp4_1080p6m_db",
    "flv_yuanhua",       "mp4_yuanhua",       "flv_720p_3d",       "mp4_720p_3d",       "flv_1080p6m_3d",
    "mp4_1080p6m_3d",    "flv_1080p_3d",      "mp4_1080p_3d",      "flv_1080p3m",       "flv_4k",
    "flv_4k_265",        "flv_3m_3d",         "h265_flv_800",      "h265_flv_1300",     "h265_flv_720p",
    "h265_flv_1080p",    "mp4_720p",          "mp4_1080p3m",       "mp4_1080p6m",       "mp4_4k",
    "mp4_4k_15m",        "flv_180",           "mp4_180",           "mp4_4k_db",         "baseline_marlin",
    "baseline_access",   "_180_marlin",       "_180_access",       "_350_marlin",       "_350_access",
    "_800_marlin",       "_800_access",       "_1300_marlin",      "_1300_access",      "_720p_marlin",
    "_720p_access",      "_1080p3m_marlin",   "_1080p3m_access",   "_1080p6m_marlin",   "_1080p6m_access",
    "_1080p15m_marlin",  "_1080p15m_access",  "_4k_marlin",        "_4k_access",        "_4k15m_marlin",
    "_4k15m_access",     "_4k30m_marlin",     "_4k30m_access",     "_800_db_marlin",    "_800_db_access",
    "_1300_db_marlin",   "_1300_db_access",   "_720p_db_marlin",   "_720p_db_access",   "_1080p3m_db_marlin",
    "_1080p3m_db_access", "_1080p6m_db_marlin", "_1080p6m_db_access", "_1080p15m_db_marlin",
    "_1080p15m_db_access", "_4k_db_marlin",   "_4k_db_access",     "_4k15m_db_marlin",  "_4k15m_db_access",
    "_4k30m_db_marlin",  "_4k30m_db_access",  "_720p_3d_marlin",   "_720p_3d_access",   "_1080p3m_3d_marlin",
    "_1080p3m_3d_access", "_1080p6m_3d_marlin", "_1080p6m_3d_access", "_1080p15m_3d_marlin",
    "_1080p15m_3d_access", "_4k_3d_marlin",   "_4k_3d_access",     "_4k15m_3d_marlin",  "_4k15m_3d_access",
    "_4k30m_3d_marlin",  "_4k30m_3d_access",  "mp4_180_logo",      "mp4_350_logo",      "mp4_800_logo",
    "mp4_180_h265",      "mp4_350_h265",      "mp4_800_h265",      "mp4_1300_h265",     "mp4_720p_h265",
    "mp4_1080p3m_h265",  "mp4_1080p6m_h265",  "mp4_2k_h265",       "mp4_4k_m_h265",     "mp4_4k_h_h2h65"};

// The code passed in is a position, not the number in the text. Codes start at 1 and the texts
// have gaps, so the two agree only up to 6: code 7 gives "10", code 13 gives "50" and code 74
// gives "999".
constexpr std::array kFailCause{
    "1",   "2",   "3",   "4",   "5",   "6",   "10",  "11",  "12",  "13",  "14",  "15",  "50",
    "51",  "52",  "53",  "54",  "100", "101", "102", "103", "104", "150", "151", "152", "153",
    "154", "200", "201", "420", "421", "422", "423", "429", "450", "451", "452", "453", "459",
    "460", "461", "462", "463", "469", "470", "471", "472", "473", "474", "479", "480", "481",
    "482", "483", "487", "488", "489", "540", "541", "542", "543", "549", "550", "551", "552",
    "553", "554", "555", "558", "559", "560", "561", "998", "999"};

// Apps that register under a table value. Chosen so that none collides with
// a free-text name the client registers, which would then be marked "ERR:".
constexpr std::array kAppName{
    "videoPlayer", "musicPlayer", "appMarket",  "gameCenter",  "liveTv",      "newsReader",  "mailClient",
    "calendarApp", "weatherApp",  "notesApp",   "cameraApp",   "galleryApp",  "voiceAssist", "mapNavigator",
    "walletApp",   "healthApp",   "fitnessApp", "readerApp",   "radioApp",    "podcastApp",  "chatApp",
    "socialApp",   "shopApp",     "travelApp",  "taxiApp",     "foodApp",     "bankApp",     "stockApp",
    "eduApp",      "kidsApp",     "cloudDrive", "backupApp",   "securityApp", "cleanerApp",  "themeStore",
    "remoteCtrl",  "screenCast"};

// Codes start at 0 here as in kAppName, so a bare number does not tell which table it belongs to:
// 0 is "launcher" here and "videoPlayer" there. No name stands in both tables, so isAppName and
// isSystemApp never both accept the same one.
constexpr std::array kSystemApp{
    "launcher",     "browser",      "fileManager", "messages",     "phone",        "photos",      "lockScreen",
    "noticeBar",    "controlCenter", "settings",   "contacts",     "clock",        "calculator",  "recorder",
    "compass",      "flashlight",   "downloads",   "systemUpdate", "appInstaller", "keyboard",    "wallpaper",
    "screenshot",   "dialer",       "simToolkit",  "bluetooth",    "wifiSettings", "batteryManager", "storage",
    "taskManager",  "searchBox",    "widgetPanel", "homeScreen",   "quickSettings", "emergency",  "accessibility",
    "feedback",     "userGuide"};

// The array sizes are deduced from the rows, so a lost comma would compile: it joins two
// neighbouring strings into one and shifts all later codes. These counts turn that into a build
// error. They do not notice a changed order or spelling, and a row added on purpose needs its
// count raised here.
static_assert(kPropertyKey.size() == 34 && kReservedKeys.size() == 34);
static_assert(kAppStore.size() == 31 && kEventName.size() == 69 && kBitStream.size() == 113);
static_assert(kFailCause.size() == 74 && kAppName.size() == 37 && kSystemApp.size() == 37);

}  // namespace

namespace tables {

// The second argument is the code of the first row. Where it is 1, a code of 0 gives an empty
// string; where it is 0, a field left at 0 cannot be told from a real choice, as regionCode(0)
// gives "CN". Changing it moves every code of that table by one.
std::string regionCode(int32_t v) { return lookup(kRegionCode, 0, v); }
std::string playMode(int32_t v) { return lookup(kPlayMode, 0, v); }
std::string networkModel(int32_t v) { return lookup(kNetworkModel, 1, v); }
std::string playType(int32_t v) { return lookup(kPlayType, 1, v); }
std::string userType(int32_t v) { return lookup(kUserType, 1, v); }
std::string startType(int32_t v) { return lookup(kStartType, 0, v); }
std::string operationMethod(int32_t v) { return lookup(kOperationMethod, 1, v); }
std::string bufferCause(int32_t v) { return lookup(kBufferCause, 1, v); }
std::string eventResult(int32_t v) { return lookup(kEventResult, 0, v); }
std::string osType(int32_t v) { return lookup(kOsType, 0, v); }
std::string propertyKey(int32_t v) { return lookup(kPropertyKey, 0, v); }
std::string appStore(int32_t v) { return lookup(kAppStore, 0, v); }
std::string eventName(int32_t v) { return lookup(kEventName, 0, v); }
std::string bitStream(int32_t v) { return lookup(kBitStream, 0, v); }
std::string failCause(int32_t v) { return lookup(kFailCause, 1, v); }
std::string appName(int32_t v) { return lookup(kAppName, 0, v); }
std::string systemApp(int32_t v) { return lookup(kSystemApp, 0, v); }

// Checks against kReservedKeys, not the table behind propertyKey. The two differ in one row:
// "searchEngine" is reserved, while the "searchEgine" that propertyKey(2) returns is not.
bool isReservedKey(std::string_view name) { return contains(kReservedKeys, name); }
bool isAppName(std::string_view name) { return contains(kAppName, name); }
bool isSystemApp(std::string_view name) { return contains(kSystemApp, name); }

}  // namespace tables

}  // namespace qf::tracker
