// The Macro page: binds the macro lists, the event list with its icons, the delay options,
// the insert panel, the library buttons and the name dialog `TForm3` to macros::MacroPage,
// which holds every rule. This view only shows what the controller says and passes the
// pointer on.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string_view>

#include "app/control_routes.h"
#include "app/pages/macro_name_dialog.h"
#include "app/pages/page_host.h"
#include "config/transfer.h"
#include "keys/macro_assignments.h"
#include "macros/macro_page.h"
#include "macros/macro_recording.h"

class QListWidget;

namespace kelv::app {

class RecordingInput;

class MacroPageView : public QObject {
  public:
    MacroPageView(PageHost& host, config::PageContext& context, keys::ButtonEditor& editor,
                  config::TransferService& transfer);
    ~MacroPageView() override;

    macros::MacroPage& Page() { return page_; }
    keys::MacroAssignments& Assignments() { return assignments_; }
    // The dialog once it was first opened; nullptr before.
    TForm3* NameDialog() { return dialog_; }
    // Where recordings take their keys and clicks: the X display's raw events or the window's
    // own (RecordingInput), chosen when the page is first shown, unless a test gave its own
    // source before that.
    void SetInputSource(macros::InputSource& source);
    macros::MacroRecording& Recording();
    // The recording that runs, without making the recorder.
    macros::RecordingKind Running() const {
        return recording_ ? recording_->Running() : macros::RecordingKind::kNone;
    }

    // The page's control families: its buttons, the delay options, the insert panel's buttons.
    void Register(ControlRoutes& routes);

    // The page's controls are built: they are connected and show what the controller holds.
    // Until then only the key page's macro menu and the hidden delay choices follow it.
    void Bind();

    // The store was filled anew: both lists from it, nothing selected, no events shown.
    void Reload();
    // No mouse: the lists empty.
    void Clear();
    // The page is entered or the language changed: the delay group or the open insert panel,
    // and the states the layout may have reset.
    void ShowPanels();
    bool InsertPanelOpen() const { return page_.InsertPanelOpen(); }
    // The window's title says in the window's language that a recording runs, so on every
    // page and in the task bar while minimized.
    void ShowTitle();

    // Handlers.
    void LB_MacroNameClick(int row);
    void DelayOptionClick(macros::DelayChoice choice);        // IB_RecDelayClick and twins
    void InsertDelayOptionClick(macros::DelayChoice choice);  // IB_InsertRecDelayClick, ...
    void Btn_DelClick();
    void Btn_ClearClick();
    void Btn_InsertClick();
    void CB_InsertChange(int option);
    void Btn_OKClick();
    void Btn_CancelClick();
    void Btn_NewMacroClick();
    void Btn_NewNameClick();
    void Btn_DelMacroClick();
    void Btn_ExportOneClick();
    void Btn_ExportClick();
    void Btn_ImportOneClick();
    void Btn_ImportClick();
    void Btn_SaveMacroClick();
    void Btn_StartClick();
    void Btn_InsertStartClick();
    // The name dialog's OK; false keeps the dialog open.
    bool ApplyMacroName(const std::string& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* C(const QString& name) const { return host_.Control(name); }
    void Pressed(const QString& image, std::string_view picture = "MacroS_03");
    void ShowNames();
    void ShowEvents();
    // A recording added lines: the list grows to them and selects the newest. The hidden script
    // texts follow at the stop.
    void ShowRecordedLines();
    void ShowDelayOptions();
    void ShowInsertPanel();
    void ShowEnabled();
    void ShowFileResult(const macros::FileResult& result);
    void OpenNameDialog();
    void SetGrey(QWidget* w, bool grey);
    // Captions, pictures and enabled states of what runs; the list after new lines.
    void ShowRecording();
    void RecordingStopped();
    void ShowRecordNote();
    void SetRecordCaption(const QString& button, bool recording);

    PageHost& host_;
    config::PageContext& context_;
    config::TransferService& transfer_;
    keys::MacroAssignments assignments_;
    macros::MacroPage page_;
    TForm3* dialog_ = nullptr;  // a child window of the main window, made at its first opening
    bool showing_ = false;      // the lists are being filled: their signals are not the user's
    std::unique_ptr<RecordingInput> input_;
    macros::InputSource* source_ = nullptr;
    std::unique_ptr<macros::MacroRecording> recording_;
    // The pointer is over Btn_Start or Btn_InsertStart (PointerOnRecordButton).
    bool onStart_ = false;
    bool onInsertStart_ = false;
    bool bound_ = false;
    bool cleared_ = false;  // the lists were emptied for a mouse that left
    // The window's own title while a recording's title stands in for it.
    QString plainTitle_;
    bool recordingTitle_ = false;
};

}  // namespace kelv::app
