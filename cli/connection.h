// The mouse as subcommands see it: the link opened on the session's port and the identity read.
// Notices the link would show in the window are kept and printed by the tool instead.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "device/device_link.h"

namespace kelv::cli {

// Where udev reads rules from: the packaged rule's folder first, then the administrator's.
inline constexpr std::string_view kUdevRuleName = "70-kelv731x.rules";
inline constexpr std::string_view kUdevRuleFolders[] = {"/usr/lib/udev/rules.d",
                                                        "/lib/udev/rules.d", "/etc/udev/rules.d"};
// The first of `folders` that holds the mouse's rule as a regular file, with its name; "" when
// none does.
std::string InstalledUdevRule(std::span<const std::string_view> folders);
// What to do about a node of the mouse this user may not open, given the rule installed ("" for
// none): one line.
std::string DeniedMouseText(const std::string& node, const std::string& rule);

// Why a node could not be opened, from the system's error number: "permission denied", "held
// by another program", "gone", or the system's own text; "" for 0.
std::string OpenErrorText(int error);

// ": the mouse stopped answering when it was looked for" after a search that found the mouse's
// interface but got no answer from it (or noise, or found it gone meanwhile); "" otherwise.
std::string ProbeFailureText(const device::DeviceLink& link);

class Connection : private device::Host, private device::LinkListener {
  public:
    explicit Connection(Session& session);

    // Opens the mouse and asks its identity. False with `error` (one line) when the mouse is
    // not found, is lost, refuses or does not answer a report of the query, or does not fit
    // this build; the link then stays as it is, so callers may still print what was learnt. A
    // mouse this user may not open is named, with the udev rule that lets it; one that cannot be
    // opened for another reason is named with that reason, also in UnopenedMouse().
    bool Open(std::string& error);
    // The mouse's node that could not be opened and why (OpenErrorText), after an Open that
    // found the mouse only so; empty otherwise.
    const device::HidInterfaceInfo& UnopenedMouse() const { return unopened_; }

    device::DeviceLink& Link() { return link_; }
    std::uint16_t Release() const { return release_; }
    // Key-menu height for the mouse's chip type; none when the type leaves it as laid out.
    std::optional<int> KeyMenuHeight() const { return keyMenuHeight_; }
    const std::vector<std::string>& Notices() const { return notices_; }
    const res::StringTable& Texts() const { return device::EnglishLinkTexts(); }

  private:
    void ShowMessage(const std::string& text) override { notices_.push_back(text); }
    void KeyMenuHeightChanged(int pixels) override { keyMenuHeight_ = pixels; }
    void ReportFailed(const device::ReportFailure& failure) override {
        session_.NoteFailure(failure);
    }

    Session& session_;
    device::HidPort& port_;
    device::DeviceLink link_;
    std::uint16_t release_ = 0;
    std::optional<int> keyMenuHeight_;
    std::vector<std::string> notices_;
    device::HidInterfaceInfo unopened_;
};

}  // namespace kelv::cli
