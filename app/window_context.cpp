#include "app/window_context.h"

#include <QCheckBox>
#include <QLineEdit>

#include "app/window_util.h"

namespace kelv::app {
namespace {

// A box's whole text as a number; nullopt for anything else, an empty box included.
std::optional<int> Number(const QWidget* box) {
    const auto* edit = qobject_cast<const QLineEdit*>(box);
    if (!edit) return std::nullopt;
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

void WindowContext::Message(std::string_view key) {
    prompt_.Message(title_, Q(texts_.Text(key)));
}

void WindowContext::Message(std::string_view key, std::string_view followedBy) {
    prompt_.Message(title_, Q(texts_.Text(key) + texts_.Text(followedBy)));
}

bool WindowContext::Ask(std::string_view key) {
    return prompt_.Ask(title_, Q(texts_.Text(key)));
}

std::optional<keys::FireSettings> WindowFireAim::Fire(int fireKey) const {
    const QString n = C(fireKey);
    const auto repeat = Number(host_.Control("Edt_Repeat" + n));
    const auto delay = Number(host_.Control("Edt_DelayTime" + n));
    const auto* box = qobject_cast<const QCheckBox*>(host_.Control("cb_Fire" + n + "Continue"));
    if (!repeat || !delay || !box) return std::nullopt;
    return keys::FireSettings{*repeat, *delay, box->isChecked()};
}

std::optional<int> WindowFireAim::AimLevel() const {
    if (aimLevel_ < 1 || aimLevel_ > 12) return std::nullopt;
    return aimLevel_;
}

}  // namespace kelv::app
