// The file and colour dialogs a page opens, behind interfaces so that controllers stay free of
// any toolkit and tests can answer the dialogs. The window implements them with Qt's dialogs.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/sections.h"

namespace kelv::config {

class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // `filter` as the dialog shows it ("SaveFile (*.bin)"). nullopt: cancelled. Every save
    // writes the chosen name with ".bin" appended (WithBinExtension), so the save dialog asks
    // before replacing that file, not the one of the name typed.
    virtual std::optional<std::string> ChooseSaveFile(std::string_view filter) = 0;
    virtual std::optional<std::string> ChooseOpenFile(std::string_view filter) = 0;
};

// Colours as the dialog gives them, 0..255 a channel.
class ColourChooser {
  public:
    virtual ~ColourChooser() = default;
    // nullopt: cancelled.
    virtual std::optional<Rgb> ChooseColour(Rgb initial) = 0;
};

// Answers from a queue, in order; an empty queue answers as a cancelled dialog. Remembers the
// filters it was asked with.
class ScriptedFileChooser : public FileChooser {
  public:
    std::optional<std::string> ChooseSaveFile(std::string_view filter) override {
        return Next("save", filter);
    }
    std::optional<std::string> ChooseOpenFile(std::string_view filter) override {
        return Next("open", filter);
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> asked;  // "save SaveFile (*.bin)"

  private:
    std::optional<std::string> Next(std::string_view kind, std::string_view filter) {
        asked.push_back(std::string(kind) + " " + std::string(filter));
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class ScriptedColourChooser : public ColourChooser {
  public:
    std::optional<Rgb> ChooseColour(Rgb initial) override {
        initials.push_back(initial);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<Rgb>> answers;
    std::vector<Rgb> initials;
};

}  // namespace kelv::config
