/*
 * Reads and changes X11 pointer settings through the functions held in io::Xlib. The constructor
 * opens the display, checks for XInput 2 and looks up two atoms without creating them.
 * LibinputDevices lists the slave pointers carrying a float "libinput Accel Speed" property;
 * Support, Read and Apply rely on it. Apply runs inside an ErrorTrap, so asynchronous X errors
 * from its requests are collected after XSync and reported. Core acceleration is mapped between
 * X's fraction and levels 0 to 2.
 */
#include "settings/desktop/x11_pointer.h"

#include <X11/Xatom.h>

#include <cstring>
#include <optional>
#include <string>

#include "io/xlib.h"

namespace kelv::settings {
namespace {

// X reports errors asynchronously through one process-wide handler: catch them around a request
// and its round trip.
int g_errors = 0;
int g_firstError = 0;  // its error code
// Counts every error but keeps only the first one's code; Xlib ignores the return value.
int CountError(Display*, XErrorEvent* error) {
    if (g_errors++ == 0) g_firstError = error->error_code;
    return 0;
}

// Installs CountError for its lifetime and restores the previous handler on destruction. The
// counters are process-wide, so only one trap should be active at a time.
class ErrorTrap {
  public:
    ErrorTrap(const io::Xlib& x, Display* d)
        : x_(x), display_(d), previous_(x.XSetErrorHandler(CountError)) {
        // Reset after installing, so the count starts fresh for this trap.
        g_errors = 0;
    }
    ~ErrorTrap() { x_.XSetErrorHandler(previous_); }
    // Waits for the server's answer to everything sent; failed with the first error's code.
    PointerResult Result() {
        // XSync with False flushes and waits for replies; errors for earlier requests reach
        // CountError before it returns.
        x_.XSync(display_, False);
        if (g_errors == 0) return {};
        return PointerResult::Failed("the X server refused the change (X error " +
                                     std::to_string(g_firstError) + ")");
    }

  private:
    const io::Xlib& x_;
    Display* display_;
    XErrorHandler previous_;
};

// Asks for one 4-byte item of type FLOAT. Any other type, format or count gives nothing, and
// memcpy reinterprets the 32 bits as a float. data is freed on every path.
std::optional<float> SpeedProperty(const io::Xlib& x, Display* d, int device, Atom speed,
                                   Atom floatType) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<float> out;
    if (x.XIGetProperty(d, device, speed, 0, 1, False, floatType, &type, &format, &items, &after,
                        &data) == Success &&
        type == floatType && format == 32 && items == 1 && data) {
        float value = 0;
        std::memcpy(&value, data, sizeof value);
        out = value;
    }
    if (data) x.XFree(data);
    return out;
}

}  // namespace

// 3/2 is above 1 and at most 2, so level 1; 5/2 is level 2; 2/2 is 0. A zero or negative
// denominator also gives 0.
int AccelerationLevel(int numerator, int denominator) {
    if (denominator <= 0 || numerator <= denominator) return 0;
    return numerator <= 2 * denominator ? 1 : 2;
}

// Level 0 gives 1, level 1 gives 2, and anything higher gives 4. With denominator 1,
// AccelerationLevel maps these back: 1/1 to 0, 2/1 to 1, 4/1 to 2.
int AccelerationNumerator(int level) {
    return level <= 0 ? 1 : level == 1 ? 2 : 4;
}

X11PointerSettings::X11PointerSettings(const std::string& display) {
    x_ = io::LoadXlib(problem_);
    if (!x_) return;
    // A null name makes Xlib use $DISPLAY.
    display_ = x_->XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!display_) {
        problem_ = "cannot open the X display " + (display.empty() ? "named by DISPLAY" : display);
        return;
    }
    int opcode = 0;
    int event = 0;
    int error = 0;
    // XIQueryVersion takes the requested 2.0 in and returns the server's version; only success
    // matters here.
    if (x_->XQueryExtension(display_, "XInputExtension", &opcode, &event, &error)) {
        int major = 2;
        int minor = 0;
        hasXInput2_ = x_->XIQueryVersion(display_, &major, &minor) == Success;
    }
    // With only_if_exists True, None comes back when no client ever interned the name, and
    // LibinputDevices then reports no device.
    speedAtom_ = x_->XInternAtom(display_, "libinput Accel Speed", True);
    floatAtom_ = x_->XInternAtom(display_, "FLOAT", True);
}

// x_ is always set when display_ is.
X11PointerSettings::~X11PointerSettings() {
    if (display_) x_->XCloseDisplay(display_);
}

std::vector<int> X11PointerSettings::LibinputDevices() const {
    std::vector<int> ids;
    if (!display_ || !hasXInput2_ || speedAtom_ == None || floatAtom_ == None) return ids;
    int count = 0;
    XIDeviceInfo* info = x_->XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // Only slave pointers, the physical devices, are kept; master devices and keyboards are
        // skipped.
        if (info[i].use != XISlavePointer) continue;
        if (SpeedProperty(*x_, display_, info[i].deviceid, speedAtom_, floatAtom_))
            ids.push_back(info[i].deviceid);
    }
    if (info) x_->XIFreeDeviceInfo(info);
    return ids;
}

std::vector<std::string> X11PointerSettings::PointerDeviceNames() {
    std::vector<std::string> names;
    if (!display_ || !hasXInput2_) return names;
    int count = 0;
    XIDeviceInfo* info = x_->XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // Virtual XTEST pointers are recognised by the substring in their name.
        if (info[i].use == XISlavePointer && info[i].name && !std::strstr(info[i].name, "XTEST"))
            names.emplace_back(info[i].name);
    }
    if (info) x_->XIFreeDeviceInfo(info);
    return names;
}

PointerSupport X11PointerSettings::Support() const {
    PointerSupport s;
    if (!display_) return s;
    // Acceleration and threshold are core pointer controls available on any open display; speed
    // needs a libinput device.
    s.acceleration = s.threshold1 = true;
    s.speed = !LibinputDevices().empty();
    return s;
}

PointerValues X11PointerSettings::Read() {
    PointerValues v;
    if (!display_) return v;
    int num = 0;
    int den = 0;
    int threshold = 0;
    x_->XGetPointerControl(display_, &num, &den, &threshold);
    v.acceleration = AccelerationLevel(num, den);
    v.threshold1 = threshold;
    // When devices differ, the first one whose property reads wins.
    for (int device : LibinputDevices()) {
        if (const auto s = SpeedProperty(*x_, display_, device, speedAtom_, floatAtom_)) {
            v.speed = PointerSpeedFromLibinputSpeed(*s);
            break;
        }
    }
    return v;
}

PointerResult X11PointerSettings::Apply(const PointerValues& values) {
    if (!display_) return PointerResult::Failed(problem_);
    // Rejected before anything is sent to the server.
    if ((values.threshold1 && *values.threshold1 < 0) ||
        (values.acceleration && *values.acceleration < 0))
        return PointerResult::Failed("a negative acceleration or threshold");
    ErrorTrap trap(*x_, display_);
    int num = 0;
    int den = 0;
    int threshold = 0;
    x_->XGetPointerControl(display_, &num, &den, &threshold);
    // Compares levels, not raw fractions: a current 3/2 already counts as level 1, so asking for 1
    // sends nothing.
    const bool accel = values.acceleration && *values.acceleration != AccelerationLevel(num, den);
    const bool thresh = values.threshold1 && *values.threshold1 != threshold;
    // The do_accel and do_threshold flags limit the change; unchanged parts are passed back as
    // read. A new level is sent as its numerator over 1, so level 2 becomes 4/1.
    if (accel || thresh)
        x_->XChangePointerControl(display_, accel, thresh,
                                  accel ? AccelerationNumerator(*values.acceleration) : num,
                                  accel ? 1 : den, thresh ? *values.threshold1 : threshold);
    if (values.speed) {
        const float speed = static_cast<float>(LibinputSpeedFromPointerSpeed(*values.speed));
        for (int device : LibinputDevices()) {
            const auto now = SpeedProperty(*x_, display_, device, speedAtom_, floatAtom_);
            // Compared in pointer-speed units after converting back, so a float stored for the
            // same speed is not rewritten.
            if (now && PointerSpeedFromLibinputSpeed(*now) == *values.speed) continue;
            // XInput 2 sends format-32 data packed, four bytes an item (not as longs).
            float item = speed;
            x_->XIChangeProperty(display_, device, speedAtom_, floatAtom_, 32, XIPropModeReplace,
                                 reinterpret_cast<unsigned char*>(&item), 1);
        }
    }
    // Waits for the server and reports its first error; the trap's destructor then restores the
    // old handler.
    return trap.Result();
}

}  // namespace kelv::settings
