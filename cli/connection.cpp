#include "cli/connection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kelv::cli {

namespace {

// The mouse's interfaces that are there but that this user may not open for reading and
// writing: hidraw nodes belong to root unless a udev rule hands them to the seat's user.
std::vector<std::string> UnopenableMouseNodes(device::HidPort& port, std::uint16_t vendorId,
                                              std::uint16_t productId) {
    std::vector<std::string> paths;
    for (const device::HidInterfaceInfo& row : port.Describe()) {
        if (row.openable || row.attributes.vendorId != vendorId ||
            row.attributes.productId != productId ||
            row.featureReportLength != device::kReportLength) {
            continue;
        }
        if (::access(row.path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
            paths.push_back(row.path);
    }
    return paths;
}

}  // namespace

std::string InstalledUdevRule(std::span<const std::string_view> folders) {
    for (const std::string_view folder : folders) {
        const std::string path = std::string(folder) + "/" + std::string(kUdevRuleName);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return "";
}

std::string DeniedMouseText(const std::string& node, const std::string& rule) {
    const std::string apply =
        "sudo udevadm control --reload && sudo udevadm trigger, or unplug the mouse and plug it "
        "in again; the rule gives it to the user logged in at the seat, not to a remote login";
    if (!rule.empty()) {
        return node + " is the mouse, but this user may not open it: the udev rule " + rule +
               " is installed but has not reached the node yet: " + apply;
    }
    return node + " is the mouse, but this user may not open it: no udev rule " +
           std::string(kUdevRuleName) +
           " is installed; install the kelv731x package, or from the sources sudo cmake "
           "--install build, then " +
           apply;
}

std::string ProbeFailureText(const device::DeviceLink& link) {
    const auto& probe = link.ProbeFailure();
    if (!probe || probe->fault == device::HidFault::Refused) return "";
    return ": " + std::string(FaultText(probe->fault)) + " when it was looked for";
}

Connection::Connection(Session& session)
    : session_(session),
      port_(session.Port()),
      link_(session.Port(), session.Clock(), *this, device::EnglishLinkTexts()) {
    link_.SetListener(this);
    link_.SetDefaultImage(session.Image());
}

bool Connection::Open(std::string& error) {
    if (!link_.OpenDevice(link_.VendorId(), link_.ProductId(), release_)) {
        const std::vector<std::string> denied =
            UnopenableMouseNodes(port_, link_.VendorId(), link_.ProductId());
        if (!denied.empty()) {
            error = DeniedMouseText(denied.front(), InstalledUdevRule(kUdevRuleFolders));
            return false;
        }
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", link_.VendorId(), link_.ProductId());
        error = Texts().Text("Str100") + " (" + ids + ")";
        error += ProbeFailureText(link_);
        return false;
    }
    session_.ForgetFailedReports();
    const device::DevInfoResult result = link_.ReadDevInfo();
    // Nothing is made of a missing answer: not a storage kind, nor a layout.
    if (link_.IdentityReportsFailed() > 0 && session_.FailedReports() > 0) {
        // The mode byte's read is part of the question.
        error = session_.FailureText("when asked what it is");
        return false;
    }
    switch (result) {
        case device::DevInfoResult::Accepted:
            return true;
        case device::DevInfoResult::CommandRefused:
            error = "the mouse did not accept the device-info command";
            return false;
        case device::DevInfoResult::MouseLeft:
        case device::DevInfoResult::Unanswered:
            error = "the mouse left while it was identified";
            return false;
        case device::DevInfoResult::Mismatch:
            error = Texts().Text("Str102");
            return false;
    }
    return false;
}

}  // namespace kelv::cli
