/*
 * Declares a handle with two references to a play: a strong one for its own operations and a weak
 * one that it shows to others. A factory points both at the same record. Calling setMpMusicPlay
 * moves only the weak one, and from then on the two can differ.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tracker/MusicPlay.h"
#include "tracker/OLV_Ver.h"

namespace qf::tracker {

// A forward declaration is enough here because getActs only names the type inside a shared_ptr;
// code that uses the views needs the full header.
class OLV_Action;

// Handle on a MusicPlay record, for host apps that play music. Its own
// operations work on its own record; the report and setPreMusic read the
// record that mpMusicPlay designates.
class OLV_MusicPlay {
 public:
  // A wrapper with no record.
  OLV_MusicPlay() = default;
  // Same as the form below with an empty widget id.
  static std::shared_ptr<OLV_MusicPlay> initMusicPlay(const std::string& appId, const std::string& runId,
                                                      const std::shared_ptr<OLV_Ver>& ver);
  static std::shared_ptr<OLV_MusicPlay> initMusicPlay(const std::string& appId, const std::string& runId,
                                                      const std::shared_ptr<OLV_Ver>& ver, const std::string& wid);

  void launch();
  void startInit();
  void endInit();
  void startLoad();
  void endLoad();
  void startPlay();
  // The switch methods record an action and leave the matching fields alone; to change a field as
  // well, call its setter.
  void switchBitStream(const std::string& stream);
  void switchStation(const std::string& stationId);
  void switchPlayMode(int32_t mode);
  void switchNetworkModel(int32_t model);
  void moveTo(int32_t fromPos, int32_t toPos);
  void beginBuffer(int32_t progress, int32_t cause);
  void endBuffer();
  void cancel(int32_t progress);
  void finish();
  void failed(int32_t progress, const std::string& err);
  void pause(int32_t progress);
  void resume(int32_t progress);
  // The name is recorded with an ext_ prefix.
  void addAction(int32_t progress, const std::string& name, int32_t duration);
  void addAction(int32_t progress, const std::string& name, int32_t duration,
                 const std::map<std::string, std::string>& extra);
  void addPropwithStr(const std::string& key, const std::string& value);
  void addPropwitEnum(int32_t keyIndex, const std::string& value);
  void setPlayMode(int32_t mode);
  // Call it on the later play and pass the earlier one.
  void setPreMusic(const std::shared_ptr<OLV_MusicPlay>& previous);

  // These setters overwrite a field and record no action.
  void setSongId(const std::string& v);
  void setAlbumId(const std::string& v);
  void setMusicLength(int32_t v);
  void setBitStream(const std::string& v);
  void setFrom(const std::string& v);
  void setStation(const std::string& v);
  void setNetworkModel(int32_t v);

  std::string getSongId() const;
  bool getSongIdReported() const;
  std::string getAlbumId() const;
  int32_t getMusicLength() const;
  std::string getBitStream() const;
  std::string getFrom() const;
  std::string getStation() const;
  int32_t getNetworkModel() const;
  std::string getPreMusicId() const;
  std::string getId() const;
  std::string getAppId() const;
  std::string getAppRunId() const;
  int64_t getCurTime() const;
  std::string getAppVersion() const;
  std::map<std::string, std::string> getProps() const;
  // Live views of the pending actions, valid until the next report.
  std::vector<std::shared_ptr<OLV_Action>> getActs() const;

  // Null when nothing is designated or the record has expired. The result shares ownership while
  // it is held.
  std::shared_ptr<MusicPlay> mpMusicPlay() const { return mpMusicPlay_.lock(); }
  // Doesn't change what this wrapper's own operations and getters work on. On a default-made
  // wrapper they still do nothing after this call, although mpMusicPlay returns the record.
  void setMpMusicPlay(std::weak_ptr<MusicPlay> record) { mpMusicPlay_ = std::move(record); }

 private:
  // Keeps the play alive as long as the wrapper; null in a default-made wrapper.
  std::shared_ptr<MusicPlay> mmp_;
  // Doesn't extend the record's life.
  std::weak_ptr<MusicPlay> mpMusicPlay_;
};

}  // namespace qf::tracker
