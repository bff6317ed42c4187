/*
 * Writes trace lines to stdout only when KELV_TRACE is set, flushing after each batch so a script
 * reading the pipe sees them at once.
 */
#include "app/trace.h"

#include <QDateTime>
#include <QWidget>
#include <cstdio>

namespace kelv::app {
namespace {

bool On() {
    // The environment is read on the first call only; setting the variable later changes nothing.
    static const bool on = qEnvironmentVariableIsSet("KELV_TRACE");
    return on;
}

}  // namespace

void Trace(const char* what) {
    if (!On()) return;
    std::printf("%s %lld\n", what, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
}

void TraceRects(const QWidget* control) {
    if (!On() || !control) return;
    const QWidget* window = control->window();
    auto print = [window](const QWidget* w) {
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        std::printf("rect %s %d %d %d %d\n", w->objectName().toUtf8().constData(), at.x(), at.y(),
                    w->width(), w->height());
    };
    print(control);
    // Only direct children with an object name are printed.
    for (const QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->objectName().isEmpty()) print(child);
    std::fflush(stdout);
}

}  // namespace kelv::app
