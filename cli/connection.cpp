/*
 * Opens the mouse through a DeviceLink on the session's port, asks its identity, and turns each
 * failure into one line of text. Connection serves as both the link's host and its listener: it
 * keeps notices in a list, keeps the key-menu height, and passes failed reports to the session.
 * Open clears the session's failed reports just before the identity query. When the link cannot
 * open the mouse, Open goes back over the port's interface list to tell a node that exists but
 * cannot be opened, with its errno and, for permission errors, the state of the udev rule, from a
 * mouse that is absent.
 */
#include "cli/connection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "resources/ascii.h"

namespace kelv::cli {

namespace {

// The mouse's interfaces that are there but could not be opened, each with why. hidraw nodes
// belong to root unless a udev rule hands them to the seat's user.
std::vector<device::HidInterfaceInfo> UnopenableMouseNodes(device::HidPort& port,
                                                           std::uint16_t vendorId,
                                                           std::uint16_t productId) {
    std::vector<device::HidInterfaceInfo> rows;
    for (device::HidInterfaceInfo& row : port.Describe()) {
        // Keeps only unopenable interfaces whose IDs match the mouse and whose feature report
        // length is kReportLength.
        if (row.openable || row.attributes.vendorId != vendorId ||
            row.attributes.productId != productId ||
            row.featureReportLength != device::kReportLength) {
            continue;
        }
        // A port that cannot tell: the node's permissions may.
        if (row.openError == 0 && ::access(row.path.c_str(), R_OK | W_OK) != 0 &&
            (errno == EACCES || errno == EPERM)) {
            row.openError = errno;
        }
        if (row.openError != 0) rows.push_back(std::move(row));
    }
    return rows;
}

bool Denied(int error) {
    return error == EACCES || error == EPERM;
}

}  // namespace

std::string OpenErrorText(int error) {
    // Several error numbers collapse into one phrase; any other error gives the system's text in
    // lower case.
    switch (error) {
        case 0:
            return "";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EBUSY:
            return "held by another program";
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return "gone";
        default:
            break;
    }
    return res::AsciiLower(std::strerror(error));
}

std::string InstalledUdevRule(std::span<const std::string_view> folders) {
    for (const std::string_view folder : folders) {
        const std::string path = std::string(folder) + "/" + std::string(kUdevRuleName);
        struct stat st {};
        // Folders are tried in the given order and the first regular file wins; a directory with
        // the rule's name does not count.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return "";
}

std::string DeniedMouseText(const std::string& node, const std::string& rule) {
    const std::string apply =
        "sudo udevadm control --reload && sudo udevadm trigger, or unplug the mouse and plug it "
        "in again; the rule gives it to the user logged in at the seat, not to a remote login";
    // The text depends on whether a rule was found: an installed rule needs only reloading, while
    // no rule also needs installing.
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
    // No probe failure, or a refused probe, adds nothing; any other fault is named.
    if (!probe || probe->fault == device::HidFault::Refused) return "";
    return ": " + std::string(FaultText(probe->fault)) + " when it was looked for";
}

// The link is built with *this as its host, and the listener is set in the body once the link
// exists.
Connection::Connection(Session& session)
    : session_(session),
      port_(session.Port()),
      link_(session.Port(), session.Clock(), *this, device::EnglishLinkTexts()) {
    link_.SetListener(this);
    link_.SetDefaultImage(session.Image());
}

bool Connection::Open(std::string& error) {
    // OpenDevice also fills release_.
    if (!link_.OpenDevice(link_.VendorId(), link_.ProductId(), release_)) {
        const std::vector<device::HidInterfaceInfo> unopened =
            UnopenableMouseNodes(port_, link_.VendorId(), link_.ProductId());
        if (!unopened.empty()) {
            // Only the first such node is kept and named.
            unopened_ = unopened.front();
            error = Denied(unopened_.openError)
                        ? DeniedMouseText(unopened_.path, InstalledUdevRule(kUdevRuleFolders))
                        : unopened_.path + " is the mouse, but it cannot be opened: " +
                              OpenErrorText(unopened_.openError);
            return false;
        }
        char ids[16];
        // IDs are printed as four lowercase hex digits each, so 0x1A2B prints as "1a2b".
        std::snprintf(ids, sizeof ids, "%04x:%04x", link_.VendorId(), link_.ProductId());
        error = Texts().Text("Str100") + " (" + ids + ")";
        error += ProbeFailureText(link_);
        return false;
    }
    // Cleared so the check below counts only the identity query.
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
    // Reached only for a result outside the listed cases.
    return false;
}

}  // namespace kelv::cli
