/*
 * Qt-based prompt and clock: message boxes that block the whole application until answered, plus a
 * microsecond steady clock whose sleep keeps the event loop running during longer waits.
 */
#include "app/services.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <thread>

namespace kelv::app {

void MessageBoxPrompt::Message(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent_);
    box.setWindowModality(Qt::ApplicationModal);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());  // a plain OK
    box.exec();
}

bool MessageBoxPrompt::Ask(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setWindowModality(Qt::ApplicationModal);
    // Both answer buttons lose their style icons, so they show text only.
    for (const auto which : {QMessageBox::Yes, QMessageBox::No}) {
        if (QAbstractButton* button = box.button(which)) button->setIcon(QIcon());
    }
    return box.exec() == QMessageBox::Yes;
}

std::uint64_t QtClock::NowMicros() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void QtClock::SleepMicros(std::uint64_t micros) {
    // Under 10 ms, the thread simply sleeps. From 10 ms on, a local event loop runs until a
    // precise single-shot timer fires, so the window keeps painting and handling events meanwhile.
    // Example: 25000 µs gives a 25 ms timer, and the division drops any remainder below 1 ms.
    if (micros < 10000) {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(micros / 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace kelv::app
