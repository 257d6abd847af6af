/*
 * Declares the handle through which a host app fills in a video play, marks its steps and reads it
 * back. A play normally starts at one of the initVideoPlay factories, gets its descriptive values
 * from the setters, and then receives the step calls as playback goes on. All of it lands in one
 * VideoPlay record reached through a weak pointer, so copies of a handle work on the same record.
 * Handing the handle to Olvan::reportVplay turns the record into a queued message.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tracker/OLV_Ver.h"
#include "tracker/VideoPlay.h"

namespace qf::tracker {

// A forward declaration is enough because getActs only names the type inside shared_ptr; code that
// uses the returned views has to include OLV_Action.h itself.
class OLV_Action;

// Handle on a VideoPlay record, for host apps that play videos.
class OLV_VideoPlay {
 public:
  // A wrapper with no record.
  OLV_VideoPlay() = default;
  static std::shared_ptr<OLV_VideoPlay> initVideoPlay(const std::string& appId, const std::string& runId,
                                                      const std::shared_ptr<OLV_Ver>& ver);
  // wid ties the play to a widget; OLV_Widget::createVideoPlay passes its own id here.
  static std::shared_ptr<OLV_VideoPlay> initVideoPlay(const std::string& appId, const std::string& runId,
                                                      const std::shared_ptr<OLV_Ver>& ver, const std::string& wid);

  void setVideoId(const std::string& v);
  void setVideoLength(int32_t v);
  void setUrl(const std::string& v);
  void setPlayType(int32_t v);
  void setBitStream(const std::string& v);
  void setBitStreamwithStr(const std::string& v);
  // Numeric counterpart of the two text setters above, for callers that hold a stream type instead
  // of its name.
  void setBitStreamwithType(int32_t v);
  void setFrom(const std::string& v);
  void setPlayerVersion(const std::string& v);
  void setUserType(int32_t v);
  void setNetworkModel(int32_t v);
  void setCaller(const std::string& v);
  void setStation(const std::string& v);
  void setLiveId(const std::string& v);
  void setProductCode(const std::string& v);
  void setAuid(const std::string& v);
  void setChannelId(const std::string& v);
  void setAlbumId(const std::string& v);
  void setSubjectId(const std::string& v);
  void setAdType(const std::string& v);
  void setMemberType(const std::string& v);
  void setPayType(const std::string& v);
  void setPush(const std::string& v);
  void setCdeAppId(const std::string& v);
  void setCdeVersion(const std::string& v);
  void setInvokePlayType(const std::string& v);

  std::string getVideoId() const;
  std::string getUrl() const;
  std::string getFrom() const;
  std::string getPlayerVersion() const;
  std::string getStation() const;
  std::string getLiveId() const;
  std::string getBitStream() const;
  std::string getCaller() const;
  // Returns -1 when there is no record.
  int32_t getVideoLength() const;
  // The stored number; getType below gives the text for it.
  int32_t getPlayType() const;
  std::string getType() const;
  std::string getUserType() const;
  std::string getNetworkModel() const;
  std::string getId() const;
  std::string getAppId() const;
  std::string getWidgetId() const;
  std::string getAppRunId() const;
  std::string getAppVersion() const;
  int64_t getCurTime() const;
  std::map<std::string, std::string> getProps() const;
  // Live views of the pending actions, valid until the next report.
  std::vector<std::shared_ptr<OLV_Action>> getActs() const;

  void addPropwithStr(const std::string& key, const std::string& value);
  // keyIndex stands in for the key text that addPropwithStr takes.
  void addPropwithEnum(int32_t keyIndex, const std::string& value);

  void launch();
  void startInit();
  void midstartInit();
  void endInit();
  void startUserCenter();
  void endUserCenter();
  void startTheatreChain();
  void endTheatreChain();
  void startAD();
  void endAD();
  void startMediaSource();
  void endMediaSource();
  void startGslb();
  void endGslb();
  void startCload();
  void endCload();
  void startPlay(int32_t startType);
  void midPlay(int32_t progress, int32_t startType);
  void switchBitStreamwithType(int32_t index);
  void switchBitStreamwithStr(const std::string& stream);
  void switchStation(const std::string& stationId);
  void switchNetworkModel(int32_t model);
  void sendHeartbeat(int32_t progress, int32_t interval);
  void moveTo(int32_t fromPos, int32_t toPos, int32_t operation);
  void beginBuffer(int32_t progress, int32_t cause);
  void endBuffer();
  void cancel(int32_t progress);
  void finish();
  void failedwithCause(int32_t progress, int32_t cause);
  void failedwithStr(int32_t progress, const std::string& cause);
  void failedwithCauseErr(int32_t progress, int32_t cause, const std::string& errMsg);
  void failedwithStrErr(int32_t progress, const std::string& cause, const std::string& errMsg);
  void pause(int32_t progress);
  void resume(int32_t progress);
  void addAction(int32_t progress, const std::string& name, int32_t duration);
  void addAction(int32_t progress, const std::string& name, int32_t duration,
                 const std::map<std::string, std::string>& extra);
  void startPhase(const std::string& name);
  void endPhase(const std::string& name);

  // Null when there is no record. A non-null result shares ownership, so the record lives at least
  // as long as the caller holds it.
  std::shared_ptr<VideoPlay> mpvideoplay() const { return mpvideoplay_.lock(); }
  // Aims the handle at another record without owning it: the caller must see that something else
  // keeps that record alive. mvp_ is left alone, so a record made by the factory stays in memory
  // but is no longer reached by the methods.
  void setMpvideoplay(std::weak_ptr<VideoPlay> record) { mpvideoplay_ = std::move(record); }

 private:
  // Ownership only; null for a default-made handle and for a view on someone else's record.
  std::shared_ptr<VideoPlay> mvp_;
  // The record every method works on. It equals mvp_ after initVideoPlay and can differ from it
  // after setMpvideoplay.
  std::weak_ptr<VideoPlay> mpvideoplay_;
};

}  // namespace qf::tracker
