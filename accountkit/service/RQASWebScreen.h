#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpTransport.h"

namespace qf::accountkit {

// Decides on every load request of a kit web screen and hears how its loads
// go.
class RQASWebViewDelegate {
 public:
  virtual ~RQASWebViewDelegate() = default;
  // False refuses the load; a refused page is not shown.
  virtual bool shouldStartLoadWithRequest(const platform::HttpRequest& request) = 0;
  virtual void webViewDidStartLoad() {}
  virtual void webViewDidFinishLoad() {}
  virtual void webViewDidFailLoadWithError(const platform::HttpError& error) {}
};

// Where the kit's partner web logins open; the login screens provide it.
class RQASWebScreenPresenter {
 public:
  virtual ~RQASWebScreenPresenter() = default;
  // Opens a web screen for the request (pushed when `viewController` sits in a
  // navigation controller, presented otherwise) with the delegate deciding
  // every load. `viewController` is the presenting page (a
  // uikit::ViewController*), opaque here.
  virtual void openWebScreen(const platform::HttpRequest& request, std::shared_ptr<RQASWebViewDelegate> delegate,
                             void* viewController) = 0;
};

// The installed presenter, or none until the screens install theirs.
class RQASWebScreen {
 public:
  static std::shared_ptr<RQASWebScreenPresenter> presenter();
  static void installPresenter(std::shared_ptr<RQASWebScreenPresenter> presenter);
};

}  // namespace qf::accountkit
