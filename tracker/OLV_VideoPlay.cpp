/*
 * Passes the setters, getters and playback steps of a video play on to a VideoPlay record. The
 * factories create the record, keep it in mvp_ and point mpvideoplay_ at it; every later call goes
 * through mpvideoplay_ alone, which may also have been aimed at a record owned elsewhere. Each
 * method locks that weak pointer for the length of the call, so with no record a step or setter
 * does nothing and a getter returns a fallback. The wrapper keeps no play state of its own.
 * Olvan::reportVplay later takes the same record through mpvideoplay() and builds the message from
 * it.
 */
#include "tracker/OLV_VideoPlay.h"

#include "tracker/KitTables.h"
#include "tracker/OLV_Action.h"

namespace qf::tracker {

// Delegates with an empty widget id, for a play that is started from an app and not from a widget.
std::shared_ptr<OLV_VideoPlay> OLV_VideoPlay::initVideoPlay(const std::string& appId, const std::string& runId,
                                                         const std::shared_ptr<OLV_Ver>& ver) {
  return initVideoPlay(appId, runId, ver, std::string());
}

// The version is copied by snapshot(), so changing ver afterwards leaves this play's version as it
// was. A null ver is accepted and gives a default Version.
std::shared_ptr<OLV_VideoPlay> OLV_VideoPlay::initVideoPlay(const std::string& appId, const std::string& runId,
                                                         const std::shared_ptr<OLV_Ver>& ver, const std::string& wid) {
  auto wrapper = std::make_shared<OLV_VideoPlay>();
  wrapper->mvp_ = std::make_shared<VideoPlay>(appId, runId, ver ? ver->snapshot() : Version{}, wid);
  // The other methods look only at mpvideoplay_, so without this line the new wrapper would own a
  // record and still behave as if it had none.
  wrapper->mpvideoplay_ = wrapper->mvp_;
  return wrapper;
}

// The setters from here on share one pattern: the lock yields a shared pointer that keeps the
// record alive until the assignment is done, and a null result skips it. Values are stored
// unchecked, and a second call replaces the first value.
void OLV_VideoPlay::setVideoId(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->videoId = v;
}

void OLV_VideoPlay::setVideoLength(int32_t v) {
  if (auto p = mpvideoplay_.lock()) p->videoLength = v;
}

void OLV_VideoPlay::setUrl(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->url = v;
}

// Stores the raw number in the record's type field. getPlayType reads it back as a number and
// getType turns it into text.
void OLV_VideoPlay::setPlayType(int32_t v) {
  if (auto p = mpvideoplay_.lock()) p->type = v;
}

void OLV_VideoPlay::setBitStream(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->bitStream = v;
}

// Writes the same field as setBitStream, so the two are interchangeable and whichever runs last
// decides what getBitStream returns.
void OLV_VideoPlay::setBitStreamwithStr(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->bitStream = v;
}

// Leaves the conversion of the number to the record, unlike the two text setters, which assign the
// field directly.
void OLV_VideoPlay::setBitStreamwithType(int32_t v) {
  if (auto p = mpvideoplay_.lock()) p->setBitStreamwithType(v);
}

void OLV_VideoPlay::setFrom(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->from = v;
}

void OLV_VideoPlay::setPlayerVersion(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->playerVersion = v;
}

// Kept as a number here; getUserType does the translation to text at the time of reading.
void OLV_VideoPlay::setUserType(int32_t v) {
  if (auto p = mpvideoplay_.lock()) p->userType = v;
}

// Sets the field and nothing more. A change of network during playback goes through
// switchNetworkModel, which hands it to the record's own method.
void OLV_VideoPlay::setNetworkModel(int32_t v) {
  if (auto p = mpvideoplay_.lock()) p->networkModel = v;
}

void OLV_VideoPlay::setCaller(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->caller = v;
}

void OLV_VideoPlay::setStation(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->station = v;
}

void OLV_VideoPlay::setLiveId(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->liveId = v;
}

void OLV_VideoPlay::setProductCode(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->productcode = v;
}

void OLV_VideoPlay::setAuid(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->auid = v;
}

void OLV_VideoPlay::setChannelId(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->channelid = v;
}

void OLV_VideoPlay::setAlbumId(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->albumid = v;
}

void OLV_VideoPlay::setSubjectId(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->subjectid = v;
}

void OLV_VideoPlay::setAdType(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->adtype = v;
}

void OLV_VideoPlay::setMemberType(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->membertype = v;
}

void OLV_VideoPlay::setPayType(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->paytype = v;
}

void OLV_VideoPlay::setPush(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->push = v;
}

void OLV_VideoPlay::setCdeAppId(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->cdeappid = v;
}

void OLV_VideoPlay::setCdeVersion(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->cdeversion = v;
}

void OLV_VideoPlay::setInvokePlayType(const std::string& v) {
  if (auto p = mpvideoplay_.lock()) p->ivkplaytype = v;
}

// The text getters return a copy, and an empty string when there is no record. A caller that must
// tell a missing record from an empty field has to check mpvideoplay() for null.
std::string OLV_VideoPlay::getVideoId() const {
  auto p = mpvideoplay_.lock();
  return p ? p->videoId : std::string();
}

std::string OLV_VideoPlay::getUrl() const {
  auto p = mpvideoplay_.lock();
  return p ? p->url : std::string();
}

std::string OLV_VideoPlay::getFrom() const {
  auto p = mpvideoplay_.lock();
  return p ? p->from : std::string();
}

std::string OLV_VideoPlay::getPlayerVersion() const {
  auto p = mpvideoplay_.lock();
  return p ? p->playerVersion : std::string();
}

std::string OLV_VideoPlay::getStation() const {
  auto p = mpvideoplay_.lock();
  return p ? p->station : std::string();
}

std::string OLV_VideoPlay::getLiveId() const {
  auto p = mpvideoplay_.lock();
  return p ? p->liveId : std::string();
}

std::string OLV_VideoPlay::getBitStream() const {
  auto p = mpvideoplay_.lock();
  return p ? p->bitStream : std::string();
}

std::string OLV_VideoPlay::getCaller() const {
  auto p = mpvideoplay_.lock();
  return p ? p->caller : std::string();
}

// The fallback is -1 and not 0, so a missing record does not read as a video of length 0.
int32_t OLV_VideoPlay::getVideoLength() const {
  auto p = mpvideoplay_.lock();
  return p ? p->videoLength : -1;
}

// Here 0 can mean either no record or a stored type of 0.
int32_t OLV_VideoPlay::getPlayType() const {
  auto p = mpvideoplay_.lock();
  return p ? p->type : 0;
}

// Type 0 counts as not set and gives an empty string without asking the table. After
// setPlayType(3), getPlayType returns 3 and getType returns the table's text for 3; after
// setPlayType(0) they return 0 and an empty string. The outer test on p has to come first, because
// the inner one dereferences it.
std::string OLV_VideoPlay::getType() const {
  auto p = mpvideoplay_.lock();
  return p ? p->type == 0 ? std::string() : tables::playType(p->type) : std::string();
}

// Same rule as getType: 0 reads as empty, any other number goes through the user type table.
std::string OLV_VideoPlay::getUserType() const {
  auto p = mpvideoplay_.lock();
  return p ? p->userType == 0 ? std::string() : tables::userType(p->userType) : std::string();
}

// 0 reads as empty here too, so the table is asked only about non-zero models.
std::string OLV_VideoPlay::getNetworkModel() const {
  auto p = mpvideoplay_.lock();
  return p ? p->networkModel == 0 ? std::string() : tables::networkModel(p->networkModel) : std::string();
}

std::string OLV_VideoPlay::getId() const {
  auto p = mpvideoplay_.lock();
  return p ? p->id : std::string();
}

std::string OLV_VideoPlay::getAppId() const {
  auto p = mpvideoplay_.lock();
  return p ? p->appId : std::string();
}

std::string OLV_VideoPlay::getWidgetId() const {
  auto p = mpvideoplay_.lock();
  return p ? p->widgetId : std::string();
}

std::string OLV_VideoPlay::getAppRunId() const {
  auto p = mpvideoplay_.lock();
  return p ? p->appRunId : std::string();
}

// Goes through validText() of the version copied at creation, not through toString().
std::string OLV_VideoPlay::getAppVersion() const {
  auto p = mpvideoplay_.lock();
  return p ? p->appVer.validText() : std::string();
}

int64_t OLV_VideoPlay::getCurTime() const {
  auto p = mpvideoplay_.lock();
  return p ? p->timestamp : 0;
}

// Returns a copy of the map; changing it does not change the record, which takes new entries
// through the addProp methods.
std::map<std::string, std::string> OLV_VideoPlay::getProps() const {
  auto p = mpvideoplay_.lock();
  return p ? p->props : std::map<std::string, std::string>();
}

// Makes a new OLV_Action wrapper for each entry of the record's list, in list order. Two calls
// therefore return different wrappers aimed at the same actions. No record gives an empty vector.
std::vector<std::shared_ptr<OLV_Action>> OLV_VideoPlay::getActs() const {
  std::vector<std::shared_ptr<OLV_Action>> views;
  // p stays locked for the whole loop, so the list being walked cannot be destroyed with its
  // record halfway through.
  if (auto p = mpvideoplay_.lock()) {
    for (const auto& act : p->acts) {
      auto view = std::make_shared<OLV_Action>();
      view->setMpact(act);
      views.push_back(std::move(view));
    }
  }
  return views;
}

void OLV_VideoPlay::addPropwithStr(const std::string& key, const std::string& value) {
  if (auto p = mpvideoplay_.lock()) p->addPropwithStr(key, value);
}

// The key is given as a number and handed on as it is; the record resolves it.
void OLV_VideoPlay::addPropwithEnum(int32_t keyIndex, const std::string& value) {
  if (auto p = mpvideoplay_.lock()) p->addPropwithEnum(keyIndex, value);
}

// The playback steps from here to the end hold no logic or order checks of their own. They return
// nothing, so a call on a wrapper without a record looks the same to the caller as one that was
// carried out.
void OLV_VideoPlay::launch() {
  if (auto p = mpvideoplay_.lock()) p->launch();
}

void OLV_VideoPlay::startInit() {
  if (auto p = mpvideoplay_.lock()) p->startInit();
}

void OLV_VideoPlay::midstartInit() {
  if (auto p = mpvideoplay_.lock()) p->midstartInit();
}

void OLV_VideoPlay::endInit() {
  if (auto p = mpvideoplay_.lock()) p->endInit();
}

void OLV_VideoPlay::startUserCenter() {
  if (auto p = mpvideoplay_.lock()) p->startUserCenter();
}

void OLV_VideoPlay::endUserCenter() {
  if (auto p = mpvideoplay_.lock()) p->endUserCenter();
}

void OLV_VideoPlay::startTheatreChain() {
  if (auto p = mpvideoplay_.lock()) p->startTheatreChain();
}

void OLV_VideoPlay::endTheatreChain() {
  if (auto p = mpvideoplay_.lock()) p->endTheatreChain();
}

void OLV_VideoPlay::startAD() {
  if (auto p = mpvideoplay_.lock()) p->startAD();
}

void OLV_VideoPlay::endAD() {
  if (auto p = mpvideoplay_.lock()) p->endAD();
}

void OLV_VideoPlay::startMediaSource() {
  if (auto p = mpvideoplay_.lock()) p->startMediaSource();
}

void OLV_VideoPlay::endMediaSource() {
  if (auto p = mpvideoplay_.lock()) p->endMediaSource();
}

void OLV_VideoPlay::startGslb() {
  if (auto p = mpvideoplay_.lock()) p->startGslb();
}

void OLV_VideoPlay::endGslb() {
  if (auto p = mpvideoplay_.lock()) p->endGslb();
}

void OLV_VideoPlay::startCload() {
  if (auto p = mpvideoplay_.lock()) p->startCload();
}

void OLV_VideoPlay::endCload() {
  if (auto p = mpvideoplay_.lock()) p->endCload();
}

void OLV_VideoPlay::startPlay(int32_t startType) {
  if (auto p = mpvideoplay_.lock()) p->startPlay(startType);
}

// Takes the progress first and the start type second, while startPlay takes the start type alone.
// Both are int32_t, so swapped arguments would still compile.
void OLV_VideoPlay::midPlay(int32_t progress, int32_t startType) {
  if (auto p = mpvideoplay_.lock()) p->midPlay(progress, startType);
}

void OLV_VideoPlay::switchBitStreamwithType(int32_t index) {
  if (auto p = mpvideoplay_.lock()) p->switchBitStreamwithType(index);
}

void OLV_VideoPlay::switchBitStreamwithStr(const std::string& stream) {
  if (auto p = mpvideoplay_.lock()) p->switchBitStreamwithStr(stream);
}

void OLV_VideoPlay::switchStation(const std::string& stationId) {
  if (auto p = mpvideoplay_.lock()) p->switchStation(stationId);
}

void OLV_VideoPlay::switchNetworkModel(int32_t model) {
  if (auto p = mpvideoplay_.lock()) p->switchNetworkModel(model);
}

void OLV_VideoPlay::sendHeartbeat(int32_t progress, int32_t interval) {
  if (auto p = mpvideoplay_.lock()) p->sendHeartbeat(progress, interval);
}

// Both positions are passed as given; a backward move, with fromPos greater than toPos, is not
// filtered here.
void OLV_VideoPlay::moveTo(int32_t fromPos, int32_t toPos, int32_t operation) {
  if (auto p = mpvideoplay_.lock()) p->moveTo(fromPos, toPos, operation);
}

void OLV_VideoPlay::beginBuffer(int32_t progress, int32_t cause) {
  if (auto p = mpvideoplay_.lock()) p->beginBuffer(progress, cause);
}

void OLV_VideoPlay::endBuffer() {
  if (auto p = mpvideoplay_.lock()) p->endBuffer();
}

void OLV_VideoPlay::cancel(int32_t progress) {
  if (auto p = mpvideoplay_.lock()) p->cancel(progress);
}

void OLV_VideoPlay::finish() {
  if (auto p = mpvideoplay_.lock()) p->finish();
}

// The four failure methods differ in whether the cause is a number or text and in whether an error
// message comes with it. Each calls its namesake on the record.
void OLV_VideoPlay::failedwithCause(int32_t progress, int32_t cause) {
  if (auto p = mpvideoplay_.lock()) p->failedwithCause(progress, cause);
}

void OLV_VideoPlay::failedwithStr(int32_t progress, const std::string& cause) {
  if (auto p = mpvideoplay_.lock()) p->failedwithStr(progress, cause);
}

void OLV_VideoPlay::failedwithCauseErr(int32_t progress, int32_t cause, const std::string& errMsg) {
  if (auto p = mpvideoplay_.lock()) p->failedwithCauseErr(progress, cause, errMsg);
}

void OLV_VideoPlay::failedwithStrErr(int32_t progress, const std::string& cause, const std::string& errMsg) {
  if (auto p = mpvideoplay_.lock()) p->failedwithStrErr(progress, cause, errMsg);
}

void OLV_VideoPlay::pause(int32_t progress) {
  if (auto p = mpvideoplay_.lock()) p->pause(progress);
}

void OLV_VideoPlay::resume(int32_t progress) {
  if (auto p = mpvideoplay_.lock()) p->resume(progress);
}

void OLV_VideoPlay::addAction(int32_t progress, const std::string& name, int32_t duration) {
  if (auto p = mpvideoplay_.lock()) p->addAction(progress, name, duration);
}

// Differs from the shorter overload only in the extra map, which goes to the record's matching
// overload.
void OLV_VideoPlay::addAction(int32_t progress, const std::string& name, int32_t duration,
                              const std::map<std::string, std::string>& extra) {
  if (auto p = mpvideoplay_.lock()) p->addAction(progress, name, duration, extra);
}

// Phases are told apart by name alone, so endPhase needs the very text that was given to
// startPhase if the two are meant to belong together.
void OLV_VideoPlay::startPhase(const std::string& name) {
  if (auto p = mpvideoplay_.lock()) p->startPhase(name);
}

void OLV_VideoPlay::endPhase(const std::string& name) {
  if (auto p = mpvideoplay_.lock()) p->endPhase(name);
}

}  // namespace qf::tracker
