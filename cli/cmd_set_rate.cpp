// kelvctl set rate 125|250|500|1000: the Advanced page's report-rate click, through its own
// controller. A rate above the one the mouse runs at restarts it; the command waits for it to
// come back and reads the rate it then holds.
#include <memory>
#include <ostream>

#include "cli/mouse_pages.h"
#include "settings/advanced_page.h"

namespace kelv::cli {
namespace {

// Returns 0 once the rate is confirmed; every other path ends in Usage, Fail or 1 with the reason
// on err. The click's RateResult picks the path: Sent means no restart, RestartedBack means the
// mouse restarted and returned, and anything else means it did not come back.
int RunSetRate(Session& session, int hz, std::ostream& out, std::ostream& err) {
    const int choice = settings::ChoiceOfReportRate(hz);
    // A choice of 0 means the rate is not among the four, so 300 stops here before any connection
    // is opened.
    if (choice == 0) return Usage(err, "RATE is 125, 250, 500 or 1000, not " + std::to_string(hz));
    auto mouse = ConnectForSettings(session, err);
    if (!mouse) return 1;
    MousePages pages(*mouse);
    settings::AdvancedPage page(pages.context, mouse->service);
    page.Refresh();
    const int before = page.EnumeratedRate();
    const settings::RateResult result = page.ReportRate_OnClick(choice);
    // Any refused piece leaves the outcome uncertain whatever the click returned, so it is
    // reported ahead of the result.
    if (pages.piecesRefused > 0) {
        return Fail(err, session.FailureText() + "; the report rate may not have changed");
    }
    if (result == settings::RateResult::Sent) {
        if (!WriteSucceeded(session, err)) return 1;
        out << "report rate: " << hz << " Hz (was " << before << " Hz)\n";
        return 0;
    }
    if (result != settings::RateResult::RestartedBack) {
        return Fail(err, "report rate set to " + std::to_string(hz) +
                             " Hz, but the mouse did not come back after its restart" +
                             ProbeFailureText(mouse->Link()));
    }
    // After a refused restart the mouse keeps `before` until it next starts.
    if (!mouse->service.RestartAccepted()) {
        return Fail(err, "report rate set to " + std::to_string(hz) +
                             " Hz, but the mouse refused to restart: it runs at " +
                             std::to_string(before) + " Hz until it next starts");
    }
    // Without a layout or with failed identity reports, the image is not read again.
    if (mouse->Layout() == device::Layout::None || mouse->Link().IdentityReportsFailed() > 0)
        return Fail(err, "the mouse restarted and is back, but did not tell what it is");
    // Back and identified: read what it holds now.
    session.ForgetFailedReports();
    mouse->service.ReadSections(mouse->image);
    if (session.FailedReports() > 0) {
        return Fail(err, "the mouse restarted to take the report rate, but then " +
                             session.FailureText() + "; nothing was written");
    }
    // The rate is read back from the re-read parameter buffer instead of trusting the click;
    // asking for 1000 and finding 500 fails.
    const int now = config::ReportRateHz(config::ReportRateCode(mouse->image.ParameterBuffer()));
    if (now != hz) {
        return Fail(err, "the mouse restarted and is back, but runs at " + std::to_string(now) +
                             " Hz, not " + std::to_string(hz) + " Hz");
    }
    out << "report rate: " << hz << " Hz (was " << before
        << " Hz); the mouse restarted to take it and is back\n";
    return 0;
}

Action DefineSetRate(CLI::App& app) {
    // Shared because CLI11 fills *hz during parsing, while the returned action, which outlives
    // this function, reads it later.
    auto hz = std::make_shared<int>(0);
    app.add_option("RATE", *hz, "report rate in Hz: 125, 250, 500 or 1000")
        ->required()
        ->type_name("125|250|500|1000");
    return [hz](Session& session, std::ostream& out, std::ostream& err) {
        return RunSetRate(session, *hz, out, err);
    };
}

const CommandRegistrar kSetRate({"set rate",
                                 "change the report rate (a faster one restarts the mouse)",
                                 DefineSetRate});

}  // namespace
}  // namespace kelv::cli
