#include "app/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

namespace kelv::app {
namespace {

std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    // Local 8-bit, as the file is then opened by name with the C library.
    return QFile::encodeName(path).toStdString();
}

}  // namespace

std::optional<std::string> QtFileChooser::ChooseSaveFile(std::string_view filter) {
    return Chosen(QFileDialog::getSaveFileName(parent_, QString(), QString(),
                                               QString::fromUtf8(filter.data(), filter.size())));
}

std::optional<std::string> QtFileChooser::ChooseOpenFile(std::string_view filter) {
    return Chosen(QFileDialog::getOpenFileName(parent_, QString(), QString(),
                                               QString::fromUtf8(filter.data(), filter.size())));
}

std::optional<config::Rgb> QtColourChooser::ChooseColour(config::Rgb initial) {
    const QColor colour = QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), parent_);
    if (!colour.isValid()) return std::nullopt;
    return config::Rgb{static_cast<std::uint8_t>(colour.red()),
                       static_cast<std::uint8_t>(colour.green()),
                       static_cast<std::uint8_t>(colour.blue())};
}

}  // namespace kelv::app
