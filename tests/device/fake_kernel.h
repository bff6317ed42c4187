// A stand-in for the kernel's hidraw calls, for tests of the hidraw port and of what runs on it.
#pragma once

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "device/hidraw_port.h"
#include "device/virtual_mouse.h"
#include "tests/device/test_support.h"

namespace kelv::device::testing {

// Answers the hidraw ioctls; the mouse's node is wired to a virtual mouse. A device's calls may
// come from a thread of its own, so what they touch is guarded.
class FakeKernel : public HidrawSyscalls {
  public:
    struct Node {
        std::uint16_t vendor = 0, product = 0;
        bool openable = true;
        VirtualMouse* mouse = nullptr;
        int interface = 0;       // of a mouse with separate command and data interfaces
        int openError = EACCES;  // why a node that is not openable refuses
        int interruptions = 0;   // opens that fail with EINTR first
    };
    int Open(const std::string& path, int flags) override {
        std::lock_guard lock(mutex);
        lastFlags = flags;
        auto it = nodes.find(path);
        if (it == nodes.end()) {
            errno = ENOENT;
            return -1;
        }
        if (it->second.interruptions > 0) {
            --it->second.interruptions;
            errno = EINTR;
            return -1;
        }
        if (!it->second.openable) {
            errno = it->second.openError;
            return -1;
        }
        const int fd = nextFd++;
        open[fd] = path;
        return fd;
    }
    int Close(int fd) override {
        std::lock_guard lock(mutex);
        closed.notify_all();
        return open.erase(fd) ? 0 : (errno = EBADF, -1);
    }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        std::unique_lock lock(mutex);
        if (request != HIDIOCGRAWINFO) {
            // A device that takes its time: the call stays in the kernel until released.
            if (++featureCalls == holdFromCall) hold = true;
            ++waiting;
            released.wait(lock, [&] { return !hold; });
            --waiting;
        }
        if (pendingEintr > 0) {
            --pendingEintr;
            errno = EINTR;
            return -1;
        }
        if (failWith != 0 && (failAfterCalls == 0 || --failAfterCalls == 0)) {
            if (clock) clock->now += failAfterMicros;
            errno = failWith;
            if (goneAfterFailures > 0 && --goneAfterFailures == 0) failWith = ENODEV;
            return -1;
        }
        const Node& node = nodes.at(open.at(fd));
        auto* report = static_cast<Report*>(argument);
        if (request == HIDIOCGRAWINFO) {
            auto* info = static_cast<hidraw_devinfo*>(argument);
            info->bustype = 3;
            info->vendor = static_cast<__s16>(node.vendor);
            info->product = static_cast<__s16>(node.product);
            return 0;
        }
        if (request == HIDIOCSFEATURE(8)) {
            sent.push_back(*report);
            if (!node.mouse || !node.mouse->HandleSetFeature(node.interface, *report)) {
                errno = EPIPE;
                return -1;
            }
            return sentLength;
        }
        if (request == HIDIOCGFEATURE(8)) {
            if (!node.mouse || !node.mouse->HandleGetFeature(node.interface, *report)) {
                errno = EPIPE;
                return -1;
            }
            return replyLength;
        }
        errno = EINVAL;
        return -1;
    }

    void Release() {
        std::lock_guard lock(mutex);
        hold = false;
        released.notify_all();
    }
    // Until no node is open any more.
    void WaitAllClosed() {
        std::unique_lock lock(mutex);
        closed.wait(lock, [&] { return open.empty(); });
    }

    std::map<std::string, Node> nodes;
    std::map<int, std::string> open;
    std::vector<Report> sent;
    int nextFd = 3;
    int failWith = 0;
    int failAfterCalls = 0;             // with failWith: calls that still succeed first
    std::uint64_t failAfterMicros = 0;  // how long a failing call waited
    int goneAfterFailures = 0;          // failures (of any call) before it fails with ENODEV
    testing::FakeClock* clock = nullptr;
    int sentLength = 8;   // what HIDIOCSFEATURE returns
    int replyLength = 8;  // what HIDIOCGFEATURE returns
    int pendingEintr = 0;
    int lastFlags = 0;
    bool hold = false;     // feature calls wait for Release()
    int holdFromCall = 0;  // the feature call (1-based) from which on they wait; 0 = none
    int featureCalls = 0;
    int waiting = 0;  // calls waiting now
    std::mutex mutex;
    std::condition_variable released;
    std::condition_variable closed;
};

}  // namespace kelv::device::testing
