#include "app/dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "config/file_io.h"

namespace kelv::app {
namespace {

std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    // Local 8-bit, as the file is then opened by name with the C library.
    return QFile::encodeName(path).toStdString();
}

}  // namespace

QtFileChooser::QtFileChooser(QWidget* parent) : parent_(parent) {
    // Qt's own question would be about the name typed, which is not the file written.
    saveDialog = [this](const QString& filter) {
        return QFileDialog::getSaveFileName(parent_, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    askReplace = [this](const QString& path) {
        // Qt's own words, so that Qt's translations apply to them.
        const QString text = QCoreApplication::translate(
                                 "QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                 .arg(QFileInfo(path).fileName());
        return QMessageBox::warning(parent_, QString(), text, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No) == QMessageBox::Yes;
    };
}

std::optional<std::string> QtFileChooser::ChooseSaveFile(std::string_view filter) {
    const QString qfilter = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
    for (;;) {
        const auto chosen = Chosen(saveDialog(qfilter));
        if (!chosen) return std::nullopt;
        const auto written = config::WithBinExtension(*chosen);
        if (!std::filesystem::exists(written) ||
            askReplace(QFile::decodeName(QByteArray::fromStdString(written.string())))) {
            return chosen;
        }
        // Not replaced: the dialog again, as Qt's own question does it.
    }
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
