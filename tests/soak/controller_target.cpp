/*
 * Assembles the controllers of the settings window around a virtual mouse held in memory and
 * drives them one soak step at a time. The constructor loads the initial mouse and wires the link,
 * the transfer and the pages to one another and to this object as their host; Start then runs the
 * window's no-device start-up and lets the presence timer find the mouse. Apply maps each Op onto
 * the controller calls a click would make, queuing the file, colour and prompt answers the
 * controllers will ask for and clearing them afterwards. lostView_ and reading_ are shared between
 * the device callbacks and PageSwitch.
 */
#include "tests/soak/controller_target.h"

#include <fstream>
#include <iterator>

#include "config/file_io.h"
#include "config/macro_directory.h"
#include "keys/naming.h"
#include "resources/bundle.h"

namespace kelv::soak {
namespace {

// Carries the soak's layout into the virtual mouse and keeps no report log.
device::VirtualMouseOptions Options(const SoakSetup& setup) {
    device::VirtualMouseOptions options;
    options.layout = setup.layout;
    options.keepLog = false;
    return options;
}

}  // namespace

// Members are built in the order the class declares them, and each one here takes members listed
// before it, such as port_ taking mouse_ and link_ taking port_, so that declaration order must
// match this list.
ControllerTarget::ControllerTarget(const SoakSetup& setup, std::filesystem::path dir)
    : setup_(setup),
      dir_(std::move(dir)),
      texts_(res::LoadLanguageTable(setup.language)),
      mouse_(clock_, res::Get(config::kDefaultImageResource), Options(setup)),
      port_(&mouse_),
      link_(port_, clock_, *this, texts_),
      transfer_(link_, clock_, *this),
      pieces_(link_),
      fireAim_(*this),
      editor_(*this, fireAim_),
      advanced_(*this, *this),
      breathing_(*this),
      assignments_(*this, editor_),
      macroPage_(*this, assignments_),
      profileFiles_(*this, transfer_, config::ProfileFileSteps{{}, [this] { WritePagesBack(); }}) {
    // The mouse is filled before any listener is attached, so loading it reaches no controller.
    LoadIntoMouse(mouse_, setup.layout, InitialMouse(setup));
    // The captions come from editor_, which exists only once construction has reached this body.
    fireAim_.SetCaptions(&editor_);
    link_.SetListener(this);
    transfer_.SetListener(this);
}

ControllerTarget::~ControllerTarget() {
    // The body runs before any member is destroyed, so detaching here stops the link from calling
    // back into this object while the members are torn down.
    link_.SetListener(nullptr);
}

// InitNoDevice, then the presence timer finds the mouse.
void ControllerTarget::Start() {
    // The defaults are read from the default image and applied to image_ and to a macro store
    // reset to the packed layout before the pages load, so the first RefreshUI shows the defaults.
    defaults_ = config::LoadDefaultImage();
    link_.SetDefaultImage(res::Get(config::kDefaultImageResource));
    config::ApplyDefaults(image_, defaults_);
    image_.DeviceFromDefaults();
    store_ = macros::MacroStore(macros::MacroLayout::kPacked, macros::kPackedBaseI2C);
    config::LoadMacroData(store_, defaults_.macros);
    macroPage_.Reload();
    image_.LoadPagesFromDevice();
    RefreshUI();
    link_.StartDevTimer();
    // One tick is run at once so a plugged-in mouse is found without waiting for the timer.
    link_.DevTimerTimer();
}

// ---- the window's steps -----------------------------------------------------------------------

void ControllerTarget::DeviceLost() {
    advanced_.ForgetMouse();
    breathing_.ForgetMouse();
    macroPage_.Reload();
    // Blocks PageSwitch until ReadFinished clears it after a full read.
    lostView_ = true;
}

void ControllerTarget::ReadCycleRequested() {
    // reading_ stops a nested read from starting, and while it is set PageSwitch sends no
    // active-profile piece.
    if (reading_) return;
    reading_ = true;
    transfer_.ReadAll(image_, store_);
    reading_ = false;
}

void ControllerTarget::ReadFinished() {
    lostView_ = false;
    // Only pages 0 to 2 are profiles; the page shown before the read is selected again.
    if (static_cast<int>(page_) <= 2) PageSwitch(page_);
}

void ControllerTarget::RefreshUI() {
    advanced_.Refresh();
    breathing_.Refresh();
    fireAim_.RefreshFireKey();
    fireAim_.RefreshAIMKey();
    // The active profile is capped at 2: a stored 4 selects page 2 and shows profile 3.
    const int active = std::min<int>(config::ActiveProfile(image_.PageParameter()), 2);
    page_ = static_cast<ModelPage>(active);
    editor_.ShowProfile(active + 1);
}

void ControllerTarget::PageSwitch(ModelPage page) {
    // Nothing changes while disconnected or while the view is lost.
    if (!link_.Connected() || lostView_) return;
    const int index = static_cast<int>(page);
    // These two pages open only if some button of the profile before them, index - 1, is named
    // with the gate text looked up just below.
    if (page == ModelPage::Switch || page == ModelPage::Fixed) {
        const auto directory = config::MacroDirectoryOf(store_);
        const keys::NamingContext naming{texts_, image_.PageParameter()[config::param::kFireKeyIds],
                                         directory.get()};
        const std::string gate = texts_.Text(page == ModelPage::Switch ? "Str242" : "Str245");
        bool passes = false;
        for (int k = 0; k < config::kKeySlotCount; ++k)
            passes |= keys::NameOfCode(image_.ProfileCode(index - 1, k), naming).name == gate;
        if (!passes) return;
    }
    page_ = page;
    // Pages above 2 are not profiles: the editor leaves profile editing and no piece is written.
    if (index > 2) {
        editor_.LeaveProfiles();
        return;
    }
    if (!reading_)
        link_.WriteParameterPiece(config::param::kActiveProfile, static_cast<std::uint8_t>(index),
                                  0, 0, 1);
    // The Fixed page leaves the profile-key permission as it was; the other profile pages allow it
    // only on Main.
    if (page != ModelPage::Fixed && link_.Connected())
        editor_.SetProfileKeyAllowed(page == ModelPage::Main);
    editor_.ShowProfile(index + 1);
    // The image is kept in step with what was just written to the mouse.
    image_.PageParameter()[config::param::kActiveProfile] = static_cast<std::uint8_t>(index);
    fireAim_.RefreshAIMKey();
}

// UIToDataBuf, from what the controllers hold.
void ControllerTarget::WritePagesBack() {
    config::ParameterSection& p = image_.PageParameter();
    advanced_.WriteBack(p);
    breathing_.WriteBack(p);
    // Only profile pages store the active profile; pages above 2 leave the stored value alone.
    if (static_cast<int>(page_) <= 2) config::SetActiveProfile(p, static_cast<std::uint8_t>(page_));
}

void ControllerTarget::Replug() {
    // A tick runs between unplugging and plugging so the link sees the mouse gone before it comes
    // back.
    mouse_.Unplug();
    link_.DevTimerTimer();
    mouse_.Plug();
    link_.DevTimerTimer();
}

std::string ControllerTarget::WriteFile(const Bytes& bytes) {
    // The counter is incremented first, so files are in1.bin, in2.bin and so on, one per import or
    // load.
    const std::filesystem::path path = dir_ / ("in" + std::to_string(++fileCount_) + ".bin");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::optional<Bytes> ControllerTarget::ReadBack(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is removed after reading, so a later step that writes nothing reads nullopt instead
    // of this old file.
    std::filesystem::remove(path);
    return bytes;
}

// ---- one step ---------------------------------------------------------------------------------

StepOutput ControllerTarget::Apply(const Op& op) {
    StepOutput out;
    const auto selectMacro = [&] { macroPage_.SelectMacro(op.a); };
    const auto selectItem = [&] { macroPage_.SelectItem(static_cast<std::size_t>(op.b)); };
    // The colour dialog gets one queued answer: the Op's colour, or nullopt when the Op carries
    // none.
    const auto colour = [&] {
        colours_.answers.clear();
        if (op.colour) {
            colours_.answers.push_back(config::Rgb{static_cast<std::uint8_t>(op.colour->r),
                                                   static_cast<std::uint8_t>(op.colour->g),
                                                   static_cast<std::uint8_t>(op.colour->b)});
        } else {
            colours_.answers.push_back(std::nullopt);
        }
    };
    switch (op.kind) {
        case OpKind::kPage:
            PageSwitch(static_cast<ModelPage>(op.a));
            break;
        case OpKind::kAssign:
            if (editor_.Select(op.a)) editor_.AssignFunction(op.b);
            break;
        case OpKind::kCombination:
            if (editor_.Select(op.a) && editor_.MayTakeCombination())
                editor_.ApplyCombination({true, op.text, op.code});
            break;
        case OpKind::kAssignMacro:
            if (editor_.Select(op.a)) editor_.AssignMacro(op.b);
            break;
        case OpKind::kDpiLevel:
            advanced_.DPILevel_OnClick(op.a);
            break;
        case OpKind::kDpiCurrent:
            advanced_.CurrentDPI_OnClick(op.a);
            break;
        case OpKind::kDpiValue:
            advanced_.DpiValue_OnClick(op.a, op.b);
            break;
        case OpKind::kDpiColour:
            colour();
            advanced_.DpiColour_OnClick(op.a);
            break;
        case OpKind::kRate:
            advanced_.ReportRate_OnClick(op.a);
            break;
        case OpKind::kAim:
            fireAim_.AIMDPIVlaue_OnClick(op.a);
            break;
        case OpKind::kRepeat:
            // The text is fed as typing would, one more character at a time: "12" sends "1" then
            // "12", and an empty text sends "" once.
            for (std::size_t n = op.text.empty() ? 0 : 1; n <= op.text.size(); ++n)
                fireAim_.RepeatChanged(op.a, op.text.substr(0, n));
            fireAim_.RepeatValue_OnClick(op.a);
            break;
        case OpKind::kDelay:
            for (std::size_t n = op.text.empty() ? 0 : 1; n <= op.text.size(); ++n)
                fireAim_.DelayChanged(op.a, op.text.substr(0, n));
            fireAim_.DelayTimeValue_OnClick(op.a);
            break;
        case OpKind::kContinue:
            fireAim_.ToggleContinue(op.a);
            break;
        case OpKind::kLedMode:
            breathing_.RGBMode_OnClick(op.a);
            break;
        case OpKind::kFall:
            breathing_.FallTime_OnClick(op.a);
            break;
        case OpKind::kLedColour:
            colour();
            breathing_.LedColour_OnClick(op.a);
            break;
        case OpKind::kSelectMacro:
            selectMacro();
            break;
        case OpKind::kNewMacro:
            if (macroPage_.NewMacro()) macroPage_.ApplyMacroName(op.text);
            break;
        case OpKind::kRename:
            selectMacro();
            if (macroPage_.Rename()) macroPage_.ApplyMacroName(op.text);
            break;
        case OpKind::kDeleteMacro:
            selectMacro();
            macroPage_.DeleteMacro();
            break;
        case OpKind::kClearMacro:
            selectMacro();
            // The answer for the clear-macro prompt is queued before the call that asks for it.
            prompt_.answers = {op.flag};
            macroPage_.ClearMacro();
            break;
        case OpKind::kDeleteEvent:
            selectMacro();
            selectItem();
            macroPage_.DeleteEvent();
            break;
        case OpKind::kInsertDelay:
            selectMacro();
            selectItem();
            // The delay is inserted after the selected item when flag is set, otherwise before it.
            if (macroPage_.OpenInsertPanel(0)) {
                macroPage_.ChooseInsertOption(op.flag ? macros::kInsertDelayBack
                                                      : macros::kInsertDelayFront);
                macroPage_.SetInsertDelayField(op.text);
                // A refused insert is cancelled so the panel does not stay open into the next
                // step.
                if (!macroPage_.ApplyInsert()) macroPage_.CancelInsert();
            }
            break;
        case OpKind::kImportOne:
            selectMacro();
            files_.answers = {WriteFile(op.file)};
            macroPage_.ImportOne();
            break;
        case OpKind::kExportOne: {
            selectMacro();
            const std::filesystem::path chosen = dir_ / "export";
            files_.answers = {chosen.string()};
            macroPage_.ExportOne();
            // The controller writes the chosen name with the .bin extension added, so that is the
            // path read back.
            out.exported = ReadBack(config::WithBinExtension(chosen));
            break;
        }
        case OpKind::kSaveMacros:
            transfer_.SaveMacros(image_, store_);
            break;
        case OpKind::kSaveProfile: {
            const std::filesystem::path chosen = dir_ / "profile";
            files_.answers = {chosen.string()};
            profileFiles_.Save();
            out.savedProfile = ReadBack(config::WithBinExtension(chosen));
            break;
        }
        case OpKind::kLoadProfile:
            files_.answers = {WriteFile(op.file)};
            profileFiles_.Load();
            break;
        case OpKind::kReset:
            // A reset is acted on only while the mouse is connected.
            if (link_.Connected()) {
                defaults_ = config::LoadDefaultImage();
                transfer_.ResetToDefaults(image_, store_, defaults_);
                lostView_ = false;
            }
            break;
        case OpKind::kReplug:
            Replug();
            break;
        case OpKind::kKelvctl:
            RunKelvctl(mouse_, clock_, dir_, op.args);
            // Only a rate change made through kelvctl is followed by a replug.
            if (op.command.verb == "set rate") Replug();
            break;
    }
    // Answers left unused are dropped so they never reach the next step's dialogs.
    files_.answers.clear();
    prompt_.answers.clear();
    return out;
}

}  // namespace kelv::soak
