#include "app/pages/update_page_view.h"

#include <QFile>
#include <QLabel>

#include "app/widgets.h"

namespace kelv::app {

UpdatePageView::UpdatePageView(PageHost& host, config::PageContext& context,
                               config::TransferService& transfer)
    : host_(host), page_(context, transfer) {}

void UpdatePageView::Bind() {
    // The two buttons lie on key plates.
    for (const char* button : {"Btn_LoadBIN", "Btn_Program"}) {
        if (auto* caption = dynamic_cast<SkinLabel*>(host_.Control(button)))
            caption->SetTextInsets(kKeyPlateMark, 0);
    }
    // A long path keeps its file name in sight.
    if (auto* path = dynamic_cast<SkinLabel*>(host_.Control("lbl_LoadBIN")))
        path->SetElideMode(Qt::ElideMiddle);
    // The title follows the mark that the page picture puts before it, the path reads from its
    // start in the field under it.
    for (const char* text : {"lbl_BINPath", "lbl_LoadBIN"}) {
        if (auto* label = qobject_cast<QLabel*>(host_.Control(text)))
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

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
