// The Advanced and Breathing Light pages in the window, clicked and typed into on the virtual
// mouse, with what reached it read from its report log; and the mouse leaving in the middle.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <tuple>

#include "window_fixture.h"

namespace kelv::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

class SettingsPagesTest : public test::WindowTest {
  protected:
    SettingsPagesTest() { services.language = 3; }

    QWidget* W(const QString& name) { return Window().Control(name); }
    void Click(const QString& name) { Window().LabelClick(W(name)); }
    // Piece writes as the mouse received them: section, offset, then the four bytes.
    std::vector<Bytes> Pieces() {
        std::vector<Bytes> pieces;
        for (const auto& e : mouse.Log()) {
            const auto& r = e.request;
            if (!e.get && r[0] == 0x40 && r[1] == 0x05)
                pieces.push_back({r[2], r[3], r[4], r[5], r[6], r[7]});
        }
        return pieces;
    }
    // Typing into a box: characters, or Qt::Key_Backspace for 0.
    void Type(const QString& box, const QString& keys) {
        for (const QChar c : keys) {
            const bool back = c == QChar(0);
            QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backspace : Qt::Key_unknown,
                            Qt::NoModifier, back ? QString("\b") : QString(c));
            QCoreApplication::sendEvent(W(box), &press);
        }
    }
    void Leave(const QString& box) {
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(W(box), &out);
    }
    QString Text(const QString& box) { return qobject_cast<QLineEdit*>(W(box))->text(); }
    void SetSlot(int p, int k, Bytes code) {
        for (std::size_t i = 0; i < 4; ++i)
            mouse.Profile()[static_cast<std::size_t>(48 * (p - 1) + 4 * (k - 1)) + i] = code[i];
    }
};

TEST_F(SettingsPagesTest, AdvancedPageClicksAndTypingReachTheMouse) {
    mouse.Parameter()[37] = 0x03;             // RGB lighting: the DPI colours are shown
    SetSlot(1, 4, {0x06, 0x11, 0x00, 0x10});  // Fire Key1, repeat 2, delay 16
    SetSlot(1, 5, {0x05, 0x02, 0x00, 0x00});  // AIM Key at level 3
    Connect();
    Window().PageSwitch(Page::Advanced);
    ASSERT_EQ(VisibleGroup(), 2);
    EXPECT_EQ(Caption("lbl_AIMDPIValue"), "600");
    EXPECT_EQ(Text("Edt_Repeat1"), "2");
    EXPECT_EQ(Text("Edt_DelayTime1"), "16");
    // No code carries fire key 3: its boxes show where the page starts.
    EXPECT_EQ(Text("Edt_Repeat3"), "2");
    EXPECT_EQ(Text("Edt_DelayTime3"), "16");
    mouse.ClearLog();

    // Level 2 from 1200 to 1600 DPI, with its pair byte and the current level moved away and back.
    Click("Img_DPI2_7");
    EXPECT_EQ(Pieces(),
              (std::vector<Bytes>{
                  {0, 39, 0x63, 0, 0, 1}, {0, 38, 0x30, 0, 0, 1}, {0, 38, 0x31, 0, 0, 1}}));
    EXPECT_EQ(Picture("Img_DPI2_7"), "Bar2_E");
    EXPECT_EQ(Picture("Img_DPI2_8"), "Bar2_D");
    EXPECT_EQ(Caption("lbl_DPI2Value"), "1600");
    EXPECT_EQ(mouse.Parameter()[39], 0x63);

    // A fifth level goes on and becomes current; its colour is picked.
    mouse.ClearLog();
    EXPECT_FALSE(W("Img_DPI5_1")->isEnabled());
    Click("lbl_DPI5");
    EXPECT_TRUE(W("Img_DPI5_1")->isEnabled());
    Click("Img_DPI5");
    EXPECT_EQ(Picture("Img_DPI5"), "CbS_E");
    EXPECT_EQ(Picture("Img_DPI2"), "CbS_D");
    colours.answers = {config::Rgb{255, 0, 0}};
    Click("lbl_DPI5Col");
    EXPECT_EQ(Window().AdvancedPage().Page().Level(5).colour, (config::Rgb{15, 0, 0}));
    EXPECT_EQ(Pieces(),
              (std::vector<Bytes>{
                  {0, 38, 0x41, 0, 0, 1}, {0, 38, 0x44, 0, 0, 1}, {0, 81, 0xAF, 0xA0, 0xA0, 3}}));

    // Down to 125 Hz and back: byte 6 only, the rate of the read still being 1000 Hz.
    mouse.ClearLog();
    Click("lbl_Rep1");
    EXPECT_EQ(Picture("Img_Rep1"), "RdS_E");
    Click("lbl_Rep4");
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{{0, 6, 0x8F, 0, 0, 1}, {0, 6, 0xBF, 0, 0, 1}}));
    EXPECT_EQ(Commands(0x0E), 0);

    // Fire key 1's delay typed: only digits, the carrier rewritten on each change; leaving an
    // emptied box puts 0 back.
    mouse.ClearLog();
    Type("Edt_DelayTime1", "x0");
    EXPECT_EQ(Text("Edt_DelayTime1"), "160");
    Type("Edt_DelayTime1", QString(3, QChar(0)));
    EXPECT_EQ(Text("Edt_DelayTime1"), "");
    Leave("Edt_DelayTime1");
    EXPECT_EQ(Text("Edt_DelayTime1"), "0");
    Click("lbl_Fire1Continue");
    EXPECT_EQ(Picture("Img_Fire1Continue"), "CbS_E");
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{{1, 12, 0x06, 0x11, 0x00, 0xA0},
                                            {1, 12, 0x06, 0x11, 0x00, 0x10},
                                            {1, 12, 0x06, 0x11, 0x00, 0x01},
                                            {1, 12, 0x06, 0x11, 0x00, 0x00},
                                            {1, 12, 0x06, 0x91, 0x00, 0x00}}));

    // The AIM level goes into the AIM button of the profile last shown.
    mouse.ClearLog();
    Click("Img_AIMDPI_7");
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{{1, 16, 0x05, 0x06, 0x00, 0x00}}));
    EXPECT_EQ(Caption("lbl_AIMDPIValue"), "1600");
    EXPECT_EQ(Picture("Img_AIMDPI_7"), "Bar2_E");
    EXPECT_EQ(Picture("Img_AIMDPI_8"), "Bar2_D");
    EXPECT_TRUE(prompt.messages.empty());

    // What the page shows goes back into the page copy when the pages are written back.
    Window().UIToDataBuf();
    const config::ParameterSection& page = Window().Image().PageParameter();
    EXPECT_EQ(page[38], 0x44);
    EXPECT_EQ(page[39], 0x63);
    EXPECT_EQ(config::DpiColour(page, 5), (config::Rgb{15, 0, 0}));
}

// Fire Key2 edited again and again on the Advanced page after Main and after Switch: every
// write goes to the button captioned "Fire Key2", also once its repeat count makes the code read
// as another fire key (7 as Fire Key3, 2 as Fire Key1), and holds what the page shows.
TEST_F(SettingsPagesTest, AFireKeyEditedInARowStaysOnItsButton) {
    SetSlot(1, 6, {0x07, 0x00, 0x00, 0x00});  // the keyboard-mode switch key opens Switch
    SetSlot(1, 4, {0x06, 0x13, 0x00, 0x14});  // Fire Key2, repeat 4, delay 20, as profile 2's 7
    Connect();
    const QString back(QChar(0));
    struct Step {
        const char* what;
        std::function<void()> edit;
        Bytes code;
    };
    const Step steps[] = {
        {"repeat 7", [&] { Type("Edt_Repeat2", back + "7"); }, {0x06, 0x16, 0x00, 0x14}},
        {"continue on", [&] { Click("lbl_Fire2Continue"); }, {0x06, 0x96, 0x00, 0x14}},
        {"delay 30", [&] { Type("Edt_DelayTime2", back + back + "30"); }, {0x06, 0x96, 0x00, 0x1E}},
        {"repeat 2", [&] { Type("Edt_Repeat2", back + "2"); }, {0x06, 0x91, 0x00, 0x1E}},
        {"continue off", [&] { Click("lbl_Fire2Continue"); }, {0x06, 0x11, 0x00, 0x1E}},
    };
    for (const auto& [page, p, k] :
         {std::tuple{Page::Main, 1, 4}, std::tuple{Page::Switch, 2, 7}}) {
        Window().PageSwitch(page);
        ASSERT_EQ(Window().State().currentPage, page);
        ASSERT_EQ(Caption("Key" + QString::number(k)), "Fire Key2");
        Window().PageSwitch(Page::Advanced);
        const auto slot = static_cast<std::uint8_t>(48 * (p - 1) + 4 * (k - 1));
        for (const Step& step : steps) {
            mouse.ClearLog();
            step.edit();
            const std::string what = std::to_string(p) + ": " + step.what;
            const std::vector<Bytes> pieces = Pieces();
            ASSERT_FALSE(pieces.empty()) << what;
            for (const Bytes& piece : pieces)
                EXPECT_EQ(Bytes(piece.begin(), piece.begin() + 2), (Bytes{1, slot})) << what;
            EXPECT_EQ(Bytes(pieces.back().begin() + 2, pieces.back().end()), step.code) << what;
            const std::size_t at =
                48 * static_cast<std::size_t>(p - 1) + 4 * static_cast<std::size_t>(k - 1);
            const Bytes held(mouse.Profile().begin() + static_cast<std::ptrdiff_t>(at),
                             mouse.Profile().begin() + static_cast<std::ptrdiff_t>(at + 4));
            EXPECT_EQ(held, step.code) << what;
            // The page shows what the mouse holds.
            EXPECT_EQ(Text("Edt_Repeat2").toInt(), (held[1] & 0x0F) + 1) << what;
            EXPECT_EQ(Text("Edt_DelayTime2").toInt(), held[2] * 256 + held[3]) << what;
            EXPECT_EQ(Picture("Img_Fire2Continue"), held[1] & 0x80 ? "CbS_E" : "CbS_D") << what;
        }
    }
}

TEST_F(SettingsPagesTest, BreathingPageClicksReachTheMouse) {
    Connect();  // the default image: Sync, mode 2, fall-time step 3
    Window().PageSwitch(Page::Breathing);
    ASSERT_EQ(VisibleGroup(), 3);
    EXPECT_FALSE(Shown("lbl_LED3"));
    EXPECT_FALSE(Shown("lbl_Col1"));
    EXPECT_EQ(Picture("Img_LED2"), "RdS_E");
    Click("lbl_LED1");
    EXPECT_EQ(Picture("Img_LED1"), "RdS_E");
    EXPECT_EQ(Picture("Img_LED2"), "RdS_D");
    Click("Img_Fall6");
    EXPECT_EQ(Picture("Img_Fall6"), "Bar1_E");
    EXPECT_EQ(Picture("Img_Fall7"), "Bar1_D");
    Click("lbl_Off");
    EXPECT_FALSE(W("Img_Fall2")->isEnabled());
    Click("Img_Fall2");  // off: the steps do not answer
    EXPECT_EQ(Pieces(),
              (std::vector<Bytes>{
                  {0, 37, 0x41, 0, 0, 1}, {0, 52, 30, 30, 0, 2}, {0, 37, 0x40, 0, 0, 1}}));
    Window().UIToDataBuf();
    EXPECT_EQ(Window().Image().PageParameter()[37], 0x40);
    EXPECT_EQ(Window().Image().PageParameter()[52], 30);

    // NT keeps its high nibble; its colours are shown and picked.
    mouse.ClearLog();
    Window().Image().ParameterBuffer()[37] = 0x83;
    Window().DataBufToUI();
    Window().PageSwitch(Page::Breathing);
    EXPECT_TRUE(Shown("lbl_Col3"));
    EXPECT_FALSE(Shown("lbl_LED4"));
    Click("lbl_LED1");
    colours.answers = {config::Rgb{0, 128, 255}};
    Click("lbl_Col3");
    EXPECT_EQ(Text("Edt_Col3B"), "15");
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{{0, 37, 0x81, 0, 0, 1}, {0, 60, 0, 7, 15, 3}}));
}

TEST_F(SettingsPagesTest, AFasterRateRestartsTheMouseAndReadsItAgain) {
    mouse.Parameter()[6] = 0x8F;  // 125 Hz
    Connect();
    Window().PageSwitch(Page::Advanced);
    mouse.ClearLog();
    bool lostViewShown = false;
    clock.onSleep = [&] { lostViewShown |= Window().State().deviceLostView; };
    Click("lbl_Rep3");
    clock.onSleep = nullptr;
    EXPECT_TRUE(lostViewShown);
    ASSERT_GE(Pieces().size(), 1u);
    EXPECT_EQ(Pieces()[0], (Bytes{0, 6, 0xAF, 0, 0, 1}));
    EXPECT_EQ(Commands(0x0E), 1);
    EXPECT_GE(Commands(0x06), 2) << "both sections read again";
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_TRUE(prompt.messages[0].startsWith(test::T(3, "Str100")));
    EXPECT_TRUE(Window().Link().Connected());
    EXPECT_TRUE(Window().Link().DevTimerRunning());
    EXPECT_FALSE(Window().State().deviceLostView);
    EXPECT_EQ(Window().AdvancedPage().Page().EnumeratedRate(), 500);
    EXPECT_EQ(Picture("Img_Rep3"), "RdS_E");

    // Read at 500 Hz now: down and back up again needs no restart.
    Window().PageSwitch(Page::Advanced);
    Click("lbl_Rep1");
    Click("lbl_Rep3");
    EXPECT_EQ(Commands(0x0E), 1);
}

TEST_F(SettingsPagesTest, TheMouseLeavingMidwayLeavesTheNoDeviceViewUntilItIsBack) {
    struct Case {
        const char* what;
        std::uint64_t restartMicros;
        const char* click;
    };
    const Case cases[] = {
        {"during the three writes of a DPI value", device::kDefaultRestartMicros, "Img_DPI2_7"},
        {"during the restart after a faster rate", 10'000'000, "lbl_Rep3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        mouse.Plug();
        mouse.Options().restartMicros = c.restartMicros;
        mouse.Parameter()[6] = 0x8F;
        Connect();
        Window().PageSwitch(Page::Advanced);
        // The first write reaches the mouse; it is gone before the next.
        clock.onSleep = [&] { mouse.Unplug(); };
        if (c.restartMicros == device::kDefaultRestartMicros) {
            Click(c.click);
            clock.onSleep = nullptr;
            Tick();
        } else {
            clock.onSleep = nullptr;
            Click(c.click);  // the mouse restarts and stays away past the search
        }
        EXPECT_FALSE(Window().Link().Connected());
        EXPECT_TRUE(Window().State().deviceLostView);
        EXPECT_EQ(VisibleGroup(), 1);
        EXPECT_FALSE(prompt.messages.empty());
        EXPECT_TRUE(Window().Link().DevTimerRunning());
        // The presence timer finds the mouse again once it is back.
        mouse.Plug();
        clock.now += 10'000'000;
        for (int tick = 0; tick < 2 && !Window().Link().Connected(); ++tick) Tick();
        EXPECT_TRUE(Window().Link().Connected());
        EXPECT_FALSE(Window().State().deviceLostView);
    }
}

}  // namespace
}  // namespace kelv::app
