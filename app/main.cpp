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
#include "device/virtual_session.h"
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

    // The name is claimed before the window is built, so two starts close together cannot both
    // stay; an ask that arrives before the window exists has nothing to raise. A second start
    // needs no application object.
    using Claim = kelv::app::SingleInstance::Claim;
    std::string instanceError;
    const std::string socketPath = kelv::app::SingleInstance::DefaultPath(instanceError);
    kelv::app::SingleInstance instance(socketPath);
    switch (socketPath.empty() ? Claim::kUnavailable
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

    // Qt's accessibility bridge asks for the session bus as the first caption is set; with none
    // running, libdbus would start one of its own and the window would wait for it.
    kelv::settings::NeverStartSessionBus();
    const int language = kelv::app::StartLanguage(options, env);
    // Fonts and the first page's pictures are made while Qt starts.
    auto prefetch = std::make_unique<kelv::app::StartPrefetch>(kelv::app::StartPictures(language));

    // Qt gets its own options only; it takes them out of the array it is given.
    std::vector<std::string> qtArgs{argc > 0 ? argv[0] : "kelv731x"};
    qtArgs.insert(qtArgs.end(), options.qtOptions.begin(), options.qtOptions.end());
    std::vector<char*> qtArgv;
    int qtArgc = 0;
    const auto makeApplication = [&] {
        qtArgv.clear();
        for (std::string& a : qtArgs) qtArgv.push_back(a.data());
        qtArgv.push_back(nullptr);
        qtArgc = static_cast<int>(qtArgs.size());
        return MakeApplication(qtArgc, qtArgv.data());
    };
    std::unique_ptr<QApplication> app = makeApplication();
    // A scale too large for the screen (QT_SCALE_FACTOR, or the desktop's own) is lowered to
    // the largest that shows the whole window; Qt takes it only in a new application object.
    if (const double factor = kelv::app::ScaleFactorToFit(); factor > 0) {
        app.reset();
        qputenv("QT_SCALE_FACTOR", QByteArray::number(factor, 'f', 3));
        app = makeApplication();
    }
    kelv::app::SetApplicationIdentity();
    // Qt's texts follow the window's language from its start-up on.
    kelv::app::QtTranslations qtTexts;

    kelv::app::TForm1* shown = nullptr;
    instance.OnActivate([&shown](const std::string& token) {
        if (shown) kelv::app::RaiseWithToken(*shown, token);
    });

    kelv::app::QtClock clock;
    std::unique_ptr<kelv::device::VirtualSession> virtualMouse;
    std::unique_ptr<kelv::device::HidPort> hidraw;
    kelv::device::HidPort* port = nullptr;
    if (options.virtualMouse.enabled) {
        std::string error;
        // The window runs for hours: no report log, which nobody reads.
        virtualMouse = kelv::device::VirtualSession::Open(
            options.virtualMouse, clock, kelv::res::Get("KELV731xData"), error, false);
        if (!virtualMouse) {
            std::fprintf(stderr, "kelv731x: %s\n", kelv::io::Printable(error).c_str());
            return 1;
        }
        port = &virtualMouse->Port();
    } else {
        hidraw = std::make_unique<kelv::device::HidrawPort>(kelv::device::HidrawRoots{});
        port = hidraw.get();
    }
    // One mouse of several: every search, the presence timer's too, sees that one only.
    std::unique_ptr<kelv::device::HidPort> chosen;
    if (hidraw || !options.device.empty()) {
        const std::vector<kelv::device::MouseDevice> mice = kelv::device::FindMice(
            port->Describe(), kelv::device::DeviceIdsFromImage(kelv::res::Get("KELV731xData")));
        std::optional<kelv::device::MouseDevice> picked;
        if (!options.device.empty()) {
            std::string error;
            picked = kelv::device::ChooseMouse(mice, options.device, error);
            if (!picked) {
                std::fprintf(stderr, "kelv731x: %s\n", kelv::io::Printable(error).c_str());
                return 1;
            }
        } else if (mice.size() > 1) {
            picked = mice.front();
            const std::string note = kelv::device::SeveralMiceNote(
                mice, "choose another with --device N or --device PATH (see kelvctl list)");
            std::fprintf(stderr, "kelv731x: note: %s\n", kelv::io::Printable(note).c_str());
        }
        if (picked) {
            chosen = std::make_unique<kelv::device::OneDevicePort>(*port, picked->physical);
            port = chosen.get();
        }
    }
    kelv::device::VirtualMouse* mouse = virtualMouse ? &virtualMouse->Mouse() : nullptr;

    kelv::app::MessageBoxPrompt prompt;
    kelv::app::QtFileChooser files;
    kelv::app::QtColourChooser colours;
    kelv::app::WindowServices services;
    services.port = port;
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

    // SIGUSR1 unplugs the virtual mouse, the next one plugs it in again. SIGTERM and SIGINT end
    // the program as closing the window does, so the virtual mouse keeps what was written to it.
    std::unique_ptr<QSocketNotifier> notifier;
    if (mouse && socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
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
    }

    window.show();
    window.CreateBusyPopupAfterFirstPaint();
    window.AfterFirstPaint(kelv::app::SetApplicationIcon);
    window.AfterFirstPaint([&window] { window.BuildPagesWhenIdle(); });
    shown = &window;
    const int status = QApplication::exec();
    std::string error;
    if (virtualMouse && !virtualMouse->Save(error)) {
        std::fprintf(stderr, "kelv731x: %s\n", kelv::io::Printable(error).c_str());
        return 1;
    }
    return status;
}
