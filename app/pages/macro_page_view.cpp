/*
 * Shows and drives the macro page. A macros::MacroPage holds the macro library, the selected
 * macro's events and the delay and insert settings; each handler calls it and then redraws from
 * it. A macros::MacroRecording, made on first use over an input source, records events into the
 * page and reports new lines and stops through callbacks. Bind must run once the page's controls
 * exist; before that, ShowNames fills only the key page's LB_Name. The showing_ flag marks list
 * changes made while redrawing, so the row-change signals do not loop back into the page.
 */
#include "app/pages/macro_page_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include "app/recording_input.h"
#include "app/trace.h"
#include "app/window_util.h"
#include "macros/recording_keys.h"

namespace kelv::app {
namespace {

using macros::DelayChoice;

constexpr int kEventRowHeight = 26;  // the 24-pixel icons fit with 2 pixels above
// Left offset of each event's text, past its icon.
constexpr int kEventTextLeft = 45;
// Text colour SetGrey applies to fields and labels that cannot be used.
const QColor kGrey(114, 113, 113);

// Controls the open insert panel and a recording disable until they end.
const char* const kLibraryControls[] = {
    "LB_MacroName", "Btn_NewName",   "Btn_NewMacro", "Btn_DelMacro", "Btn_Clear",  "Btn_ExportOne",
    "Btn_Export",   "Btn_ImportOne", "Btn_Import",   "Btn_Del",      "Btn_Insert", "Btn_SaveMacro"};

// The delay rows, paired by index with kDelayChoices. Control names are built from them, e.g.
// "LED_" + "NoDelay" or "rb_Insert" + "RecDelay".
const char* const kDelayRows[] = {"RecDelay", "DelayTime", "NoDelay"};
constexpr DelayChoice kDelayChoices[] = {DelayChoice::kRecorded, DelayChoice::kFixed,
                                         DelayChoice::kNone};

// Indexed by an event item's icon number, 0 to 2.
const char* const kEventIcons[] = {"Evt_Delay", "Evt_Press", "Evt_Release"};

const char* const kInsertOptionLabels[] = {"IB_InsertRecDelay", "IB_InsertDelayTime",
                                           "IB_InsertNoDelay"};

// The line that says recordings see only this window's input: under the delay group, below the
// hint the page's background carries, across the group's width.
constexpr int kNoteBelowDelayGroup = 236;
// Left inset of the note from the delay group; its width also loses 4 pixels on the right.
constexpr int kNoteInset = 8;
constexpr int kNoteHeight = 34;

// `LB_macroDrawItem`: the event's icon stretched into a square 2 pixels in from the top left,
// the side the row height minus 2, and its text 45 pixels in, at the row's top.
class EventRowDelegate : public QStyledItemDelegate {
  public:
    // Rows are drawn from the page, not from the list's items, which stay empty. The page and the
    // picture cache must outlive the delegate.
    EventRowDelegate(const macros::MacroPage& page, PictureCache& pictures, QObject* parent)
        : QStyledItemDelegate(parent), page_(page), pictures_(pictures) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          selected ? option.palette.highlight() : option.palette.base());
        // The row number is the event's index in the page.
        const macros::EventItem item = page_.Item(static_cast<std::size_t>(index.row()));
        // Icon numbers outside 0..2 draw no icon, so the table is never read out of range.
        if (item.icon >= 0 && item.icon <= 2) {
            // The side is the row height minus 2: a 26-pixel row gives a 24-pixel icon at (left+2,
            // top+2).
            const int side = option.rect.height() - 2;
            painter->drawPixmap(QRect(option.rect.left() + 2, option.rect.top() + 2, side, side),
                                pictures_.Get(kEventIcons[item.icon]));
        }
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(kEventTextLeft, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop, Q(item.text));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kEventRowHeight};
    }

  private:
    const macros::MacroPage& page_;
    PictureCache& pictures_;
};

// Null when the control is not a QListWidget.
QListWidget* List(QWidget* w) {
    return qobject_cast<QListWidget*>(w);
}

// Null when the control is not a QLineEdit.
QLineEdit* Edit(QWidget* w) {
    return qobject_cast<QLineEdit*>(w);
}

// Maps the list's -1, meaning no row, to an empty optional.
std::optional<std::size_t> RowOf(int row) {
    if (row < 0) return std::nullopt;
    return static_cast<std::size_t>(row);
}

}  // namespace

// The page works on assignments_, which is built from the context and the key editor passed in.
MacroPageView::MacroPageView(PageHost& host, config::PageContext& context,
                             keys::ButtonEditor& editor, config::TransferService& transfer)
    : host_(host),
      context_(context),
      transfer_(transfer),
      assignments_(context, editor),
      page_(context, assignments_) {}

// Marks the page's controls as present. Until this runs, ShowNames fills only LB_Name and Reload
// skips the event list.
void MacroPageView::Bind() {
    bound_ = true;
    QListWidget* names = List(C("LB_MacroName"));
    // Only user changes reach the page. showing_ screens out rows set while redrawing, and the -1
    // a clear emits is ignored.
    connect(names, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!showing_ && row >= 0) LB_MacroNameClick(row);
    });
    QListWidget* events = List(C("LB_macro"));
    // The delegate is parented to the list and reads every row from page_.
    events->setItemDelegate(new EventRowDelegate(page_, host_.Pictures(), events));
    events->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(events, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!showing_) page_.SelectItem(RowOf(row));
    });
    // At most five digits; the controller clamps what they make.
    const QRegularExpression digits("[0-9]{0,5}");
    // Empty input is allowed, so a field can be emptied while typing; a sixth digit is refused.
    for (const char* field : {"Edt_Delay", "Edt_InsertDelay"}) {
        QLineEdit* edit = Edit(C(field));
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        const bool insert = QString(field) == "Edt_InsertDelay";
        // textEdited fires only on user edits, so the setText below does not re-enter this
        // handler.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, insert](const QString& text) {
            const std::string& held = insert ? page_.SetInsertDelayField(text.toStdString())
                                             : page_.SetRecordDelayField(text.toStdString());
            // The page returns the value it kept. When that differs from the typed text, e.g.
            // after clamping, the field shows the kept value.
            if (Q(held) != text) edit->setText(Q(held));
        });
    }
    // activated fires only on user choices, so the setCurrentIndex in ShowInsertPanel does not
    // loop back here.
    connect(qobject_cast<QComboBox*>(C("CB_Insert")), &QComboBox::activated, this,
            [this](int index) { CB_InsertChange(index); });
    // The pointer over a record button, for PointerOnRecordButton; the hover pictures stay the
    // window's.
    for (const char* button : {"Btn_Start", "Btn_InsertStart"}) C(button)->installEventFilter(this);
    auto* note = qobject_cast<QLabel*>(C("lbl_RecordNote"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The insert panel's options read from their marks, as the delay group's do; centred, the
    // middle one ran under the delay field beside it.
    for (const char* option : kInsertOptionLabels)
        qobject_cast<QLabel*>(C(option))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // What Reload or Clear left: the lists of the store, or none for a mouse that left.
    if (!cleared_) {
        // Reload may have run before Bind; the lists are filled now from the page unless Clear
        // emptied them.
        ShowNames();
        ShowEvents();
    }
}

MacroPageView::~MacroPageView() = default;

void MacroPageView::Register(ControlRoutes& routes) {
    // Wraps a no-argument action as a click route that ignores the hit.
    const auto click = [](std::function<void()> f) {
        return ClickRoute([f = std::move(f)](const ControlHit&) { f(); });
    };
    routes.Add("Btn_NewName", click([this] { Btn_NewNameClick(); }));
    routes.Add("Btn_NewMacro", click([this] { Btn_NewMacroClick(); }));
    routes.Add("Btn_DelMacro", click([this] { Btn_DelMacroClick(); }));
    routes.Add("Btn_Clear", click([this] { Btn_ClearClick(); }));
    routes.Add("Btn_ExportOne", click([this] { Btn_ExportOneClick(); }));
    routes.Add("Btn_Export", click([this] { Btn_ExportClick(); }));
    routes.Add("Btn_ImportOne", click([this] { Btn_ImportOneClick(); }));
    routes.Add("Btn_Import", click([this] { Btn_ImportClick(); }));
    routes.Add("Btn_Del", click([this] { Btn_DelClick(); }));
    routes.Add("Btn_Insert", click([this] { Btn_InsertClick(); }));
    routes.Add("Btn_Start", click([this] { Btn_StartClick(); }));
    // Its own route, or "Btn_Insert" would take its clicks.
    routes.Add("Btn_InsertStart", click([this] { Btn_InsertStartClick(); }));
    routes.Add("Btn_SaveMacro", click([this] { Btn_SaveMacroClick(); }));
    routes.Add("Btn_OK", click([this] { Btn_OKClick(); }));
    routes.Add("Btn_Cancel", click([this] { Btn_CancelClick(); }));
    // Each delay row gets one route in the record group and one in the insert panel; e.g.
    // IB_NoDelay and IB_InsertNoDelay both pass kNone.
    for (int r = 0; r < 3; ++r) {
        const DelayChoice choice = kDelayChoices[r];
        routes.Add(std::string("IB_") + kDelayRows[r],
                   click([this, choice] { DelayOptionClick(choice); }));
        routes.Add(std::string("IB_Insert") + kDelayRows[r],
                   click([this, choice] { InsertDelayOptionClick(choice); }));
    }
}

// ---- showing ---------------------------------------------------------------------------------

void MacroPageView::Pressed(const QString& image, std::string_view picture) {
    host_.SetPicture(image, picture);
}

// Fills LB_Name always, and LB_MacroName once bound, with the same names in page order. The
// current row is set under showing_, so it does not reach LB_MacroNameClick.
void MacroPageView::ShowNames() {
    showing_ = true;
    QListWidget* names = bound_ ? List(C("LB_MacroName")) : nullptr;
    QListWidget* menu = List(C("LB_Name"));
    if (names) names->clear();
    menu->clear();
    for (const std::string& name : page_.Names()) {
        if (names) names->addItem(Q(name));
        menu->addItem(Q(name));
    }
    // value_or(-1) leaves no row current when the page has no selection.
    if (names) names->setCurrentRow(page_.Selected().value_or(-1));
    showing_ = false;
}

// Rows are only added here, up to the page's item count, and the viewport update repaints them all
// from the page. Unlike ShowEvents, this leaves the script and hex views alone.
void MacroPageView::ShowRecordedLines() {
    showing_ = true;
    QListWidget* events = List(C("LB_macro"));
    // Rows are drawn from the script, so only their number changes.
    while (events->count() < static_cast<int>(page_.ItemCount())) events->addItem(QString());
    const auto item = page_.SelectedItem();
    events->setCurrentRow(item ? static_cast<int>(*item) : -1);
    if (item) events->scrollToItem(events->item(static_cast<int>(*item)));
    events->viewport()->update();
    showing_ = false;
    Trace("macro-shown");
}

// Rebuilds the event list with one empty row per item, then selects and scrolls to the page's
// selected item. It also rewrites the script and hex text views.
void MacroPageView::ShowEvents() {
    showing_ = true;
    QListWidget* events = List(C("LB_macro"));
    events->clear();
    for (std::size_t i = 0; i < page_.ItemCount(); ++i) events->addItem(QString());
    const auto item = page_.SelectedItem();
    events->setCurrentRow(item ? static_cast<int>(*item) : -1);
    if (item) events->scrollToItem(events->item(static_cast<int>(*item)));
    QStringList lines;
    for (const std::string& line : page_.Script().Lines()) lines << Q(line);
    qobject_cast<QPlainTextEdit*>(C("mmo_macro"))->setPlainText(lines.join('\n'));
    qobject_cast<QPlainTextEdit*>(C("mmo_wrscript"))->setPlainText(Q(page_.HexText()));
    showing_ = false;
    Trace("macro-shown");
}

// Grey text over the layout's colours; the layout's own come back when it ends. A layout
// applied meanwhile (a language switch) counts as the normal look.
void MacroPageView::SetGrey(QWidget* w, bool grey) {
    // The sheet applied by greying is remembered in a property. The widget counts as grey only
    // while its sheet still equals that one.
    const QString current = w->styleSheet();
    const bool greyNow = current == w->property("kelvGreySheet").toString() &&
                         w->property("kelvGreySheet").isValid();
    // No change when the widget is already in the wanted state, so repeated calls do not stack
    // rules.
    if (grey == greyNow) return;
    if (grey) {
        // Appends a colour rule for the widget's type to its current sheet, e.g.
        // "QLabel{color:#727171}" after whatever was there.
        const QString sheet =
            current + QString("%1{color:%2}")
                          .arg(qobject_cast<QLineEdit*>(w) ? "QLineEdit" : "QLabel", kGrey.name());
        // The sheet from before greying is kept, so ungreying restores it exactly.
        w->setProperty("kelvNormalSheet", current);
        w->setProperty("kelvGreySheet", sheet);
        w->setStyleSheet(sheet);
    } else {
        w->setStyleSheet(w->property("kelvNormalSheet").toString());
        // Clearing the marker makes the next grey call save the then-current sheet afresh.
        w->setProperty("kelvGreySheet", QVariant());
    }
}

// In both groups, shows the LED of the chosen choice and checks its radio button. The insert LEDs
// and option images show only in key mode.
void MacroPageView::ShowDelayOptions() {
    const macros::DelayGroup& record = page_.RecordDelay();
    const macros::DelayGroup& insert = page_.InsertDelay();
    const bool key = page_.KeyOption();
    const macros::RecordingKind running =
        recording_ ? recording_->Running() : macros::RecordingKind::kNone;
    for (int r = 0; r < 3; ++r) {
        const QString row = kDelayRows[r];
        C("LED_" + row)->setVisible(record.choice == kDelayChoices[r]);
        C("LED_Insert" + row)->setVisible(key && insert.choice == kDelayChoices[r]);
        C("IB_Insert" + row)->setVisible(key);
        if (record.choice == kDelayChoices[r])
            qobject_cast<QRadioButton*>(C("rb_" + row))->setChecked(true);
        if (insert.choice == kDelayChoices[r])
            qobject_cast<QRadioButton*>(C("rb_Insert" + row))->setChecked(true);
    }
    // A running recording greys the field it took its delay from.
    const bool recordEditable = record.FieldEditable() && running != macros::RecordingKind::kMain;
    QLineEdit* delay = Edit(C("Edt_Delay"));
    delay->setText(Q(record.field));
    delay->setReadOnly(!recordEditable);
    SetGrey(delay, !recordEditable);
    // The insert field is typed into for a delay to insert, or as the insert recording's fixed
    // delay; the unit label greys with it.
    const bool inserting = running == macros::RecordingKind::kInsert;
    // Outside key mode, only a running insert recording locks the insert field. In key mode, the
    // insert group's choice must also allow editing.
    const bool insertEditable = (!key || insert.FieldEditable()) && !inserting;
    QLineEdit* insertDelay = Edit(C("Edt_InsertDelay"));
    insertDelay->setText(Q(insert.field));
    insertDelay->setReadOnly(!insertEditable);
    SetGrey(insertDelay, !insertEditable);
    SetGrey(C("lbl_s_A"), !insertEditable);
    // The insert option labels grey only while an insert recording runs.
    for (const char* label : kInsertOptionLabels) SetGrey(C(label), inserting);
}

// Key mode switches the panel picture, hides the delay label, relabels OK and shows the insert
// record button. The combo is set without firing activated.
void MacroPageView::ShowInsertPanel() {
    const bool key = page_.KeyOption();
    host_.SetPicture("Img_InsertBase", key ? "InsertKeyBase" : "InsertDelayBase");
    C("lbl_Delay")->setVisible(!key);
    qobject_cast<QLabel*>(C("Btn_OK"))
        ->setText(Q(context_.Texts().Text(key ? "Str421" : "Str420")));
    for (const char* c : {"Btn_InsertStart", "Img_InsertStart"}) C(c)->setVisible(key);
    qobject_cast<QComboBox*>(C("CB_Insert"))->setCurrentIndex(page_.InsertOption());
}

// The insert panel and the delay group take turns: while one is visible, the other is hidden.
void MacroPageView::ShowPanels() {
    const bool open = page_.InsertPanelOpen();
    C("Gb_Insert")->setVisible(open);
    C("Img_InsertBase")->setVisible(open);
    C("Gb_Delay")->setVisible(!open);
    if (open) ShowInsertPanel();
    ShowRecordNote();
    ShowRecording();
    for (const char* c : {"LB_MacroName", "LB_macro", "Btn_Del", "Btn_SaveMacro", "Btn_Start",
                          "Btn_InsertStart", "lbl_RecordNote"})
        TraceRects(C(c));
}

// Calling Recording() creates the recording object on first use, so enables are always read from a
// live recording.
void MacroPageView::ShowEnabled() {
    const macros::MacroPageEnables e = Recording().Enables();
    for (const char* c : kLibraryControls) C(c)->setEnabled(e.library);
    C("Btn_Start")->setEnabled(e.recordButton);
    C("LB_macro")->setEnabled(e.eventList);
    C("Gb_Delay")->setEnabled(e.delayGroup);
    C("CB_Insert")->setEnabled(e.insertChoices);
    // The cover takes the panel's clicks, all but those of the record button that stops.
    QWidget* cover = C("GB_Dis");
    // Raise order matters: the cover goes up first, then the button's picture and the button
    // itself, which leaves these two on top of it.
    cover->setVisible(!e.insertChoices);
    if (!e.insertChoices) {
        cover->raise();
        C("Img_InsertStart")->raise();
        C("Btn_InsertStart")->raise();
    }
    // OK and Cancel are disabled and greyed together.
    for (const char* c : {"Btn_OK", "Btn_Cancel"}) {
        C(c)->setEnabled(e.insertButtons);
        SetGrey(C(c), !e.insertButtons);
    }
}

void MacroPageView::SetRecordCaption(const QString& button, bool recording) {
    QWidget* label = C(button);
    // A hovered caption scrolls: the hover ends first, so that leaving it later does not bring
    // the old caption back.
    if (button == "Btn_Start" ? onStart_ : onInsertStart_) host_.EndHover(label);
    qobject_cast<QLabel*>(label)->setText(
        Q(context_.Texts().Text(recording ? "Str401" : "Str400")));
}

// Each record button shows the stop caption only for its own kind of recording.
void MacroPageView::ShowRecording() {
    const macros::RecordingKind running = Recording().Running();
    SetRecordCaption("Btn_Start", running == macros::RecordingKind::kMain);
    SetRecordCaption("Btn_InsertStart", running == macros::RecordingKind::kInsert);
    ShowDelayOptions();
    ShowEnabled();
    ShowTitle();
}

void MacroPageView::ShowTitle() {
    // Keys typed anywhere are being recorded: the title, and with it the task bar, says so.
    QWidget* window = host_.MainWindow();
    // The plain title is captured only while no recording title is shown, so the prefix never gets
    // saved into it and never doubles.
    if (!recordingTitle_) plainTitle_ = window->windowTitle();
    recordingTitle_ = Running() != macros::RecordingKind::kNone;
    const QString recording = Q(context_.Texts().Text("Str454"));
    // With an empty Str454 text the plain title stays; with text "Rec" and title "Main" the result
    // is "Rec - Main".
    window->setWindowTitle(recordingTitle_ && !recording.isEmpty() ? recording + " - " + plainTitle_
                                                                   : plainTitle_);
}

void MacroPageView::ShowRecordNote() {
    auto* note = qobject_cast<QLabel*>(C("lbl_RecordNote"));
    Recording();  // the source is chosen
    // The note shows only when the source is not global.
    const bool local = !source_->Global();
    note->setVisible(local);
    if (!local) return;
    note->setText(Q(context_.Texts().Text(RecordingInput::kLocalOnlyNotice)));
    // Why it is so, as the system says it, for whoever asks.
    note->setToolTip(input_ ? Q(input_->LocalReason()) : QString());
    // In the colour of the insert panel's option labels (the layout's colour F), a point
    // smaller than they are, as the insert list is.
    const QWidget* like = C("IB_InsertRecDelay");
    QFont font = like->font();
    // A point size of 1 or less is left as is; pointSize() returns -1 for a font sized in pixels.
    if (font.pointSize() > 1) font.setPointSize(font.pointSize() - 1);
    note->setFont(font);
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, like->palette().color(QPalette::WindowText));
    note->setPalette(pal);
    // Placed from the delay group's geometry. For example, a group at (10,20) and 300 wide gives
    // the note at (18,256), 288 wide and 34 high.
    const QRect group = C("Gb_Delay")->geometry();
    note->setGeometry(group.x() + kNoteInset, group.y() + kNoteBelowDelayGroup,
                      group.width() - kNoteInset - 4, kNoteHeight);
}

// A running recording is aborted before the store reloads, and the recording controls are redrawn
// afterwards. The event list is redrawn only once bound, and cleared_ is reset so Bind fills the
// lists.
void MacroPageView::Reload() {
    const bool aborted = recording_ && recording_->Running() != macros::RecordingKind::kNone;
    if (aborted) recording_->Abort();
    page_.Reload();
    cleared_ = false;
    ShowNames();
    if (bound_) ShowEvents();
    if (aborted) ShowRecording();
}

// Aborts and reloads like Reload, but leaves the lists empty; cleared_ makes a later Bind keep
// them empty.
void MacroPageView::Clear() {
    const bool aborted = recording_ && recording_->Running() != macros::RecordingKind::kNone;
    if (aborted) recording_->Abort();
    page_.Reload();
    cleared_ = true;
    showing_ = true;
    List(C("LB_Name"))->clear();
    if (bound_)
        for (const char* list : {"LB_MacroName", "LB_macro"}) List(C(list))->clear();
    showing_ = false;
    if (aborted) ShowRecording();
}

// Only read or write failures show a message; every other kind passes silently.
void MacroPageView::ShowFileResult(const macros::FileResult& result) {
    using Kind = macros::FileResult::Kind;
    if (result.kind == Kind::kReadFailed || result.kind == Kind::kWriteFailed)
        host_.ShowMessage(result.error);
}

// ---- handlers --------------------------------------------------------------------------------

void MacroPageView::LB_MacroNameClick(int row) {
    // A refused selection leaves the display as it was.
    if (!page_.SelectMacro(row)) return;
    ShowEvents();
    ShowDelayOptions();
}

void MacroPageView::DelayOptionClick(DelayChoice choice) {
    page_.ChooseRecordDelay(choice);
    ShowDelayOptions();
}

void MacroPageView::InsertDelayOptionClick(DelayChoice choice) {
    page_.ChooseInsertDelay(choice);
    ShowDelayOptions();
}

void MacroPageView::Btn_DelClick() {
    Pressed("Img_Del");
    if (page_.DeleteEvent()) ShowEvents();
}

void MacroPageView::Btn_ClearClick() {
    Pressed("Img_Clear");
    if (page_.ClearMacro()) ShowEvents();
}

void MacroPageView::Btn_InsertClick() {
    Pressed("Img_Insert");
    // The row at the list's top-left is the first visible row, or -1 for an empty list; the page
    // decides from it whether the panel opens.
    if (!page_.OpenInsertPanel(List(C("LB_macro"))->indexAt(QPoint(0, 0)).row())) return;
    ShowPanels();
}

// The option can change key mode, which both the panel and the delay options read, so both are
// redrawn.
void MacroPageView::CB_InsertChange(int option) {
    page_.ChooseInsertOption(option);
    ShowInsertPanel();
    ShowDelayOptions();
}

void MacroPageView::Btn_OKClick() {
    Pressed("Img_OK", "MacroBtnS_03");
    if (!page_.ApplyInsert()) return;
    ShowPanels();
    ShowEvents();
}

void MacroPageView::Btn_CancelClick() {
    Pressed("Img_Cancel", "MacroBtnS_03");
    if (!page_.InsertPanelOpen()) return;
    // The page returns a row; once the list is rebuilt, it scrolls that row back to the top. A row
    // out of range gives no item and no scroll.
    const int top = page_.CancelInsert();
    ShowPanels();
    ShowEvents();
    QListWidget* events = List(C("LB_macro"));
    if (QListWidgetItem* item = events->item(top))
        events->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// Created once, as a child of the main window; its OK goes to ApplyMacroName.
void MacroPageView::OpenNameDialog() {
    QWidget* window = host_.MainWindow();
    if (!dialog_) {
        dialog_ = new TForm3(host_.Pictures(), host_.OnWayland(), window);
        dialog_->onConfirm = [this](const std::string& name) { return ApplyMacroName(name); };
    }
    dialog_->Open(window->geometry(), context_.Texts());
}

void MacroPageView::Btn_NewMacroClick() {
    Pressed("Img_NewMacro");
    // The dialog opens only when the page starts a new-macro operation.
    if (page_.NewMacro()) OpenNameDialog();
}

void MacroPageView::Btn_NewNameClick() {
    Pressed("Img_NewName");
    // The dialog opens only when the page starts a rename.
    if (page_.Rename()) OpenNameDialog();
}

// Returns whether the dialog may close. It stays open only when the page refused the name and an
// operation is still pending.
bool MacroPageView::ApplyMacroName(const std::string& name) {
    const macros::MacroPage::NameResult result = page_.ApplyMacroName(name);
    if (result == macros::MacroPage::NameResult::kApplied) {
        ShowNames();
        ShowEvents();
    }
    // A name the list cannot hold stays in the field to be changed.
    return result != macros::MacroPage::NameResult::kRefused ||
           page_.Pending() == macros::NameOperation::kNone;
}

void MacroPageView::Btn_DelMacroClick() {
    Pressed("Img_DelMacro");
    if (!page_.DeleteMacro()) return;
    ShowNames();
    ShowEvents();
    ShowDelayOptions();
}

void MacroPageView::Btn_ExportOneClick() {
    Pressed("Img_ExportOne");
    ShowFileResult(page_.ExportOne());
}

void MacroPageView::Btn_ExportClick() {
    Pressed("Img_Export");
    ShowFileResult(page_.ExportAll());
}

void MacroPageView::Btn_ImportOneClick() {
    Pressed("Img_ImportOne");
    const macros::FileResult result = page_.ImportOne();
    ShowFileResult(result);
    // The lists are redrawn only after a completed import.
    if (result.kind != macros::FileResult::Kind::kDone) return;
    ShowNames();
    ShowEvents();
    ShowDelayOptions();
}

void MacroPageView::Btn_ImportClick() {
    Pressed("Img_Import");
    const macros::FileResult result = page_.ImportAll();
    ShowFileResult(result);
    if (result.kind != macros::FileResult::Kind::kDone) return;
    ShowNames();
    ShowEvents();
    ShowDelayOptions();
}

// ---- recording -------------------------------------------------------------------------------

void MacroPageView::SetInputSource(macros::InputSource& source) {
    // Ignored while a recording runs. Otherwise the recording and any window input are dropped, so
    // the next Recording() builds them over the new source.
    if (recording_ && recording_->Running() != macros::RecordingKind::kNone) return;
    recording_.reset();
    input_.reset();
    source_ = &source;
}

macros::MacroRecording& MacroPageView::Recording() {
    // Built on first use. Without a set source, a RecordingInput on the main window supplies one.
    // The pointer state tracked so far is handed over, and the callbacks redraw new lines and
    // handle stops.
    if (!recording_) {
        if (!source_) {
            input_ = std::make_unique<RecordingInput>(host_.MainWindow());
            source_ = &input_->Source();
        }
        recording_ = std::make_unique<macros::MacroRecording>(context_, page_, *source_,
                                                              macros::RecordingKeyTables());
        recording_->SetPointerOnRecordButton(onStart_ || onInsertStart_);
        recording_->OnRecorded([this] { ShowRecordedLines(); });
        recording_->OnStopped([this](macros::StopReason) { RecordingStopped(); });
    }
    return *recording_;
}

bool MacroPageView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Leave and Hide both count as the pointer leaving, so a hidden button cannot stay marked as
    // under it. The event is never consumed.
    if (type == QEvent::Enter || type == QEvent::Leave || type == QEvent::Hide) {
        const bool over = type == QEvent::Enter;
        if (watched == C("Btn_Start")) onStart_ = over;
        if (watched == C("Btn_InsertStart")) onInsertStart_ = over;
        if (recording_) recording_->SetPointerOnRecordButton(onStart_ || onInsertStart_);
    }
    return false;
}

void MacroPageView::Btn_StartClick() {
    using Result = macros::MacroRecording::Result;
    const Result result = Recording().StartClick();
    // Both a start and a stop redraw the events and the recording controls; the pressed picture is
    // shown after either.
    if (result == Result::kStarted || result == Result::kStopped) {
        ShowEvents();
        ShowRecording();
    }
    Pressed("Img_Start");
    if (result == Result::kStarted) {
        // Keys typed now are the macro's, not text for a field of the page.
        host_.MainWindow()->setFocus();
        Trace("recording-started");
    } else if (result == Result::kStopped) {
        Trace("recording-stopped");
    }
}

void MacroPageView::Btn_InsertStartClick() {
    using Result = macros::MacroRecording::Result;
    // Same flow as Btn_StartClick, for the insert recording.
    const Result result = Recording().InsertStartClick();
    if (result == Result::kStarted || result == Result::kStopped) {
        ShowEvents();
        ShowRecording();
    }
    Pressed("Img_InsertStart");
    if (result == Result::kStarted) {
        // As for Record: keys typed now move no list and fill no field.
        host_.MainWindow()->setFocus();
        Trace("recording-started");
    } else if (result == Result::kStopped) {
        Trace("recording-stopped");
    }
}

// The room ran out or the source was lost: as if its button had been clicked.
void MacroPageView::RecordingStopped() {
    ShowEvents();
    ShowRecording();
    // The image to press is chosen by whether the insert panel is open.
    Pressed(page_.InsertPanelOpen() ? "Img_InsertStart" : "Img_Start");
    Trace("recording-stopped");
}

void MacroPageView::Btn_SaveMacroClick() {
    Pressed("Img_SaveMacro");
    // The transfer's listener, the window, calls back for the step before the section goes.
    transfer_.SaveMacros(context_.Image(), context_.Store());
    Trace("macros-saved");
}

}  // namespace kelv::app
