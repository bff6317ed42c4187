// The soak through the window on the offscreen platform: the same random steps as clicks on the
// window's controls (only those a user could reach: shown and enabled), typing into its boxes,
// its dialogs answered, against the same model. KELV_SOAK_SEED and KELV_SOAK_STEPS as for the
// controllers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/busy_form.h"
#include "app/main_window.h"
#include "app/pages/combination_dialog.h"
#include "app/pages/macro_name_dialog.h"
#include "config/file_io.h"
#include "keys/button_editor.h"
#include "keys/catalogue.h"
#include "resources/bundle.h"
#include "tests/soak/driver.h"

namespace kelv::soak {
namespace {

constexpr int kDefaultSteps = 250;

// A SoakTarget that carries out each driver step as user actions on a real TForm1. The window runs
// over a virtual mouse, a fake clock and scripted prompt, file and colour choosers.
class WindowTarget : public SoakTarget {
  public:
    WindowTarget(const SoakSetup& setup, std::filesystem::path dir)
        : setup_(setup),
          dir_(std::move(dir)),
          mouse_(clock_, res::Get("KELV731xData"), Options(setup)),
          port_(&mouse_) {
        // The seed's starting memory is put into the mouse before the window exists, so the
        // window's first device poll in Start already finds it.
        LoadIntoMouse(mouse_, setup.layout, InitialMouse(setup));
        services_.port = &port_;
        services_.clock = &clock_;
        services_.prompt = &prompt_;
        services_.files = &files_;
        services_.colours = &colours_;
        // With the timer off, the window polls the device only where this class calls
        // DevTimerTimer by hand (Start and Replug).
        services_.startDevTimer = false;
        services_.language = setup.language;
    }

    // After the window and its busy popup are shown, one poll is made by hand, because the device
    // timer is never started.
    void Start() override {
        window_ = std::make_unique<app::TForm1>(services_);
        window_->CreateBusyPopup();
        window_->show();
        window_->DevTimerTimer();
    }

    device::VirtualMouse& Mouse() override { return mouse_; }
    // The driver's hook runs each time the fake clock is asked to sleep.
    void WatchWaits(std::function<void()> wait) override { clock_.onSleep = std::move(wait); }
    // The layout of the language may leave out some of the twelve captions.
    bool ButtonShown(int k) override { return !C("Key" + QString::number(k))->isHidden(); }

    // All scripted answers are dropped after the step. An answer queued for a click that did
    // nothing, on a hidden or disabled control, is then never used by a later step's dialog.
    StepOutput Apply(const Op& op) override {
        StepOutput out;
        Run(op, out);
        files_.answers.clear();
        colours_.answers.clear();
        prompt_.answers.clear();
        return out;
    }

  private:
    static device::VirtualMouseOptions Options(const SoakSetup& setup) {
        device::VirtualMouseOptions options;
        options.layout = setup.layout;
        options.keepLog = false;
        return options;
    }

    app::TForm1& W() { return *window_; }
    QWidget* C(const QString& name) { return W().Control(name); }
    // A click a user can make: on a control that is shown and answers.
    bool Click(const QString& name) {
        QWidget* w = C(name);
        if (!w || !w->isVisible() || !w->isEnabled()) return false;
        W().LabelClick(w);
        return true;
    }
    // The copy of a navigation button on the page group shown.
    void ClickBar(const QString& button) {
        // Tries Btn_<button>_1 to Btn_<button>_5 and stops at the first that can be clicked. If
        // none can, nothing happens.
        for (int n = 1; n <= 5; ++n)
            if (Click(QString("Btn_%1_%2").arg(button).arg(n))) return;
    }
    // Points at the category items that open `menu`, from the main menu on.
    void OpenMenu(std::string_view menu) {
        // For each category that opens `menu`, its parent menu is opened first, recursing until
        // Pnl_Main is reached, and then its item is hovered. A nested menu is thus entered through
        // every item on the path from the main menu.
        for (const keys::MenuCategory& c : keys::MenuCategories()) {
            if (c.submenu != menu) continue;
            if (c.parent != "Pnl_Main") OpenMenu(c.parent);
            W().LabelEnter(C(QString::fromUtf8(c.item.data(), static_cast<int>(c.item.size()))));
        }
    }
    // The whole text is selected first, so typed characters replace it. For empty text a single
    // backspace erases the selection, since there is nothing to type over it. Each character goes
    // in as a key press, so the box's change handler runs as it would for typing.
    void Type(const QString& box, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(C(box));
        if (!edit || !edit->isVisible()) return;
        edit->selectAll();
        if (text.empty()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
            QCoreApplication::sendEvent(edit, &press);
        }
        for (const char c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    // Sending a focus-out is how the box is left, which runs the box's leave handling after
    // typing.
    void Leave(const QString& box) {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(C(box), &out);
    }
    // A row past the end, or a hidden or disabled list, is ignored. The step then acts on whatever
    // row was already selected.
    void Row(const QString& list, int row) {
        auto* w = qobject_cast<QListWidget*>(C(list));
        if (w && w->isVisible() && w->isEnabled() && row < w->count()) w->setCurrentRow(row);
    }
    // Queues the colour chooser's answer before the click that opens it. nullopt is queued as the
    // answer when no colour is picked.
    void Colour(const std::optional<soak::Colour>& c) {
        if (c) {
            colours_.answers.push_back(config::Rgb{static_cast<std::uint8_t>(c->r),
                                                   static_cast<std::uint8_t>(c->g),
                                                   static_cast<std::uint8_t>(c->b)});
        } else {
            colours_.answers.push_back(std::nullopt);
        }
    }
    // Each input file gets a fresh name (in1.bin, in2.bin, …) from the `files` counter, so a load
    // or import never sees an earlier step's file.
    std::string WriteFile(const Bytes& bytes) {
        const std::filesystem::path path = dir_ / ("in" + std::to_string(++files) + ".bin");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Looks for the file under the name the window writes, with the .bin extension added, and
    // removes it after reading. A step whose click wrote nothing therefore yields nullopt rather
    // than an older file.
    std::optional<Bytes> ReadBack(const std::filesystem::path& chosen) {
        const std::filesystem::path path = config::WithBinExtension(chosen);
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
        return bytes;
    }
    // Polls once with the mouse unplugged and once after plugging it back, so the window goes
    // through losing the mouse and finding it again.
    void Replug() {
        mouse_.Unplug();
        W().DevTimerTimer();
        mouse_.Plug();
        W().DevTimerTimer();
    }
    // The name dialog, answered with `name`, then closed if a refused name kept it open.
    void Name(const std::string& name) {
        // Takes the last top-level TForm3. If none is visible, the click did not open the dialog
        // and nothing is typed.
        app::TForm3* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<app::TForm3*>(w)) dialog = form;
        if (!dialog || !dialog->isVisible()) return;
        qobject_cast<QLineEdit*>(dialog->Control("Edt_MacroName"))
            ->setText(QString::fromStdString(name));
        dialog->IB_ConfirmClick();
        if (dialog->isVisible()) dialog->IB_CloseClick();
    }

    void Run(const Op& op, StepOutput& out) {
        // Indexed by op.a in the order of ModelPage: Main, Switch, Fixed, Advanced, Breathing,
        // Macro.
        static const char* const kPages[] = {"Main", "Switch", "Fixed", "Adv", "Breath", "Macro"};
        const QString n = QString::number(op.a);
        // Macro-page steps first select row op.a of the macro list, through Row's range check.
        const auto selectMacro = [&] { Row("LB_MacroName", op.a); };
        switch (op.kind) {
            case OpKind::kPage:
                ClickBar(kPages[op.a]);
                break;
            case OpKind::kAssign: {
                // Clicking the key opens its menu. The catalogue entry for the function tag then
                // gives the menu path and item to click. HideAllMenu closes whatever menus stay
                // open afterwards.
                if (!Click("Key" + n)) break;
                const keys::CatalogueEntry* entry = keys::FindCatalogueEntry(op.b);
                OpenMenu(entry->menu);
                Click(QString::fromUtf8(entry->item.data(), static_cast<int>(entry->item.size())));
                W().HideAllMenu();
                break;
            }
            case OpKind::kCombination:
                if (!Click("Key" + n) || !Click("Key_Assembly")) break;
                if (app::TForm2* dialog = W().KeyPage().CombinationDialog();
                    dialog && dialog->isVisible()) {
                    // The dialog's confirm handler gets the text and code directly, and the dialog
                    // is then closed with its own close label.
                    dialog->onConfirm({true, op.text, op.code});
                    dialog->LabelClick(dialog->Control("IB_Close"));
                }
                break;
            case OpKind::kAssignMacro:
                if (!Click("Key" + n)) break;
                // Hovering Key_Macro opens the macro list. Row op.b is clicked only if that list
                // is shown.
                W().LabelEnter(C("Key_Macro"));
                if (C("LB_Name")->isVisible()) W().KeyPage().LB_NameClick(op.b);
                W().HideAllMenu();
                break;
            case OpKind::kDpiLevel:
                Click("lbl_DPI" + n);
                break;
            case OpKind::kDpiCurrent:
                Click("Img_DPI" + n);
                break;
            case OpKind::kDpiValue:
                Click(QString("Img_DPI%1_%2").arg(op.a).arg(op.b));
                break;
            case OpKind::kDpiColour:
                Colour(op.colour);
                Click(QString("lbl_DPI%1Col").arg(op.a));
                break;
            case OpKind::kRate:
                Click("lbl_Rep" + n);
                break;
            case OpKind::kAim:
                Click("Img_AIMDPI_" + n);
                break;
            case OpKind::kRepeat:
                Type("Edt_Repeat" + n, op.text);
                Leave("Edt_Repeat" + n);
                break;
            case OpKind::kDelay:
                Type("Edt_DelayTime" + n, op.text);
                Leave("Edt_DelayTime" + n);
                break;
            case OpKind::kContinue:
                Click("lbl_Fire" + n + "Continue");
                break;
            case OpKind::kLedMode:
                Click(op.a == 0 ? QString("lbl_Off") : "lbl_LED" + n);
                break;
            case OpKind::kFall:
                Click("Img_Fall" + n);
                break;
            case OpKind::kLedColour:
                Colour(op.colour);
                Click("lbl_Col" + n);
                break;
            case OpKind::kSelectMacro:
                selectMacro();
                break;
            case OpKind::kNewMacro:
                if (Click("Btn_NewMacro")) Name(op.text);
                break;
            case OpKind::kRename:
                selectMacro();
                if (Click("Btn_NewName")) Name(op.text);
                break;
            case OpKind::kDeleteMacro:
                selectMacro();
                Click("Btn_DelMacro");
                break;
            case OpKind::kClearMacro:
                selectMacro();
                // The confirmation raised by Btn_Clear is answered with op.flag.
                prompt_.answers = {op.flag};
                Click("Btn_Clear");
                break;
            case OpKind::kDeleteEvent:
                selectMacro();
                Row("LB_macro", op.b);
                Click("Btn_Del");
                break;
            case OpKind::kInsertDelay:
                selectMacro();
                Row("LB_macro", op.b);
                if (!Click("Btn_Insert")) break;
                // op.flag chooses insertion after the event (1) or before it (0). If the panel is
                // still open after OK, the typed delay was refused, and Cancel closes it so later
                // steps find the page as usual.
                W().MacroPage().CB_InsertChange(op.flag ? 1 : 0);
                Type("Edt_InsertDelay", op.text);
                Click("Btn_OK");
                if (W().MacroPage().InsertPanelOpen()) Click("Btn_Cancel");
                break;
            case OpKind::kImportOne:
                selectMacro();
                files_.answers = {WriteFile(op.file)};
                Click("Btn_ImportOne");
                break;
            case OpKind::kExportOne:
                selectMacro();
                // Export writes to a fixed name, which ReadBack removes after reading, so the name
                // never holds an older export.
                files_.answers = {(dir_ / "export").string()};
                Click("Btn_ExportOne");
                out.exported = ReadBack(dir_ / "export");
                break;
            case OpKind::kSaveMacros:
                Click("Btn_SaveMacro");
                break;
            case OpKind::kSaveProfile:
                files_.answers = {(dir_ / "profile").string()};
                ClickBar("Save");
                out.savedProfile = ReadBack(dir_ / "profile");
                break;
            case OpKind::kLoadProfile:
                files_.answers = {WriteFile(op.file)};
                ClickBar("Load");
                break;
            case OpKind::kReset:
                ClickBar("Reset");
                break;
            case OpKind::kReplug:
                Replug();
                break;
            case OpKind::kKelvctl:
                // kelvctl works on the same virtual mouse outside the window. After a rate change
                // the window is made to lose and find the mouse again.
                RunKelvctl(mouse_, clock_, dir_, op.args);
                if (op.command.verb == "set rate") Replug();
                break;
        }
    }

    SoakSetup setup_;
    std::filesystem::path dir_;
    app::FakeClock clock_;
    device::VirtualMouse mouse_;
    device::VirtualHidPort port_;
    app::RecordingPrompt prompt_;
    config::ScriptedFileChooser files_;
    config::ScriptedColourChooser colours_;
    app::WindowServices services_;
    std::unique_ptr<app::TForm1> window_;
    // Counter for WriteFile's names, starting at in1.bin.
    int files = 0;
};

// Prefers /dev/shm when it is writable, otherwise the system temp directory. Returns an empty path
// when mkdtemp fails, which the test asserts against.
std::filesystem::path MakeTempDir() {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        access(shm.c_str(), W_OK) == 0 ? shm : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kelv-soak-XXXXXX").string();
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// Three seeds by default, or just KELV_SOAK_SEED. On failure the report gives the env values that
// replay the run up to the failing step, and the last 25 log lines.
TEST(WindowSoak, TheWindowKeepsTheMouseAsTheModelSays) {
    std::vector<std::uint64_t> seeds = {11, 12, 13};
    if (const char* seed = std::getenv("KELV_SOAK_SEED")) seeds = {std::stoull(seed)};
    const char* stepsText = std::getenv("KELV_SOAK_STEPS");
    const int steps = stepsText ? std::stoi(stepsText) : kDefaultSteps;
    for (const std::uint64_t seed : seeds) {
        const std::filesystem::path dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        std::vector<std::string> log;
        std::optional<SoakFailure> failure;
        {
            // Member order matters here: clock_, mouse_ and port_ are declared in that order, so
            // the clock exists before the mouse is built on it, and the mouse exists before the
            // port takes its address.
            WindowTarget target(SetupForSeed(seed), dir);
            failure = RunSoak(target, seed, steps, &log);
        }
        std::filesystem::remove_all(dir);
        if (!failure) continue;
        std::string tail;
        for (std::size_t i = log.size() > 25 ? log.size() - 25 : 0; i < log.size(); ++i)
            tail += "  " + log[i] + "\n";
        ADD_FAILURE() << "seed " << seed << " step " << failure->step << ": " << failure->what
                      << "\nreplay: KELV_SOAK_SEED=" << seed << " KELV_SOAK_STEPS=" << failure->step
                      << "\nlast steps:\n"
                      << tail;
    }
}

}  // namespace
}  // namespace kelv::soak

int main(int argc, char** argv) {
    // The offscreen platform is set only when none is chosen, and before QApplication is
    // constructed, since that is when Qt picks its platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
