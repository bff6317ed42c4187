// LayoutApplier over a few plain widgets and keys made for the case: what each action does
// with the value, the anchor, the settings and hostile values.
#include <gtest/gtest.h>
#include <QWidget>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window_layout.h"

namespace kelv::app::test {
namespace {

using A = res::LayoutAction;
using K = res::LayoutKind;
using S = res::LayoutSetting;

// "pic" 40 x 10, "cap" and "box" beside it; anything else is not there.
class Applier : public ::testing::Test {
  protected:
    // Every child starts at (5, 6) and 20 x 20. pic is then resized to 40 x 10 in place, so a case
    // can tell an anchor's width from its height.
    Applier() {
        for (const char* name : {"pic", "cap", "box"}) {
            auto* w = new QWidget(&root);
            w->setObjectName(name);
            w->setGeometry(5, 6, 20, 20);
        }
        Widget("pic")->resize(40, 10);
    }
    // findChild gives nullptr for a name with no child, which is how "gone" reaches the applier.
    QWidget* Widget(const QString& name) { return root.findChild<QWidget*>(name); }

    // Applies `number` as `key` with the given targets.
    void Apply(K kind, std::string_view name, std::vector<res::LayoutTarget> targets, int number,
               std::string_view point = {}, S kept = S::None) {
        // The targets and the key live on the heap for the fixture's lifetime. The key is built
        // over *targets_.back() and the value points at the key, and unique_ptr keeps those
        // addresses fixed as the vectors grow.
        targets_.push_back(std::make_unique<std::vector<res::LayoutTarget>>(std::move(targets)));
        keys_.push_back(std::make_unique<res::LayoutKey>(
            res::LayoutKey{res::LayoutSection::A, name, kind, *targets_.back(), {}, point, kept}));
        res::LayoutValue v;
        v.key = keys_.back().get();
        v.number = number;
        applier.Apply(v);
    }
    void Place(std::vector<res::LayoutTarget> targets, int x, int y) {
        Apply(K::X, "P_X", targets, x, "P");
        Apply(K::Y, "P_Y", targets, y, "P");
    }

    QWidget root;
    LayoutApplier applier{[this](const QString& name) { return Widget(name); }};
    std::vector<std::unique_ptr<std::vector<res::LayoutTarget>>> targets_;
    std::vector<std::unique_ptr<res::LayoutKey>> keys_;
};

TEST_F(Applier, PositionsFollowTheirOffsetsAnchorsAndSettings) {
    struct Case {
        const char* what;
        std::vector<std::pair<S, int>> settings;
        res::LayoutTarget target;
        QRect expected;
    };
    // Places are counted from the value (100, 50). Offsets add to it: 100 - 74 = 26. CoverInset
    // takes both insets off the width, 40 - 12 - 3 = 25, but never below 0. RowStep adds index
    // times the anchor's width: 100 + 3 x 40 - 4 = 216. DpiStep goes across in orientation 1, goes
    // up by heights in 0 (50 - 2 x 10 = 30) and moves nothing in 2.
    const Case cases[] = {
        {"offsets", {}, {A::Move, "cap", -74, 2}, QRect(26, 52, 20, 20)},
        {"cover", {}, {A::Cover, "cap", 0, 0, 0, "pic"}, QRect(100, 50, 40, 10)},
        {"cover inset",
         {{S::FrontInset, 12}, {S::BackInset, 3}},
         {A::CoverInset, "cap", 0, 0, 0, "pic"},
         QRect(112, 50, 25, 10)},
        {"insets wider than the picture",
         {{S::FrontInset, 30}, {S::BackInset, 30}},
         {A::CoverInset, "cap", 0, 0, 0, "pic"},
         QRect(130, 50, 0, 10)},
        {"size of the anchor", {}, {A::SizeOf, "cap", 0, 0, 0, "pic"}, QRect(100, 50, 40, 10)},
        {"row step", {}, {A::RowStep, "cap", -4, 8, 3, "pic"}, QRect(216, 58, 20, 20)},
        {"DPI row",
         {{S::DpiOrientation, 1}},
         {A::DpiStep, "cap", 0, 0, 2, "pic"},
         QRect(180, 50, 20, 20)},
        {"DPI column upward",
         {{S::DpiOrientation, 0}},
         {A::DpiStep, "cap", 0, 0, 2, "pic"},
         QRect(100, 30, 20, 20)},
        {"DPI other orientation",
         {{S::DpiOrientation, 2}},
         {A::DpiStep, "cap", 0, 0, 2, "pic"},
         QRect(5, 6, 20, 20)},
        {"missing anchor", {}, {A::Cover, "cap", 0, 0, 0, "gone"}, QRect(5, 6, 20, 20)},
    };
    for (const Case& c : cases) {
        // The fixture lasts the whole table, so cap is put back before each row. Settings go in
        // first, as Int keys with no targets.
        Widget("cap")->setGeometry(5, 6, 20, 20);
        for (const auto& [setting, value] : c.settings)
            Apply(K::Int, "setting", {}, value, {}, setting);
        Place({{A::Move, "pic"}, c.target}, 100, 50);  // the anchor first, as the table does
        EXPECT_EQ(Widget("cap")->geometry(), c.expected) << c.what;
    }
}

TEST_F(Applier, ALeftAloneKeepsTheTop) {
    // Only X is applied, so cap takes 70 + 3 and keeps its top of 6. box steps one width of the
    // unmoved pic: 70 + 40 = 110.
    Apply(K::X, "P_X", {{A::Move, "cap", 3, 9}, {A::RowStep, "box", 0, 0, 1, "pic"}}, 70, "P");
    EXPECT_EQ(Widget("cap")->pos(), QPoint(73, 6));
    EXPECT_EQ(Widget("box")->pos(), QPoint(110, 6));
}

TEST_F(Applier, OptionRowsWaitForTheirPosition) {
    const std::vector<res::LayoutTarget> rows = {{A::OptionRow, "cap", -2, 0, 0, {}, "P"},
                                                 {A::OptionRow, "box", 0, 0, 2, {}, "P"}};
    Apply(K::Int, "P_H", rows, 23);
    EXPECT_EQ(Widget("box")->pos(), QPoint(5, 6));  // no position yet
    // Placing with no targets only records P at (12, 40).
    Place({}, 12, 40);
    // Each row goes to P's left plus its offset, and down by index times 23: box lands at 40 + 2 x
    // 23 = 86.
    Apply(K::Int, "P_H", rows, 23);
    EXPECT_EQ(Widget("cap")->pos(), QPoint(10, 40));
    EXPECT_EQ(Widget("box")->pos(), QPoint(12, 86));
}

TEST_F(Applier, FontsSizesColoursAndVisibility) {
    // The target's offset adds to the size, so box gets 1 - 1 = 0 and keeps its font.
    Apply(K::Int, "Size", {{A::Font, "cap"}, {A::Font, "box", -1}}, 1);
    EXPECT_EQ(Widget("cap")->font().pointSize(), 1);
    EXPECT_NE(Widget("box")->font().pointSize(), 0);  // a size below 1 leaves the font

    Apply(K::Int, "Disable_W", {{A::Width, "cap"}}, 33);
    Apply(K::Int, "Disable_H", {{A::Height, "cap"}}, 44);
    EXPECT_EQ(Widget("cap")->size(), QSize(33, 44));

    // Red is read from the low byte.
    Apply(K::Colour, "Text", {{A::TextColour, "cap"}}, 0x0080FF);
    EXPECT_EQ(Widget("cap")->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0));
    // The Text key named here supplies the sheet's text colour, while this value fills the border
    // and the background.
    Apply(K::Colour, "Back", {{A::BoxColours, "box", 0, 0, 0, {}, "Text"}}, 0x000001);
    EXPECT_EQ(Widget("box")->styleSheet(),
              "QLineEdit{border:1px solid #010000;background:#010000;color:#ff8000}");
    EXPECT_EQ(Widget("box")->palette().color(QPalette::Base), QColor(1, 0, 0));

    Apply(K::Bool, "Shown", {{A::Show, "cap"}, {A::Show, "gone"}}, 2);
    EXPECT_TRUE(Widget("cap")->isHidden());  // only 1 shows
    Apply(K::Bool, "Shown", {{A::Show, "cap"}}, 1);
    EXPECT_FALSE(Widget("cap")->isHidden());
}

// Any 32-bit value is a valid layout integer: nothing overflows, places and fonts stay bounded.
TEST_F(Applier, ExtremeValuesStayWithinReach) {
    // Positions are clamped to plus or minus 1 << 20, even after offsets and DPI steps.
    Place({{A::Move, "cap", 44, 2}, {A::DpiStep, "box", 0, 0, 11, "pic"}}, INT_MAX, INT_MIN);
    EXPECT_EQ(Widget("cap")->pos(), QPoint(1 << 20, -(1 << 20)));
    EXPECT_EQ(Widget("box")->pos(), QPoint(1 << 20, -(1 << 20)));
    Apply(K::Int, "P_H", {{A::OptionRow, "box", 0, 0, 2, {}, "P"}}, INT_MAX);
    EXPECT_EQ(Widget("box")->pos(), QPoint(1 << 20, 1 << 20));
    // Font sizes stop at 100 and widths at 0.
    Apply(K::Int, "Size", {{A::Font, "cap", 1}}, INT_MAX);
    EXPECT_EQ(Widget("cap")->font().pointSize(), 100);
    Apply(K::Int, "Disable_W", {{A::Width, "cap"}}, INT_MIN);
    EXPECT_EQ(Widget("cap")->width(), 0);
}

}  // namespace
}  // namespace kelv::app::test
