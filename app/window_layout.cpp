// The skin pictures, the layout keys and the texts of a language, applied to the controls.
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>
#include <map>

#include "app/window_layout.h"

#include "app/main_window.h"
#include "app/session.h"
#include "app/window_util.h"
#include "keys/catalogue.h"
#include "resources/bundle.h"

namespace kelv::app {

namespace {

// Captions of the menu categories; the function items take theirs from the key catalogue.
const std::pair<const char*, const char*> kMenuCaptions[] = {
    {"Key_Standard", "Str201"}, {"Key_Special", "Str202"},  {"Key_Media", "Str203"},
    {"Key_WWW", "Str204"},      {"Key_Assembly", "Str205"}, {"Key_Macro", "Str206"},
    {"Key_MyPC", "Str207"},     {"Key_Fire", "Str230"}};

const std::pair<const char*, const char*> kMacroCaptions[] = {
    {"Btn_Start", "Str400"},     {"Btn_NewName", "Str402"},  {"Btn_Clear", "Str403"},
    {"Btn_ExportOne", "Str404"}, {"Btn_Export", "Str405"},   {"Btn_ImportOne", "Str406"},
    {"Btn_Import", "Str407"},    {"Btn_Del", "Str408"},      {"Btn_Insert", "Str409"},
    {"Btn_SaveMacro", "Str431"}, {"Btn_NewMacro", "Str432"}, {"Btn_DelMacro", "Str433"}};

}  // namespace

// ---- pictures and texts --------------------------------------------------------------------

void TForm1::SetPicture(const QString& control, std::string_view resource) {
    const QString name = Q(resource);
    // pictureOf_ holds the resource last recorded for each control, so asking again for the same
    // picture does nothing.
    if (pictureOf_.value(control) == name) return;
    if (auto* label = dynamic_cast<SkinLabel*>(controls_.value(control))) {
        ShowPicture(label, control, resource);
    } else if (lazySkin_.contains(control)) {
        // Put in when its page is built; a picture that is missing is reported now, as for a
        // control that is built.
        res::LoadPictureSize(resource);
    } else {
        // Nothing is recorded for a control that is neither built nor waiting for its page, so a
        // later call for it is not cut short by the check above.
        return;
    }
    // Recorded only once the picture has been shown or its page has been told of it.
    pictureOf_.insert(control, name);
}

void TForm1::ShowPicture(SkinLabel* label, const QString& control, std::string_view resource) {
    // On Wayland a mask does not shape what is drawn: the key colour itself must be clear.
    const bool keyed = wayland_ && control.startsWith(QLatin1String("Img_Base_"));
    if (keyed) {
        // The keyed picture is handed over at once. Otherwise the label gets its size now and a
        // function that fetches it from pictures_. That function holds its own std::string copy,
        // since the view passed in is only known to last for this call.
        label->SetPicture(pictures_.Keyed(resource, kKeyColour));
    } else {
        const res::PictureSize size = res::LoadPictureSize(resource);
        label->SetPicture(QSize(size.width, size.height),
                          [this, name = std::string(resource)] { return pictures_.Get(name); });
    }
}

void TForm1::SetPictures(const QString& base, std::string_view resource) {
    // Sets the same resource on each copy of the control, n running from 1 to kPageCopies.
    for (int n = 1; n <= kPageCopies; ++n) SetPicture(base + C(n), resource);
}

void TForm1::SetCaption(const QString& control, const QString& text) {
    // A control that is missing or is not a QLabel is left without a caption.
    if (auto* label = qobject_cast<QLabel*>(Lookup(control))) label->setText(text);
}

QString TForm1::Tr(std::string_view key) const {
    return Q(texts_.Text(key));
}

void TForm1::ApplyBackgrounds() {
    const int lang = state_.currentLanguage;
    // The five base pictures are set before UpdateWindowMask runs. The Update page gets no page
    // background here.
    for (int n = 1; n <= 5; ++n) SetPicture("Img_Base_" + C(n), WindowBackground(lang));
    UpdateWindowMask();
    const Page page = state_.currentPage;
    if (page != Page::Update)
        SetPicture("Img_P" + C(PageGroupOf(page)), PageBackground(page, lang));
}

void TForm1::ApplyLanguageLayout() {
    layoutError_.clear();
    ApplyBackgrounds();
    const res::LayoutRead read = res::ReadLanguageLayout(state_.currentLanguage);
    // A failed read still has its values applied by ApplyLayout before this throw. The text table,
    // captions and update buttons then keep what they had.
    if (!ApplyLayout(read)) throw res::LayoutError(read.error);
    texts_ = res::LoadLanguageTable(state_.currentLanguage);
    link_->SetStringTable(texts_);
    ApplyTexts();
    RefreshUpdateButtons();
}

bool TForm1::ApplyLayout(const res::LayoutRead& read) {
    layoutError_.clear();
    // The read is captured by value, so the function handed to Replayed does not rest on the
    // caller's object.
    Replayed([this, read] { ApplyLayoutValues(read); });
    // Set from the read whether or not Ok() holds.
    layoutError_ = Q(read.error);
    return read.Ok();
}

void TForm1::Move(const QString& control, int x, int y) {
    if (QWidget* w = Lookup(control)) w->move(x, y);
}

void TForm1::SetVisible(const QString& control, bool visible) {
    if (QWidget* w = Lookup(control)) w->setVisible(visible);
}

void TForm1::PlacePair(const QString& img, const QString& btn, int x, int y) {
    QWidget* image = Lookup(img);
    QWidget* label = Lookup(btn);
    if (!image || !label) return;
    Move(img, x, y);
    // The button takes the image's geometry after the move, so it lies exactly over it. If either
    // control is missing, neither is touched.
    label->setGeometry(image->geometry());
}

void TForm1::SetTextColour(const QStringList& controls, QColor colour) {
    for (const QString& name : controls) {
        if (QWidget* w = Lookup(name)) {
            QPalette pal = w->palette();
            // Both roles are set, so labels (WindowText) and editable text (Text) change alike.
            pal.setColor(QPalette::WindowText, colour);
            pal.setColor(QPalette::Text, colour);
            w->setPalette(pal);
        }
    }
}

QColor LayoutColour(int value) {
    // Example: 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

namespace {

// Layout values are any 32-bit integers: places and sizes are worked out wide and kept within
// reach of Qt's geometry, font sizes within what a caption can be fitted from in few steps.
constexpr long long kFarthest = 1 << 20;
constexpr int kLargestPoints = 100;

// Clamps into [low, 1 << 20]. Places use the default low of -(1 << 20); widths and heights pass 0.
int Bounded(long long value, long long low = -kFarthest) {
    return static_cast<int>(std::clamp(value, low, kFarthest));
}

}  // namespace

QWidget* LayoutApplier::Find(std::string_view control) const {
    // An empty name gives nullptr without asking find_, which is how a target with no anchor is
    // told apart.
    return control.empty() ? nullptr : find_(Q(control));
}

void LayoutApplier::Apply(const res::LayoutValue& value) {
    const res::LayoutKey& key = *value.key;
    const int n = value.number;
    // Kept before the kind is looked at, so a setting is recorded whatever its kind. A later value
    // for the same setting replaces it.
    if (key.kept != res::LayoutSetting::None) kept_[static_cast<std::size_t>(key.kept)] = n;
    switch (key.kind) {
        case res::LayoutKind::Text:
            return;
        case res::LayoutKind::X:
            lefts_[key.point] = n;
            // An X value moves only the left edge (keepTop) and waits in lefts_ for the Y of the
            // same point.
            Place(key, n, 0, true);
            return;
        case res::LayoutKind::Y:
            // A Y with no earlier X for its point is dropped. A repeated X replaces the left the
            // next Y pairs with.
            if (auto x = lefts_.find(key.point); x != lefts_.end()) {
                placed_[key.point] = QPoint(x->second, n);
                Place(key, x->second, n, false);
            }
            return;
        case res::LayoutKind::Colour:
            // Kept so that a later BoxColours target can use it as its text colour. Only colours
            // applied before that target are seen.
            colours_[key.key] = n;
            break;
        case res::LayoutKind::Int:
        case res::LayoutKind::Bool:
            break;
    }
    // Colour, Int and Bool values reach every target of the key here.
    for (const res::LayoutTarget& t : key.targets) SetNumber(t, n);
}

void LayoutApplier::Place(const res::LayoutKey& key, int x, int y, bool keepTop) {
    for (const res::LayoutTarget& t : key.targets) PlaceOne(t, x, y, keepTop);
}

void LayoutApplier::PlaceOne(const res::LayoutTarget& t, int x, int y, bool keepTop) {
    using A = res::LayoutAction;
    QWidget* w = Find(t.control);
    const QWidget* anchor = Find(t.anchor);
    // Skips the target when its control is missing, or when an anchor is named but not found.
    if (!w || (!t.anchor.empty() && !anchor)) return;
    // Worked in long long: x = 2147483647 with dx = 10 gives 2147483657, which Bounded then clamps
    // to 1048576.
    long long left = static_cast<long long>(x) + t.dx;
    long long top = static_cast<long long>(y) + t.dy;
    switch (t.action) {
        case A::Cover:
        case A::CoverInset: {
            const QRect r = anchor->geometry();
            const int front =
                t.action == A::CoverInset ? Setting(res::LayoutSetting::FrontInset, 0) : 0;
            const int back =
                t.action == A::CoverInset ? Setting(res::LayoutSetting::BackInset, 0) : 0;
            // Example: an anchor 100 wide with insets 8 and 6 gives x + 8 and width 86. The width
            // never drops below 0.
            w->setGeometry(r.x() + front, r.y(), std::max(0, r.width() - front - back), r.height());
            return;
        }
        case A::SizeOf:
            w->move(Bounded(left), keepTop ? w->y() : Bounded(top));
            w->resize(anchor->size());
            return;
        case A::RowStep:
            // Example: step 2 with an anchor 40 wide moves the control 80 to the right.
            left += static_cast<long long>(t.step) * anchor->width();
            break;
        case A::DpiStep: {
            const int orientation = Setting(res::LayoutSetting::DpiOrientation, 1);
            // Orientation 1 steps right by widths and 0 steps up by heights. Any other kept value
            // leaves the control where it is.
            if (orientation == 1) {
                left += static_cast<long long>(t.step) * anchor->width();
            } else if (orientation == 0) {
                top -= static_cast<long long>(t.step) * anchor->height();
            } else {
                return;
            }
            break;
        }
        default:
            break;
    }
    // With keepTop (an X value) the control keeps its current y.
    w->move(Bounded(left), keepTop ? w->y() : Bounded(top));
}

void LayoutApplier::SetNumber(const res::LayoutTarget& t, int n) {
    using A = res::LayoutAction;
    QWidget* w = Find(t.control);
    if (!w) return;
    switch (t.action) {
        case A::Show:
            // Shown only for exactly 1; any other number hides.
            w->setVisible(n == 1);
            break;
        case A::Width:
            w->resize(Bounded(n, 0), w->height());
            break;
        case A::Height:
            w->resize(w->width(), Bounded(n, 0));
            break;
        case A::Font:
            // Qt refuses sizes below 1; the control keeps its font.
            if (const long long points = static_cast<long long>(n) + t.dx; points > 0) {
                QFont f = w->font();
                f.setPointSize(static_cast<int>(std::min<long long>(points, kLargestPoints)));
                w->setFont(f);
            }
            break;
        case A::TextColour: {
            QPalette pal = w->palette();
            pal.setColor(QPalette::WindowText, LayoutColour(n));
            pal.setColor(QPalette::Text, LayoutColour(n));
            w->setPalette(pal);
            break;
        }
        case A::Background:
        case A::BoxColours: {
            const QColor c = LayoutColour(n);
            QPalette pal = w->palette();
            pal.setColor(QPalette::Base, c);
            w->setPalette(pal);
            if (t.action == A::BoxColours) {
                auto text = colours_.find(t.from);
                const QColor textColour =
                    text != colours_.end() ? LayoutColour(text->second) : QColor();
                // The border and background both take the box colour. The text uses the colour key
                // named by t.from if it was applied earlier, else a default QColor.
                w->setStyleSheet(QString("QLineEdit{border:1px solid %1;background:%1;color:%2}")
                                     .arg(c.name(), textColour.name()));
            }
            break;
        }
        case A::OptionRow:
            // Needs the point named by t.from to have been placed whole, with X then Y, earlier in
            // this read. Example: point (20, 100), dy 0, step 18, n = 2 puts the control at y 136.
            if (auto p = placed_.find(t.from); p != placed_.end()) {
                w->move(Bounded(static_cast<long long>(p->second.x()) + t.dx),
                        Bounded(static_cast<long long>(p->second.y()) + t.dy +
                                static_cast<long long>(t.step) * n));
            }
            break;
        default:
            break;
    }
}

void TForm1::ApplyLayoutValues(const res::LayoutRead& read) {
    // A new applier for each read, so its pending X values, placed points and colours start empty.
    LayoutApplier applier([this](const QString& name) { return Lookup(name); });
    for (const res::LayoutValue& v : read.values) applier.Apply(v);
    using S = res::LayoutSetting;
    const std::pair<S, QColor*> colours[] = {{S::DpiSelected, &dpiSelected_},
                                             {S::DpiUnselected, &dpiUnselected_},
                                             {S::MacroText, &macroText_},
                                             {S::MacroListText, &macroListText_}};
    for (const auto& [setting, colour] : colours) {
        // A window colour changes only when the read reached its setting; otherwise the earlier
        // value stays.
        if (auto v = applier.Kept(setting)) *colour = LayoutColour(*v);
    }
    if (auto v = applier.Kept(S::MacroNameHeight)) macroNameHeight_ = *v;
    // Only 1 counts as shown.
    if (auto v = applier.Kept(S::UpdateShown)) updateLaidOut_ = *v == 1;
}

void TForm1::ApplyTexts() {
    ApplyCaptions();
    keyPage_->TranslateCaptions();
    pointerPage_->SetTexts(texts_);
}

void TForm1::ApplyCaptions() {
    // 1: the title is kept for the language switch; 3 and 6: messages are looked up when shown.
    const struct {
        const char* base;
        const char* key;
    } nav[] = {{"Reset", "Str002"},  {"Exit", "Str003"}, {"Main", "Str004"},   {"Switch", "Str005"},
               {"Fixed", "Str006"},  {"Adv", "Str007"},  {"Breath", "Str008"}, {"Macro", "Str014"},
               {"Update", "Str015"}, {"Save", "Str009"}, {"Load", "Str010"},   {"Lang1", "Str011"},
               {"Lang2", "Str012"},  {"Lang3", "Str013"}};
    for (const auto& b : nav) {
        // Example: "Reset" fills Btn_Reset_1 to Btn_Reset_5 with Str002.
        for (int c = 1; c <= 5; ++c) SetCaption(QString("Btn_%1_%2").arg(b.base).arg(c), Tr(b.key));
    }
    // Str200 padded with a space on each side, put in front of every menu and catalogue caption.
    const QString marker = " " + Tr("Str200") + " ";
    for (const auto& [item, key] : kMenuCaptions) SetCaption(item, marker + Tr(key));
    for (const keys::CatalogueEntry& e : keys::Catalogue()) {
        SetCaption(Q(e.item), marker + Tr(e.nameKey));
    }
    for (const auto& [control, key] : kMacroCaptions) SetCaption(control, Tr(key));
    if (auto* combo = qobject_cast<QComboBox*>(Lookup("CB_Insert")))
        for (int i = 0; i < 4; ++i) combo->setItemText(i, Tr("Str41" + std::to_string(i)));
    const QString seven(7, ' ');
    SetCaption("IB_InsertRecDelay", seven + Tr("Str414"));
    SetCaption("IB_InsertDelayTime", seven + Tr("Str415"));
    SetCaption("IB_InsertNoDelay", seven + Tr("Str416"));
    SetCaption("lbl_Delay", Tr("Str417"));
    SetCaption("lbl_s_A", Tr("Str418"));
    SetCaption("Btn_InsertStart", Tr("Str400"));
    SetCaption("Btn_OK", Tr("Str420"));
    SetCaption("Btn_Cancel", Tr("Str422"));
    SetCaption("lbl_BINPath", Tr("Str442"));
    SetCaption("Btn_LoadBIN", Tr("Str440"));
    SetCaption("Btn_Program", Tr("Str441"));
}

void TForm1::LanguageSwitch(int language) {
    for (int l = 1; l <= kLanguageCount; ++l) {
        // The chosen language's buttons get SetS_02 and the others SetS_01.
        SetPictures(QString("Img_Lang%1_").arg(l), l == language ? "SetS_02" : "SetS_01");
    }
    state_.currentLanguage = language;
    if (services_.qtTexts) services_.qtTexts->Use(language);
    qobject_cast<QRadioButton*>(controls_.value("rb_Lang" + C(language)))->setChecked(true);
    auto* combo = qobject_cast<QComboBox*>(Lookup("CB_Insert"));
    // The CB_Insert selection is read before the layout and texts are applied, and set back
    // afterwards.
    const int selected = combo ? combo->currentIndex() : 0;
    SetVisible("Gb_Delay", false);
    try {
        ApplyLanguageLayout();
    } catch (const std::exception& e) {
        // After a failure the language number and pictures are already switched, but the steps
        // below are skipped.
        Fault(e);
        return;
    }
    if (combo) combo->setCurrentIndex(selected);
    // The title changes only when the new table gives a non-empty Title.
    if (!Tr("Title").isEmpty()) appTitle_ = Tr("Title");
    RefreshAPPage();
    macroPage_->ShowTitle();
    const QString caption =
        qobject_cast<QLabel*>(controls_.value(QString("Btn_Lang%1_1").arg(language)))->text();
    marquee_.Start(caption.toStdString());
}

}  // namespace kelv::app
