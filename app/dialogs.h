// Qt's own file and colour dialogs behind the choosers the page controllers take.
#pragma once

#include <QString>
#include <functional>

#include "config/choosers.h"

class QWidget;

namespace kelv::app {

class QtFileChooser : public config::FileChooser {
  public:
    explicit QtFileChooser(QWidget* parent = nullptr);
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::string> ChooseSaveFile(std::string_view filter) override;
    std::optional<std::string> ChooseOpenFile(std::string_view filter) override;

    // The save dialog (the name typed, empty when cancelled) and the question whether to
    // replace an existing file; tests answer them instead of Qt's dialogs.
    std::function<QString(const QString& filter)> saveDialog;
    std::function<bool(const QString& path)> askReplace;

  private:
    QWidget* parent_;
};

class QtColourChooser : public config::ColourChooser {
  public:
    explicit QtColourChooser(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<config::Rgb> ChooseColour(config::Rgb initial) override;

  private:
    QWidget* parent_;
};

}  // namespace kelv::app
