// What the first frame needs and the window's thread would otherwise wait for, made on a second
// thread while Qt starts: fontconfig's configuration and font list (the first caption loads
// them), and the decoded pictures of the page the window opens on.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "resources/image.h"

namespace kelv::app {

class StartPrefetch {
  public:
    // Starts the thread: fonts first, then `pictures` in their order.
    explicit StartPrefetch(std::vector<std::string> pictures);
    ~StartPrefetch();
    StartPrefetch(const StartPrefetch&) = delete;
    StartPrefetch& operator=(const StartPrefetch&) = delete;

    // The picture decoded, once it is (waiting for it); nullopt for a picture not asked for, for
    // one taken before and for one that could not be decoded: the caller decodes it itself and
    // meets the error there.
    std::optional<res::Image> Take(std::string_view picture);
    // Until fontconfig has loaded its configuration and fonts.
    void WaitForFonts();
    // Drops what nobody took and what is not decoded yet.
    void Finish();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool fontsDone_ = false;
    std::vector<std::string> pending_;                                      // not yet decoded
    std::map<std::string, std::unique_ptr<res::Image>, std::less<>> done_;  // null: failed
    std::thread thread_;
};

// The pictures the window shows first when it starts in `language`: its background, the key page
// and the navigation buttons.
std::vector<std::string> StartPictures(int language);

}  // namespace kelv::app
