// Runs one transfer of the window over and over on the virtual mouse, each time with one fault:
// the mouse leaving the bus after its Nth report, refusing its Nth command report, answering its
// Nth fetch with noise, or answering nothing after its Nth report, for every N the transfer
// reaches. A hung mouse costs one timeout and ends the transfer within a second after it. After
// each run the window must be usable (no busy pop-up, pages uncovered, presence timer running), in
// its no-device view with the notice when the mouse left, never showing noise as the mouse's, able
// to find the mouse again and read exactly what it holds, and the files in its folder must be as
// they were. A run that ends connected with nothing said must leave the mouse as the run without a
// fault does.
#pragma once

#include <QListWidget>

#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/file_io.h"
#include "window_fixture.h"

namespace kelv::app::test {

// Ends the process when one run takes longer than any run can: a hang shows as its name
// rather than as a test time-out.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Start(std::string run) {
        std::lock_guard lock(mutex_);
        run_ = std::move(run);
        since_ = std::chrono::steady_clock::now();
    }

  private:
    void Watch() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, std::chrono::seconds(1));
            if (!stop_ && std::chrono::steady_clock::now() - since_ > limit_) {
                std::fprintf(stderr, "fault sweep: no end to %s\n", run_.c_str());
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::string run_ = "start-up";
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    std::thread thread_;
};

enum class Fault { Vanish, Refuse, Garbage, Hang };

inline const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::Vanish:
            return "vanish after report N";
        case Fault::Refuse:
            return "refuse command N";
        case Fault::Garbage:
            return "garbage from fetch N";
        case Fault::Hang:
            return "hang after report N";
    }
    return "";
}

class FaultSweep;

struct SweepCase {
    const char* name;
    device::Layout layout = device::Layout::A;
    // The mouse's contents before every run (on top of the default image).
    std::function<void(device::VirtualMouse&)> mouse = [](device::VirtualMouse&) {};
    // From the window that has just read the mouse to the moment before the transfer.
    std::function<void(FaultSweep&)> prepare = [](FaultSweep&) {};
    // The transfer: one click, or one tick of the presence timer.
    std::function<void(FaultSweep&)> run;
    // The transfer leaves the macro memory as the window holds it (whole-configuration
    // transfers); single edits keep macro changes for Save Macro.
    bool macrosInStep = true;
};
inline void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << c.name;
}
// The case's name as a test name, which allows letters and digits only.
inline std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
    std::string name;
    for (const char ch : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

// Reports, command reports and fetches of one run.
struct Traffic {
    int reports = 0, commands = 0, fetches = 0;
};

class FaultSweep : public WindowTest, public ::testing::WithParamInterface<SweepCase> {
  protected:
    FaultSweep() : WindowTest(OptionsOf(GetParam())) {
        dir = std::filesystem::temp_directory_path() /
              ("kelv_fault_sweep_" + std::to_string(::getpid()) + "_" + GetParam().name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        services.language = 3;  // English notices in the table
        mouse.Options().keepLog = false;
        GetParam().mouse(mouse);
        parameter = mouse.Parameter();
        profile = mouse.Profile();
        memory = mouse.Memory();
    }
    ~FaultSweep() override { std::filesystem::remove_all(dir); }

    static device::VirtualMouseOptions OptionsOf(const SweepCase& c) {
        device::VirtualMouseOptions options;
        options.layout = c.layout;
        return options;
    }

  public:
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        ASSERT_TRUE(config::WriteFileAtomic(dir / name, bytes).ok);
    }
    // The default image with every DPI level on, as a profile file the load dialog answers
    // with: the load sends both sections and the macro area.
    void OfferProfileFile() {
        const auto image = res::Get("KELV731xData");
        std::vector<std::uint8_t> file(image.begin(), image.end());
        file[39] = static_cast<std::uint8_t>((file[39] & 0xF0) | 7);
        WriteFile("profile.bin", file);
        files.answers = {Path("profile.bin")};
    }
    void Click(const QString& name) { Window().LabelClick(Window().Control(name)); }
    QListWidget* List(const char* name) {
        return qobject_cast<QListWidget*>(Window().Control(name));
    }
    using WindowTest::clock;
    using WindowTest::colours;
    using WindowTest::files;
    using WindowTest::mouse;
    using WindowTest::prompt;
    using WindowTest::Tick;
    using WindowTest::Window;

  protected:
    // The mouse as it was at the start, found and read by the window; no fault armed.
    void Restart() {
        if (!readAsItWas_) {
            mouse.Faults() = {};
            // Away for one tick and back: the presence timer reads it whatever the window was
            // in.
            mouse.Unplug();
            Tick();
            RestoreMouse();
            mouse.Plug();
            clock.now += 10'000'000;  // past any restart
            Tick();
        }
        readAsItWas_ = false;
        ASSERT_TRUE(Window().Link().Connected());
        ASSERT_FALSE(Window().State().deviceLostView);
        prompt.messages.clear();
        prompt.answers.clear();
        files.answers.clear();
        colours.answers.clear();
    }

    void RestoreMouse() {
        mouse.Parameter() = parameter;
        mouse.Profile() = profile;
        mouse.Memory() = memory;
    }

    Traffic Now() const { return {mouse.ReportCount(), mouse.CommandCount(), mouse.FetchCount()}; }

    // Every file of the folder with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> Files() const {
        std::map<std::string, std::vector<std::uint8_t>> all;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            all[entry.path().filename().string()] = config::ReadFile(entry.path(), 1 << 20).bytes;
        }
        return all;
    }

    // Busy pop-up gone, pages uncovered, no read half-way, presence timer running.
    void ExpectUsable(const std::string& run) {
        SCOPED_TRACE(run);
        EXPECT_FALSE(Window().Busy()->isVisible());
        EXPECT_FALSE(Window().ReadingDevice());
        EXPECT_TRUE(Window().Link().DevTimerRunning());
        EXPECT_FALSE(Window().Link().TimerBusy());
        for (int n = 1; n <= 5; ++n)
            EXPECT_FALSE(Shown(("Disable_All_" + std::to_string(n)).c_str()));
    }

    QString Notice() const {
        return T(services.language, "Str100") + "\r" + T(services.language, "Str101");
    }
    bool NoticeShown() const {
        return std::find(prompt.messages.begin(), prompt.messages.end(), Notice()) !=
               prompt.messages.end();
    }

    // The window holds exactly what the mouse holds: both sections as read and on the pages,
    // and (when the transfer keeps it in step) the macro memory of its layout.
    bool InStep(bool macros) {
        const config::ConfigImage& image = Window().Image();
        if (image.ParameterBuffer() != mouse.Parameter()) return false;
        if (image.ProfileBuffer() != mouse.Profile()) return false;
        if (!macros) return true;
        const macros::MacroStore& store = Window().PageContext().Store();
        const auto at = [&](std::uint16_t address, std::size_t size) {
            return std::vector<std::uint8_t>(mouse.Memory().begin() + address,
                                             mouse.Memory().begin() + address + size);
        };
        const auto same = [](std::span<const std::uint8_t> a, const std::vector<std::uint8_t>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        };
        namespace mm = device::memory_map;
        const device::Layout layout = GetParam().layout;
        if (device::IsI2cMacroStorage(layout)) {
            // A packed area is parsed as it is read, which repairs what it cannot hold.
            macros::MacroStore read = config::StoreFor(layout);
            const auto bytes = at(mm::PackedAreaAddress(layout), mm::kPackedAreaLength);
            read.SetArea(bytes);
            read.ReadAndRefreshMacro7311();
            return same(store.Area(),
                        std::vector<std::uint8_t>(read.Area().begin(), read.Area().end()));
        }
        if (!same(store.NameBlock(), at(mm::kNameTableAddress, mm::kNameTableLength))) return false;
        for (int i = 0; i < mm::kMacroPageCount; ++i) {
            if (!same(store.Page(i), at(mm::MacroPageAddress(i), mm::kBlockLength))) return false;
        }
        return true;
    }

    // The pages as the mouse should now hold them: what each page shows written back into the
    // page copies, compared with the mouse's sections (checksums aside: single edits do not
    // send them).
    bool PagesInStep() {
        Window().UIToDataBuf();
        const config::ConfigImage& image = Window().Image();
        const auto& p = image.PageParameter();
        const auto& r = image.PageProfile();
        return std::equal(p.begin(), p.end() - 1, mouse.Parameter().begin()) &&
               std::equal(r.begin(), r.end() - 1, mouse.Profile().begin());
    }

    // One run with `fault` armed at `n` (0: none). Returns what became of the window, for the
    // table; every expectation is checked on the way.
    std::string RunOnce(Fault fault, int n) {
        const SweepCase& c = GetParam();
        const std::string run =
            std::string(c.name) + ", " + FaultName(fault) + ", N = " + std::to_string(n);
        SCOPED_TRACE(run);
        watchdog_.Start(run);
        Restart();
        if (::testing::Test::HasFatalFailure()) return "restart failed";
        c.prepare(*this);
        prompt.messages.clear();
        const auto filesBefore = Files();
        const Traffic before = Now();
        switch (n == 0 ? Fault::Vanish : fault) {
            case Fault::Vanish:
                mouse.Faults().vanishAfterReports = n == 0 ? 0 : before.reports + n;
                break;
            case Fault::Refuse:
                mouse.Faults().refuseCommandNumber = before.commands + n;
                break;
            case Fault::Garbage:
                mouse.Faults().garbageFetchNumber = before.fetches + n;
                break;
            case Fault::Hang:
                mouse.Faults().hangAfterReports = before.reports + n;
                break;
        }
        const std::size_t timeoutsBefore = mouse.TimeoutStarts().size();
        c.run(*this);
        const std::size_t timeouts = mouse.TimeoutStarts().size() - timeoutsBefore;
        if (n == 0) {
            noticesWithoutFault_ = prompt.messages.size();
            expectedParameter_ = mouse.Parameter();
            expectedProfile_ = mouse.Profile();
            expectedMemory_ = mouse.Memory();
        }
        const bool asWithoutFault = mouse.Parameter() == expectedParameter_ &&
                                    mouse.Profile() == expectedProfile_ &&
                                    mouse.Memory() == expectedMemory_;
        const Traffic after = Now();
        last_ = {after.reports - before.reports, after.commands - before.commands,
                 after.fetches - before.fetches};
        ExpectUsable(run);
        EXPECT_EQ(Files(), filesBefore) << "a file changed";

        std::string outcome;
        if (timeouts > 0) {
            // A hung mouse costs one timeout and is lost at once, as one that left: it stays on
            // the bus, so no tick would see it go.
            EXPECT_EQ(timeouts, 1u);
            const std::uint64_t cost = clock.now - mouse.TimeoutStarts()[timeoutsBefore];
            EXPECT_LE(cost, mouse.Options().timeoutMicros + 1000000);
            longestAfterHang_ = std::max(longestAfterHang_, cost);
            EXPECT_FALSE(Window().Link().Connected());
            EXPECT_TRUE(Window().State().deviceLostView);
            EXPECT_TRUE(Shown("Disable"));
            // The notice once for the hang, beside the one a restart gives.
            EXPECT_LE(prompt.messages.size(), noticesWithoutFault_ + 1);
            for (const QString& m : prompt.messages) EXPECT_EQ(m, Notice()) << "the mouse hung";
            outcome = "no-device view with the notice";
        } else if (n != 0 && fault == Fault::Vanish) {
            // The next tick of the presence timer sees it gone, if the transfer did not.
            Tick();
            EXPECT_FALSE(Window().Link().Connected());
            EXPECT_TRUE(Window().State().deviceLostView);
            EXPECT_EQ(VisibleGroup(), 1);
            EXPECT_TRUE(Shown("Disable"));
            EXPECT_TRUE(NoticeShown());
            // Nothing the missing answers would have meant: not a storage mismatch, not a
            // page gate refused over a configuration the mouse never sent.
            for (const QString& m : prompt.messages) EXPECT_EQ(m, Notice()) << "the mouse left";
            ExpectUsable(run + ", lost");
            outcome = "no-device view with the notice";
        } else if (!Window().Link().Connected()) {
            outcome = Window().State().deviceLostView ? "no-device view" : "not connected";
            if (NoticeShown()) outcome += " with the notice";
        } else if (Window().State().deviceLostView) {
            outcome = "connected, no-device view";
        } else {
            const bool inStep = c.macrosInStep ? InStep(true) : PagesInStep();
            outcome =
                inStep ? "connected, in step with the mouse" : "connected, window and mouse differ";
            if (n == 0) {
                EXPECT_TRUE(inStep) << "without a fault";
            }
        }
        // Connected in the normal view with nothing said is the window's success: the mouse
        // must then hold what the run without a fault leaves.
        const bool silentSuccess = Window().Link().Connected() &&
                                   !Window().State().deviceLostView && prompt.messages.empty();
        if (silentSuccess && !asWithoutFault) {
            ADD_FAILURE() << "connected with nothing said, but the mouse differs from the run "
                             "without a fault";
            outcome += ", mouse differs from the run without a fault";
        }
        // Noise is never taken for what the mouse holds.
        if (fault == Fault::Garbage && n != 0) {
            EXPECT_NE(outcome, "connected, window and mouse differ");
        }
        for (const QString& m : prompt.messages) {
            if (m.startsWith(T(services.language, "Str100"))) continue;
            outcome += "; said \"" + m.toStdString() + "\"";
        }

        // Whatever happened, the mouse unplugged and back is found and read. A packed area is
        // read as the fault left it, which its parse has to cope with. Pages of layout C are
        // taken as they come, so the mouse is put back as it was before the next run instead,
        // and that read starts the next run.
        mouse.Faults() = {};
        mouse.Unplug();
        Tick();
        if (device::IsFlashMacroStorage(c.layout)) RestoreMouse();
        mouse.Plug();
        clock.now += 10'000'000;
        Tick();
        EXPECT_TRUE(Window().Link().Connected());
        EXPECT_FALSE(Window().State().deviceLostView);
        EXPECT_TRUE(InStep(true)) << "read again";
        ExpectUsable(run + ", found again");
        readAsItWas_ = device::IsFlashMacroStorage(c.layout) && Window().Link().Connected() &&
                       !Window().State().deviceLostView;
        return outcome;
    }

    // KELV_FAULT_SWEEP_STRIDE=k tries every kth N only (and the last), for the slow builds with
    // sanitizers; every N otherwise.
    static int Stride() {
        const char* text = std::getenv("KELV_FAULT_SWEEP_STRIDE");
        const int stride = text ? std::atoi(text) : 1;
        return stride > 0 ? stride : 1;
    }

    // Every fault at every N the transfer reaches; prints the table rows.
    void Sweep() {
        const SweepCase& c = GetParam();
        RunOnce(Fault::Vanish, 0);
        const Traffic traffic = last_;
        ASSERT_GT(traffic.reports, 0) << "the transfer sent nothing";
        struct Row {
            Fault fault;
            int tried = 0;
            std::map<std::string, int> outcomes;
        };
        std::array<Row, 4> rows{{{Fault::Vanish, 0, {}},
                                 {Fault::Refuse, 0, {}},
                                 {Fault::Garbage, 0, {}},
                                 {Fault::Hang, 0, {}}}};
        for (Row& row : rows) {
            const int count = row.fault == Fault::Refuse    ? traffic.commands
                              : row.fault == Fault::Garbage ? traffic.fetches
                                                            : traffic.reports;
            const int stride = Stride();
            for (int n = 1; n <= count; n = n == count ? n + 1 : std::min(n + stride, count)) {
                ++row.outcomes[RunOnce(row.fault, n)];
                ++row.tried;
                if (::testing::Test::HasFailure()) break;
            }
        }
        std::string table =
            "\n| transfer | reports | fault | tried | outcomes |\n|---|---|---|---|---|\n";
        for (const Row& row : rows) {
            std::string outcomes;
            for (const auto& [what, times] : row.outcomes)
                outcomes += (outcomes.empty() ? "" : "; ") + std::to_string(times) + " " + what;
            if (row.fault == Fault::Hang) {
                outcomes += "; each ended within " + std::to_string(longestAfterHang_ / 1000) +
                            " ms of the hang (bound: the 5000 ms timeout + 1000 ms)";
            }
            table += "| " + std::string(c.name) + " | " + std::to_string(traffic.reports) + " | " +
                     FaultName(row.fault) + " | " + std::to_string(row.tried) + " | " +
                     (outcomes.empty() ? "-" : outcomes) + " |\n";
        }
        std::printf("%s", table.c_str());
        std::fflush(stdout);
    }

    std::filesystem::path dir;
    config::ParameterSection parameter{};
    config::ProfileSection profile{};
    std::vector<std::uint8_t> memory;

  private:
    Watchdog watchdog_{std::chrono::seconds(60)};
    std::uint64_t longestAfterHang_ = 0;  // on the test's clock
    std::size_t noticesWithoutFault_ = 0;
    // The mouse as the run without a fault leaves it.
    config::ParameterSection expectedParameter_{};
    config::ProfileSection expectedProfile_{};
    std::vector<std::uint8_t> expectedMemory_;
    Traffic last_;
    bool readAsItWas_ = false;  // the window has just read the mouse as it was at the start
};

}  // namespace kelv::app::test
