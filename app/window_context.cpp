/*
 * Shows the window's notices through its prompt under the window title, looking texts up by key,
 * and holds refusal notices to one per quiet spell.
 */
#include "app/window_context.h"

#include "app/window_util.h"

namespace kelv::app {

void RefusalNotice::Refused() {
    if (!link_.Connected()) return;
    // A changed interface count means the mouse left rather than refused.
    if (link_.CountHidInterfaces() != link_.LastHidCount()) return;  // it left
    // The first refusal always gives a notice; later ones within two seconds of the last are
    // dropped.
    if (lastNotice_ && clock_.NowMicros() - *lastNotice_ < kQuietMicros) return;
    notice_();
    lastNotice_ = clock_.NowMicros();  // counted from when the notice is closed
}

void WindowContext::Message(std::string_view key) {
    prompt_.Message(title_, Q(texts_.Text(key)));
}

void WindowContext::MessageText(std::string_view text) {
    prompt_.Message(title_, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void WindowContext::Message(std::string_view key, std::string_view followedBy) {
    prompt_.Message(title_, Q(texts_.Text(key) + texts_.Text(followedBy)));
}

bool WindowContext::Ask(std::string_view key) {
    return prompt_.Ask(title_, Q(texts_.Text(key)));
}

}  // namespace kelv::app
