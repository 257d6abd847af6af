/*
 * Forwards playback events and field access to a music play record that the wrapper owns. A
 * factory creates the record and sets both the strong and the weak reference; after that the
 * methods here test and use the strong one, mmp_. The exception is setPreMusic, which reads the
 * other wrapper through its weak reference. Without an owned record, operations do nothing and
 * getters return the defaults written beside them.
 */
#include "tracker/OLV_MusicPlay.h"

#include "tracker/OLV_Action.h"

namespace qf::tracker {

// A play outside any widget: the widget id is empty.
std::shared_ptr<OLV_MusicPlay> OLV_MusicPlay::initMusicPlay(const std::string& appId, const std::string& runId,
                                                         const std::shared_ptr<OLV_Ver>& ver) {
  return initMusicPlay(appId, runId, ver, std::string());
}

std::shared_ptr<OLV_MusicPlay> OLV_MusicPlay::initMusicPlay(const std::string& appId, const std::string& runId,
                                                         const std::shared_ptr<OLV_Ver>& ver, const std::string& wid) {
  auto wrapper = std::make_shared<OLV_MusicPlay>();
  // The snapshot fixes the version at creation, so later changes to the app's version don't reach
  // this play. A null ver gives a default Version.
  wrapper->mmp_ = std::make_shared<MusicPlay>(appId, runId, ver ? ver->snapshot() : Version{}, wid);
  wrapper->mpMusicPlay_ = wrapper->mmp_;
  return wrapper;
}

// Copies the id of the record that the other wrapper designates into this play. As it is a copy,
// the previous play may be released afterwards. A null argument or an expired record leaves any
// earlier preMusicId in place.
void OLV_MusicPlay::setPreMusic(const std::shared_ptr<OLV_MusicPlay>& previous) {
  auto other = previous ? previous->mpMusicPlay() : nullptr;
  if (mmp_ && other) mmp_->preMusicId = other->id;
}

void OLV_MusicPlay::launch() {
  if (mmp_) mmp_->launch();
}

void OLV_MusicPlay::startInit() {
  if (mmp_) mmp_->startInit();
}

void OLV_MusicPlay::endInit() {
  if (mmp_) mmp_->endInit();
}

void OLV_MusicPlay::startLoad() {
  if (mmp_) mmp_->startLoad();
}

void OLV_MusicPlay::endLoad() {
  if (mmp_) mmp_->endLoad();
}

// Besides recording the action, this clears the record's songIdReported flag.
void OLV_MusicPlay::startPlay() {
  if (mmp_) mmp_->startPlay();
}

// Records the change as an action only; the bitStream field keeps its value until setBitStream is
// called.
void OLV_MusicPlay::switchBitStream(const std::string& stream) {
  if (mmp_) mmp_->switchBitStream(stream);
}

// The station id goes into the action, and the station field is not updated.
void OLV_MusicPlay::switchStation(const std::string& stationId) {
  if (mmp_) mmp_->switchStation(stationId);
}

void OLV_MusicPlay::switchPlayMode(int32_t mode) {
  if (mmp_) mmp_->switchPlayMode(mode);
}

// Leaves nwModel alone, so getNetworkModel still returns the value last stored there.
void OLV_MusicPlay::switchNetworkModel(int32_t model) {
  if (mmp_) mmp_->switchNetworkModel(model);
}

void OLV_MusicPlay::moveTo(int32_t fromPos, int32_t toPos) {
  if (mmp_) mmp_->moveTo(fromPos, toPos);
}

void OLV_MusicPlay::beginBuffer(int32_t progress, int32_t cause) {
  if (mmp_) mmp_->beginBuffer(progress, cause);
}

void OLV_MusicPlay::endBuffer() {
  if (mmp_) mmp_->endBuffer();
}

void OLV_MusicPlay::cancel(int32_t progress) {
  if (mmp_) mmp_->cancel(progress);
}

void OLV_MusicPlay::finish() {
  if (mmp_) mmp_->finish();
}

void OLV_MusicPlay::failed(int32_t progress, const std::string& err) {
  if (mmp_) mmp_->failed(progress, err);
}

void OLV_MusicPlay::pause(int32_t progress) {
  if (mmp_) mmp_->pause(progress);
}

void OLV_MusicPlay::resume(int32_t progress) {
  if (mmp_) mmp_->resume(progress);
}

void OLV_MusicPlay::addAction(int32_t progress, const std::string& name, int32_t duration) {
  if (mmp_) mmp_->addAction(progress, name, duration);
}

// The extras join prg and duration on the same action, not the properties of the play.
void OLV_MusicPlay::addAction(int32_t progress, const std::string& name, int32_t duration,
                              const std::map<std::string, std::string>& extra) {
  if (mmp_) mmp_->addAction(progress, name, duration, extra);
}

void OLV_MusicPlay::addPropwithStr(const std::string& key, const std::string& value) {
  if (mmp_) mmp_->addPropwithStr(key, value);
}

void OLV_MusicPlay::addPropwitEnum(int32_t keyIndex, const std::string& value) {
  if (mmp_) mmp_->addPropwitEnum(keyIndex, value);
}

// Affects the properties of the play and adds no action, unlike switchPlayMode.
void OLV_MusicPlay::setPlayMode(int32_t mode) {
  if (mmp_) mmp_->setPlayMode(mode);
}

// Changing the song doesn't touch songIdReported; startPlay is what clears it here.
void OLV_MusicPlay::setSongId(const std::string& v) {
  if (mmp_) mmp_->songId = v;
}

void OLV_MusicPlay::setAlbumId(const std::string& v) {
  if (mmp_) mmp_->albumId = v;
}

void OLV_MusicPlay::setMusicLength(int32_t v) {
  if (mmp_) mmp_->musicLength = v;
}

void OLV_MusicPlay::setBitStream(const std::string& v) {
  if (mmp_) mmp_->bitStream = v;
}

void OLV_MusicPlay::setFrom(const std::string& v) {
  if (mmp_) mmp_->from = v;
}

void OLV_MusicPlay::setStation(const std::string& v) {
  if (mmp_) mmp_->station = v;
}

// Stores the index itself; switchNetworkModel is the one that turns it into table text.
void OLV_MusicPlay::setNetworkModel(int32_t v) {
  if (mmp_) mmp_->nwModel = v;
}

std::string OLV_MusicPlay::getSongId() const {
  return mmp_ ? mmp_->songId : std::string();
}

bool OLV_MusicPlay::getSongIdReported() const {
  return mmp_ ? mmp_->songIdReported : false;
}

std::string OLV_MusicPlay::getAlbumId() const {
  return mmp_ ? mmp_->albumId : std::string();
}

// -1 is also the initial value in a new record, so it can mean either no length set or no record.
int32_t OLV_MusicPlay::getMusicLength() const {
  return mmp_ ? mmp_->musicLength : -1;
}

std::string OLV_MusicPlay::getBitStream() const {
  return mmp_ ? mmp_->bitStream : std::string();
}

std::string OLV_MusicPlay::getFrom() const {
  return mmp_ ? mmp_->from : std::string();
}

std::string OLV_MusicPlay::getStation() const {
  return mmp_ ? mmp_->station : std::string();
}

// 0 is likewise both the initial value and the answer without a record.
int32_t OLV_MusicPlay::getNetworkModel() const {
  return mmp_ ? mmp_->nwModel : 0;
}

std::string OLV_MusicPlay::getPreMusicId() const {
  return mmp_ ? mmp_->preMusicId : std::string();
}

std::string OLV_MusicPlay::getId() const {
  return mmp_ ? mmp_->id : std::string();
}

std::string OLV_MusicPlay::getAppId() const {
  return mmp_ ? mmp_->appId : std::string();
}

std::string OLV_MusicPlay::getAppRunId() const {
  return mmp_ ? mmp_->appRunId : std::string();
}

// The timestamp kept in the record, first set when the play was created, not the current time.
int64_t OLV_MusicPlay::getCurTime() const {
  return mmp_ ? mmp_->timestamp : 0;
}

std::string OLV_MusicPlay::getAppVersion() const {
  return mmp_ ? mmp_->appVer.validText() : std::string();
}

// A copy; changes to it don't reach the play.
std::map<std::string, std::string> OLV_MusicPlay::getProps() const {
  return mmp_ ? mmp_->props : std::map<std::string, std::string>();
}

// The weak views follow the list order. An action recorded after this call has no view in the
// returned vector, so call again to see it.
std::vector<std::shared_ptr<OLV_Action>> OLV_MusicPlay::getActs() const {
  std::vector<std::shared_ptr<OLV_Action>> views;
  if (mmp_) {
    for (const auto& act : mmp_->acts) {
      auto view = std::make_shared<OLV_Action>();
      view->setMpact(act);
      views.push_back(std::move(view));
    }
  }
  return views;
}

}  // namespace qf::tracker
