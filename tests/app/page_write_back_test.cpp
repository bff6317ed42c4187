// What a profile save writes into the page copy of the parameter section, on seeded random runs
// of the window: loads, clicks on the Advanced and Breathing pages, page and language switches,
// the mouse leaving and coming back. The bytes of every save are checked against
// golden/page_write_back.txt, recorded from the window as it was when the pages were still read
// back from their widgets; KELV_WRITE_GOLDEN=1 records the file again instead of checking it.
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "window_fixture.h"

namespace kelv::app {
namespace {

constexpr const char* kGolden = KELV_APP_GOLDEN_DIR "/page_write_back.txt";

// Draws that every standard library gives alike (the distributions are not specified exactly).
class Draw {
  public:
    explicit Draw(std::uint32_t seed) : rng_(seed) {}
    int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(rng_() & 0xFF); }

  private:
    std::mt19937 rng_;
};

class PageWriteBackTest : public test::WindowTest {
  protected:
    void Click(const QString& name) { Window().LabelClick(Window().Control(name)); }

    void AnswerColour(Draw& d) {
        if (d.Below(4) == 0) {
            colours.answers = {std::optional<config::Rgb>()};
        } else {
            colours.answers = {config::Rgb{d.Byte(), d.Byte(), d.Byte()}};
        }
    }

    // One random step; a save appends the page copy's bytes to `saves`.
    void Step(Draw& d, std::vector<std::string>& saves) {
        TForm1& w = Window();
        const QString n = QString::number(d.Between(1, 8));
        switch (d.Below(20)) {
            case 0:
            case 1: {
                // A read or a load: any bytes at all, as a hostile file may hold.
                config::ParameterSection& read = w.Image().ParameterBuffer();
                for (std::uint8_t& b : read) b = d.Byte();
                w.DataBufToUI();
                break;
            }
            case 2:
            case 3:
                Click("lbl_DPI" + n);
                break;
            case 4:
                Click("Img_DPI" + n);
                break;
            case 5:
            case 6:
                Click(QString("Img_DPI%1_%2").arg(n).arg(d.Between(1, 12)));
                break;
            case 7:
                AnswerColour(d);
                Click("lbl_DPI" + n + "Col");
                break;
            case 8:
                Click("lbl_Rep" + QString::number(d.Between(1, 4)));
                break;
            case 9: {
                const int mode = d.Between(0, 5);
                Click(mode == 0 ? QString("lbl_Off") : "lbl_LED" + QString::number(mode));
                break;
            }
            case 10:
                Click("Img_Fall" + QString::number(d.Between(1, 10)));
                break;
            case 11:
                AnswerColour(d);
                Click("lbl_Col" + QString::number(d.Between(1, 7)));
                break;
            case 12:
                w.PageSwitch(static_cast<Page>(d.Below(7)));
                break;
            case 13:
                w.LanguageSwitch(d.Between(1, 3));
                break;
            case 14:
                if (w.Link().Connected()) {
                    mouse.Unplug();
                } else {
                    mouse.Plug();
                }
                Tick();
                break;
            default: {
                w.UIToDataBuf();
                std::ostringstream hex;
                for (const std::uint8_t b : w.Image().PageParameter())
                    hex << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 0x0F];
                saves.push_back(hex.str());
                break;
            }
        }
    }
};

TEST_F(PageWriteBackTest, SavesOfRandomPagesGiveTheRecordedBytes) {
    services.language = 3;
    std::vector<std::string> saves;
    // One window per seed, so that each run also starts from pages never shown.
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        window.reset();
        mouse.Plug();
        Draw d(seed);
        Connect();
        for (int step = 0; step < 150; ++step) Step(d, saves);
    }
    ASSERT_GT(saves.size(), 150u);

    if (const char* write = std::getenv("KELV_WRITE_GOLDEN"); write && *write == '1') {
        std::ofstream out(kGolden);
        for (const std::string& s : saves) out << s << "\n";
        ASSERT_TRUE(out.good()) << kGolden;
        GTEST_SKIP() << "recorded " << saves.size() << " saves in " << kGolden;
    }
    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << kGolden;
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);) recorded.push_back(line);
    ASSERT_EQ(recorded.size(), saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i)
        ASSERT_EQ(saves[i], recorded[i]) << "save " << i + 1;
}

}  // namespace
}  // namespace kelv::app
