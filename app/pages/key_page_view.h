// The key page (Main, Switch and Fixed): binds the captions Key1..Key12, the assignment menus,
// the macro list LB_Name and the combination dialog to keys::ButtonEditor, which holds every
// rule. This view only shows what the editor says and passes the pointer on.
#pragma once

#include <QObject>
#include <QString>

#include "app/control_routes.h"
#include "app/pages/combination_dialog.h"
#include "app/pages/page_host.h"
#include "keys/button_editor.h"

class QLabel;
class QListWidget;

namespace kelv::app {

class KeyPageView : public QObject {
  public:
    KeyPageView(PageHost& host, config::PageContext& context, keys::FireAimSettings& fireAim);

    keys::ButtonEditor& Editor() { return editor_; }
    // The dialog once it was first opened; nullptr before.
    TForm2* CombinationDialog() { return dialog_; }

    // The control families of the page: the captions "Key<k>" and the menu items "Key_...".
    void Register(ControlRoutes& routes);

    // `RefreshProfile1Keys`..`RefreshProfile3Keys` (profile 1..3).
    void ShowProfile(int profile);
    // A page without the key captions became current.
    void LeaveProfiles() { editor_.LeaveProfiles(); }
    // The page switches decide whether `Key_Profile` can be chosen.
    void SetProfileKeyAllowed(bool allowed);
    // Language switch: the captions and the ">>" marks.
    void TranslateCaptions();
    void HideAllMenu();

    // Handlers.
    void ShowPnlMain_OnClick(int k);
    void KeyByTagMouseEnter(QWidget* item);
    void KeyStatusMouseEnter(QWidget* item);
    void KeyStatus_AMouseEnter(QWidget* item);
    void KeyStatus_BMouseEnter(QWidget* item);
    void KeyStatusMouseLeave(QWidget* item);  // also KeyByTagMouseLeave
    void KeyStatusOnClick(QWidget* item);
    void Key_AssemblyClick();
    void LB_NameClick(int row);
    void ApplyCombination(const keys::CombinationResult& result);

  private:
    QWidget* C(const QString& name) const { return host_.Control(name); }
    void ShowCaptions();
    void Highlight(QWidget* item, bool on);
    void HideSubmenus(const QString& keep = {});
    void ItemEnter(const ControlHit& hit);

    PageHost& host_;
    config::PageContext& context_;
    keys::ButtonEditor editor_;
    TForm2* dialog_ = nullptr;  // a child window of the main window, made at its first opening
};

}  // namespace kelv::app
