// Qt's own file and colour dialogs behind the choosers the page controllers take.
#pragma once

#include "config/choosers.h"

class QWidget;

namespace kelv::app {

class QtFileChooser : public config::FileChooser {
  public:
    explicit QtFileChooser(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::string> ChooseSaveFile(std::string_view filter) override;
    std::optional<std::string> ChooseOpenFile(std::string_view filter) override;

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
