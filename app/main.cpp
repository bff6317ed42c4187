// kelv731x: the configuration window of the KELV731x gaming mouse.
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs.h"
#include "app/launch.h"
#include "app/main_window.h"
#include "app/prefetch.h"
#include "app/services.h"
#include "app/session.h"
#include "app/shell_rules.h"
#include "app/single_instance.h"
#include "device/device_choice.h"
#include "device/hidraw_port.h"
#include "device/logging_port.h"
#include "device/virtual_session.h"
#include "io/file_io.h"
#include "io/output.h"
#include "resources/bundle.h"
#include "settings/desktop/pointer_backends.h"
#include "settings/desktop/session_bus.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int signal) {
    const char c = signal == SIGUSR1 ? 1 : 2;
    [[maybe_unused]] const auto n = write(g_signalPipe[1], &c, 1);
}

// While the application object is made, Qt's messages wait here: a platform that cannot start
// ends the run with one line and status 1 instead of Qt's abort, and a start that works shows
// them as usual.
struct StartMessage {
    QtMsgType type;
    // Qt's file, function and category names are literals that outlive the message.
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
// Qt's threads may write while the application object is made.
std::mutex g_startMutex;
std::vector<StartMessage>* g_startMessages = nullptr;
QtMessageHandler g_qtHandler = nullptr;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::lock_guard lock(g_startMutex);
    if (!g_startMessages) {
        if (g_qtHandler) g_qtHandler(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        // The platform's own warning says why ("could not connect to display :5"), where
        // Qt's last word suggests reinstalling.
        QString why = text.section('\n', 0, 0);
        for (const StartMessage& m : *g_startMessages) {
            if (m.category && QByteArrayView(m.category).startsWith("qt.qpa")) {
                why = m.text;
                break;
            }
        }
        for (QChar& c : why)
            if (c.unicode() < 0x20) c = u'?';
        std::fprintf(stderr, "kelv731x: cannot open the window: %s\n", qPrintable(why));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_startMessages->size() < 100) {
        g_startMessages->push_back(
            {type, context.file, context.line, context.function, context.category, text});
    }
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv) {
    std::vector<StartMessage> held;
    g_startMessages = &held;
    g_qtHandler = qInstallMessageHandler(HoldStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    {
        const std::lock_guard lock(g_startMutex);
        g_startMessages = nullptr;
    }
    for (const StartMessage& m : held)
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category),
                          m.text);
    return app;
}

// The mouse's port as the command line asks for it: the virtual mouse or the machine's HID
// devices, narrowed to one mouse of several, with every report logged when asked.
struct MousePort {
    std::unique_ptr<kelv::device::VirtualSession> virtualMouse;
    std::unique_ptr<kelv::device::HidPort> hidraw;
    std::unique_ptr<kelv::device::HidPort> chosen;
    std::unique_ptr<kelv::device::HidPort> logging;
    std::FILE* log = nullptr;
    kelv::device::HidPort* port = nullptr;

    MousePort() = default;
    MousePort(const MousePort&) = delete;
    MousePort& operator=(const MousePort&) = delete;
    ~MousePort() {
        if (log) std::fclose(log);
    }
};

bool Failed(const std::string& error) {
    std::fprintf(stderr, "kelv731x: %s\n", kelv::io::Printable(error).c_str());
    return false;
}

// One mouse of several: every search, the presence timer's too, sees that one only.
bool ChooseMouse(const kelv::app::AppOptions& options, MousePort& m) {
    if (!m.hidraw && options.device.empty()) return true;
    const std::vector<kelv::device::MouseDevice> mice = kelv::device::FindMice(
        m.port->Describe(), kelv::device::DeviceIdsFromImage(kelv::res::Get("KELV731xData")));
    std::optional<kelv::device::MouseDevice> picked;
    if (!options.device.empty()) {
        std::string error;
        picked = kelv::device::ChooseMouse(mice, options.device, error);
        if (!picked) return Failed(error);
    } else if (mice.size() > 1) {
        picked = mice.front();
        const std::string note = kelv::device::SeveralMiceNote(
            mice, "choose another with --device N or --device PATH (see kelvctl list)");
        std::fprintf(stderr, "kelv731x: note: %s\n", kelv::io::Printable(note).c_str());
    }
    if (picked) {
        m.chosen = std::make_unique<kelv::device::OneDevicePort>(*m.port, picked->physical);
        m.port = m.chosen.get();
    }
    for (std::size_t i = 0; options.verbosity >= 1 && i < mice.size(); ++i) {
        std::string nodes;
        for (const std::string& path : mice[i].paths) nodes += " " + path;
        const bool used = picked ? picked->physical == mice[i].physical : i == 0;
        std::fprintf(stderr, "kelv731x: mouse %zu:%s%s\n", i + 1,
                     kelv::io::Printable(nodes).c_str(), used ? " (used)" : "");
    }
    return true;
}

// -vv and --log: every report in the report-log format.
bool LogReports(const kelv::app::AppOptions& options, MousePort& m) {
    if (!options.logFile.empty()) {
        std::string why;
        const int fd = kelv::io::OpenAppendLog(options.logFile, why);
        m.log = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        if (!m.log) {
            if (fd >= 0) ::close(fd);
            return Failed("cannot open the report log: " + (why.empty() ? options.logFile : why));
        }
    }
    if (options.verbosity < 2 && !m.log) return true;
    const bool shown = options.verbosity >= 2;
    std::FILE* file = m.log;
    m.logging = std::make_unique<kelv::device::LoggingPort>(
        *m.port, [shown, file](const std::string& line) {
            if (shown) std::fprintf(stderr, "%s\n", line.c_str());
            if (file) {
                std::fprintf(file, "%s\n", line.c_str());
                std::fflush(file);
            }
        });
    m.port = m.logging.get();
    return true;
}

bool OpenMousePort(const kelv::app::AppOptions& options, kelv::device::Clock& clock, MousePort& m) {
    if (options.virtualMouse.enabled) {
        std::string error;
        // The window runs for hours: no virtual report log, which nobody reads.
        m.virtualMouse = kelv::device::VirtualSession::Open(
            options.virtualMouse, clock, kelv::res::Get("KELV731xData"), error, false);
        if (!m.virtualMouse) return Failed(error);
        m.port = &m.virtualMouse->Port();
    } else {
        m.hidraw = std::make_unique<kelv::device::HidrawPort>(kelv::device::HidrawRoots{});
        m.port = m.hidraw.get();
    }
    return ChooseMouse(options, m) && LogReports(options, m);
}

// The name is claimed before the window is built, so two starts close together cannot both
// stay; an ask that arrives before the window exists has nothing to raise. A second start
// needs no application object. The exit status when this start ends here.
std::optional<int> ClaimInstance(kelv::app::SingleInstance& instance, bool available,
                                 std::string& instanceError) {
    using Claim = kelv::app::SingleInstance::Claim;
    switch (!available ? Claim::kUnavailable
                       : instance.Start(kelv::app::StartToken(), instanceError)) {
        case Claim::kHandedOver:
            std::fputs("kelv731x: raised the window that was already running\n", stderr);
            return 0;
        case Claim::kNoAnswer:
            std::fprintf(stderr, "kelv731x: %s\n", kelv::io::Printable(instanceError).c_str());
            return 1;
        case Claim::kUnavailable:
            std::fprintf(stderr, "kelv731x: %s; starting without the check for a running copy\n",
                         kelv::io::Printable(instanceError).c_str());
            break;
        case Claim::kFirst:
            break;
    }
    return std::nullopt;
}

// SIGUSR1 unplugs the virtual mouse, the next one plugs it in again. SIGTERM and SIGINT end
// the program as closing the window does, so the virtual mouse keeps what was written to it.
std::unique_ptr<QSocketNotifier> WatchSignals(kelv::device::VirtualMouse* mouse) {
    if (!mouse || socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [mouse] {
        char c = 0;
        [[maybe_unused]] const auto n = read(g_signalPipe[0], &c, 1);
        if (c == 2) {
            QCoreApplication::quit();
        } else if (mouse->Present()) {
            mouse->Unplug();
        } else {
            mouse->Plug();
        }
    });
    for (const int signal : {SIGUSR1, SIGTERM, SIGINT}) std::signal(signal, OnSignal);
    return notifier;
}

// Qt gets its own options only; it takes them out of the array it is given. A scale too large
// for the screen (QT_SCALE_FACTOR, or the desktop's own) is lowered to the largest that shows
// the whole window; Qt takes it only in a new application object.
std::unique_ptr<QApplication> StartQt(const char* program, const kelv::app::AppOptions& options,
                                      std::vector<std::string>& qtArgs, std::vector<char*>& qtArgv,
                                      int& qtArgc) {
    qtArgs = {program};
    qtArgs.insert(qtArgs.end(), options.qtOptions.begin(), options.qtOptions.end());
    const auto makeApplication = [&] {
        qtArgv.clear();
        for (std::string& a : qtArgs) qtArgv.push_back(a.data());
        qtArgv.push_back(nullptr);
        qtArgc = static_cast<int>(qtArgs.size());
        return MakeApplication(qtArgc, qtArgv.data());
    };
    std::unique_ptr<QApplication> app = makeApplication();
    if (const double factor = kelv::app::ScaleFactorToFit(); factor > 0) {
        app.reset();
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'f', 3));
        app = makeApplication();
    }
    return app;
}

}  // namespace

int main(int argc, char** argv) {
    kelv::io::CheckStandardStreamsAtExit("kelv731x");
    // The command line and the display are checked before Qt looks for a display, so that help,
    // version and usage errors need none and a missing one is one line, not an abort.
    // A process may be started with no arguments at all, not even its name.
    const std::vector<std::string> args =
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    const kelv::app::CommandLine line = kelv::app::ParseCommandLine(args);
    if (line.exitStatus) {
        std::fputs(line.out.c_str(), stdout);
        std::fputs(line.err.c_str(), stderr);
        return *line.exitStatus;
    }
    const kelv::app::AppOptions& options = line.options;
    const kelv::app::Environment env = [](const char* name) { return std::getenv(name); };
    if (const std::string problem = kelv::app::DisplayProblem(options, env); !problem.empty()) {
        std::fprintf(stderr, "kelv731x: %s\n", problem.c_str());
        return 1;
    }

    std::string instanceError;
    const std::string socketPath = kelv::app::SingleInstance::DefaultPath(instanceError);
    kelv::app::SingleInstance instance(socketPath);
    if (const auto status = ClaimInstance(instance, !socketPath.empty(), instanceError))
        return *status;

    // Qt's accessibility bridge asks for the session bus as the first caption is set; with none
    // running, libdbus would start one of its own and the window would wait for it.
    kelv::settings::NeverStartSessionBus();
    const int language = kelv::app::StartLanguage(options, env);
    // Fonts and the first page's pictures are made while Qt starts.
    auto prefetch = std::make_unique<kelv::app::StartPrefetch>(kelv::app::StartPictures(language));
    std::vector<std::string> qtArgs;
    std::vector<char*> qtArgv;
    int qtArgc = 0;
    std::unique_ptr<QApplication> app =
        StartQt(argc > 0 ? argv[0] : "kelv731x", options, qtArgs, qtArgv, qtArgc);
    kelv::app::SetApplicationIdentity();
    // Qt's texts follow the window's language from its start-up on.
    kelv::app::QtTranslations qtTexts;

    kelv::app::TForm1* shown = nullptr;
    instance.OnActivate([&shown](const std::string& token) {
        if (shown) kelv::app::RaiseWithToken(*shown, token);
    });

    kelv::app::QtClock clock;
    MousePort mousePort;
    if (!OpenMousePort(options, clock, mousePort)) return 1;
    kelv::device::VirtualMouse* mouse =
        mousePort.virtualMouse ? &mousePort.virtualMouse->Mouse() : nullptr;

    kelv::app::MessageBoxPrompt prompt;
    kelv::app::QtFileChooser files;
    kelv::app::QtColourChooser colours;
    kelv::app::WindowServices services;
    services.port = mousePort.port;
    services.clock = &clock;
    services.prompt = &prompt;
    services.files = &files;
    services.colours = &colours;
    services.language = language;
    services.qtTexts = &qtTexts;
    services.prefetch = prefetch.get();
    const std::unique_ptr<kelv::settings::DesktopPointerSettings> pointer =
        kelv::settings::OpenDesktopPointer(options.pointerBackend);
    services.pointer = pointer.get();
    kelv::app::TForm1 window(services);
    prompt.SetParent(&window);
    files.SetParent(&window);
    colours.SetParent(&window);
    const std::unique_ptr<QSocketNotifier> notifier = WatchSignals(mouse);

    window.show();
    window.CreateBusyPopupAfterFirstPaint();
    window.AfterFirstPaint(kelv::app::SetApplicationIcon);
    window.AfterFirstPaint([&window] { window.BuildPagesWhenIdle(); });
    shown = &window;
    const int status = QApplication::exec();
    std::string error;
    if (mousePort.virtualMouse && !mousePort.virtualMouse->Save(error)) {
        Failed(error);
        return 1;
    }
    return status;
}
