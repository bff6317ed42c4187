// The save dialog's question is about the file a save writes, the chosen name with ".bin".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "app/dialogs.h"

namespace kelv::app::test {
namespace {

// Each case scripts the typed names and the replace answers as queues. The chooser must use up
// every typed name, ask only about the path with ".bin" added, and return the typed name in the
// filesystem encoding.
TEST(QtFileChooser, AsksAboutTheFileTheSaveWrites) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString typed = dir.filePath("profile");
    QFile existing(typed + ".bin");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // A plain "fresh" exists but "fresh.bin" does not, so no question is asked for it.
    QFile(dir.filePath("fresh")).open(QIODevice::WriteOnly);  // the name typed may exist

    struct Case {
        const char* what;
        std::deque<QString> typed;
        std::deque<bool> answers;
        std::optional<std::string> result;
        std::vector<QString> asked;
    };
    // Results are compared in the encoding QFile::encodeName gives, without the ".bin" that the
    // question names.
    const std::string profile = QFile::encodeName(typed).toStdString();
    const std::string fresh = QFile::encodeName(dir.filePath("fresh")).toStdString();
    // An empty QString from the dialog means it was cancelled, which ends with no result.
    const std::vector<Case> cases = {
        {"no file of the written name: no question", {dir.filePath("fresh")}, {}, fresh, {}},
        {"replacing it confirmed", {typed}, {true}, profile, {typed + ".bin"}},
        {"not replaced: the dialog again",
         {typed, dir.filePath("fresh")},
         {false},
         fresh,
         {typed + ".bin"}},
        {"not replaced, then cancelled",
         {typed, QString()},
         {false},
         std::nullopt,
         {typed + ".bin"}},
        {"cancelled", {QString()}, {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QtFileChooser chooser;
        auto typedNames = c.typed;
        auto answers = c.answers;
        std::vector<QString> asked;
        chooser.saveDialog = [&](const QString& filter) {
            // This also checks that the filter is passed through unchanged.
            EXPECT_EQ(filter, "SaveFile (*.bin)");
            const QString next = typedNames.front();
            typedNames.pop_front();
            return next;
        };
        chooser.askReplace = [&](const QString& path) {
            // Each path asked about is recorded, so the test checks both the questions and their
            // order.
            asked.push_back(path);
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        };
        EXPECT_EQ(chooser.ChooseSaveFile("SaveFile (*.bin)"), c.result);
        EXPECT_EQ(asked, c.asked);
        // Every scripted dialog was shown; a chooser that stopped early would leave names behind.
        EXPECT_TRUE(typedNames.empty());
    }
}

}  // namespace
}  // namespace kelv::app::test
