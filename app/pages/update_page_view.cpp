#include "app/pages/update_page_view.h"

#include <QFile>
#include <QLabel>

namespace kelv::app {

void UpdatePageView::Register(ControlRoutes& routes) {
    routes.Add("Btn_LoadBIN", ClickRoute([this](const ControlHit&) { Btn_LoadBINClick(); }));
    routes.Add("Btn_Program", ClickRoute([this](const ControlHit&) { Btn_ProgramClick(); }));
}

void UpdatePageView::Opened() {
    page_.Opened();
    ShowPath();
}

void UpdatePageView::Btn_LoadBINClick() {
    page_.LoadBin();
    ShowPath();
}

void UpdatePageView::ShowPath() {
    if (auto* label = qobject_cast<QLabel*>(host_.Control("lbl_LoadBIN"))) {
        // The chooser hands out names in the file system's encoding.
        label->setText(QFile::decodeName(QByteArray::fromStdString(page_.LoadedPath())));
    }
}

}  // namespace kelv::app
