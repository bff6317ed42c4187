// The layout table applied to widgets found by their object names.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "resources/layout.h"

namespace kelv::app {

// Layout colours are red + 256 green + 65536 blue; higher bits are dropped.
QColor LayoutColour(int value);

// Applies the values of one layout read, in their order, to the controls their keys name. A
// control that `find` does not give is left alone (a page not built yet gets the read again).
class LayoutApplier {
  public:
    using Finder = std::function<QWidget*(const QString&)>;
    explicit LayoutApplier(Finder find) : find_(std::move(find)) {}

    void Apply(const res::LayoutValue& value);
    // What the read gave of a setting the window keeps; nullopt when it did not get so far.
    std::optional<int> Kept(res::LayoutSetting setting) const {
        return kept_[static_cast<std::size_t>(setting)];
    }

  private:
    void Place(const res::LayoutKey& key, int x, int y, bool keepTop);
    void PlaceOne(const res::LayoutTarget& t, int x, int y, bool keepTop);
    void SetNumber(const res::LayoutTarget& t, int n);
    int Setting(res::LayoutSetting s, int otherwise) const { return Kept(s).value_or(otherwise); }
    QWidget* Find(std::string_view control) const;

    Finder find_;
    std::map<std::string_view, int> lefts_;      // positions by point: the _X waits for its _Y
    std::map<std::string_view, QPoint> placed_;  // positions applied whole
    std::map<std::string_view, int> colours_;    // colour keys applied
    std::array<std::optional<int>, res::kLayoutSettings> kept_{};
};

}  // namespace kelv::app
