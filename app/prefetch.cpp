/*
 * Runs fontconfig's start-up and decodes the start pictures on a worker thread, handing the
 * results to the window's thread. All shared state sits under mutex_. changed_ is signalled once
 * the fonts are ready and after each picture, so WaitForFonts and Take block until their item is
 * done. A name leaves pending_ only when its result is put into done_. Finish empties both, which
 * ends the worker after its current decode and releases any waiter.
 */
#include "app/prefetch.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>

#include "app/shell_rules.h"

namespace kelv::app {
namespace {

// fontconfig is loaded with Qt's GUI library; where it is not, Qt loads it itself later.
void LoadFonts() {
    using Init = int (*)();
    // The symbol is looked up at run time, so nothing links against fontconfig; if it is absent,
    // this does nothing.
    if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
}

}  // namespace

StartPrefetch::StartPrefetch(std::vector<std::string> pictures) : pending_(std::move(pictures)) {
    // thread_ is the last member and is started in the body, so pending_ and the lock exist before
    // Run touches them.
    thread_ = std::thread([this] { Run(); });
}

StartPrefetch::~StartPrefetch() {
    Finish();
    thread_.join();
}

void StartPrefetch::Finish() {
    {
        const std::lock_guard lock(mutex_);
        pending_.clear();
        done_.clear();
    }
    changed_.notify_all();
}

void StartPrefetch::Run() {
    LoadFonts();
    {
        const std::lock_guard lock(mutex_);
        fontsDone_ = true;
    }
    changed_.notify_all();
    for (;;) {
        std::string name;
        {
            const std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            // The name is copied and the decode runs unlocked, so Take and Finish are not held up
            // while it runs.
            name = pending_.front();
        }
        std::unique_ptr<res::Image> image;
        try {
            image = std::make_unique<res::Image>(res::LoadPicture(name));
        } catch (const std::exception&) {
            // Decoded again where it is needed, which reports the fault.
        }
        {
            const std::lock_guard lock(mutex_);
            const auto it = std::find(pending_.begin(), pending_.end(), name);
            // If Finish emptied pending_ during the decode, the picture is dropped and the worker
            // ends.
            if (it == pending_.end()) return;  // given up: the window is closing
            pending_.erase(it);
            done_.emplace(std::move(name), std::move(image));
        }
        changed_.notify_all();
    }
}

std::optional<res::Image> StartPrefetch::Take(std::string_view picture) {
    std::unique_lock lock(mutex_);
    // Wakes once the name is out of pending_: decoded, failed, never asked for, or cleared by
    // Finish.
    changed_.wait(lock, [&] {
        return std::find(pending_.begin(), pending_.end(), picture) == pending_.end();
    });
    const auto it = done_.find(picture);
    // A failed decode leaves a null entry. Both it and a missing entry give nullopt; only a
    // successful take erases its entry.
    if (it == done_.end() || !it->second) return std::nullopt;
    std::optional<res::Image> image(std::move(*it->second));
    done_.erase(it);
    return image;
}

void StartPrefetch::WaitForFonts() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return fontsDone_; });
}

std::vector<std::string> StartPictures(int language) {
    return {WindowBackground(language),
            PageBackground(Page::Main, language),
            "SetS_01",
            "SetS_02",
            "BtnS_01",
            "KeyS_01",
            "WebS_01"};
}

}  // namespace kelv::app
