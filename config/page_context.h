// What every page controller shares: the configuration image and the macro store it edits, the
// texts of the language in force, the device state it must respect, and the two ways its
// effects leave it (piece writes to the mouse, notices to the user). The window implements it
// over its own state; kelvctl and tests use BasicPageContext. Controllers hold a reference and
// ask each time, so a language switch or a lost mouse is seen at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/choosers.h"
#include "config/image.h"
#include "config/piece_writer.h"
#include "device/memory_map.h"
#include "macros/store.h"
#include "resources/string_table.h"

namespace kelv::config {

// Modal notices with an OK button, given by language key ("Str022"); the implementation looks
// the text up in the language in force and captions it with the application title.
class Prompt {
  public:
    virtual ~Prompt() = default;
    virtual void Message(std::string_view key) = 0;
    // A notice whose text is not a language string (a file's error as the system gives it).
    virtual void MessageText(std::string_view text) = 0;
    // One notice of two texts run together, the text of `key` directly followed by that of
    // `followedBy` ("Str105" then a page's title).
    virtual void Message(std::string_view key, std::string_view followedBy) = 0;
    // The same with Yes and No buttons; true for Yes.
    virtual bool Ask(std::string_view key) = 0;
};

class PageContext {
  public:
    virtual ~PageContext() = default;
    virtual ConfigImage& Image() = 0;
    virtual macros::MacroStore& Store() = 0;
    // The language table in force.
    virtual const res::StringTable& Texts() const = 0;
    // A read of the mouse is filling the pages: handlers change the pages only, send nothing.
    virtual bool ReadingDevice() const = 0;
    // Both handles valid.
    virtual bool Connected() const = 0;
    // Memory layout of the identified mouse; None while no mouse is identified.
    virtual device::Layout Layout() const = 0;
    virtual PieceWriter& Pieces() = 0;
    virtual Prompt& Notices() = 0;
    virtual FileChooser& Files() = 0;
    virtual ColourChooser& Colours() = 0;
};

// Plain fields, for kelvctl and tests.
class BasicPageContext : public PageContext {
  public:
    BasicPageContext(ConfigImage& image, macros::MacroStore& store, const res::StringTable& texts,
                     PieceWriter& pieces, Prompt& prompt)
        : image_(image), store_(store), texts_(&texts), pieces_(pieces), prompt_(prompt) {}

    ConfigImage& Image() override { return image_; }
    macros::MacroStore& Store() override { return store_; }
    const res::StringTable& Texts() const override { return *texts_; }
    bool ReadingDevice() const override { return readingDevice; }
    bool Connected() const override { return connected; }
    device::Layout Layout() const override { return layout; }
    PieceWriter& Pieces() override { return pieces_; }
    Prompt& Notices() override { return prompt_; }
    FileChooser& Files() override { return *files_; }
    ColourChooser& Colours() override { return *colours_; }

    void SetTexts(const res::StringTable& texts) { texts_ = &texts; }
    // Without these every dialog answers as cancelled.
    void SetFiles(FileChooser& files) { files_ = &files; }
    void SetColours(ColourChooser& colours) { colours_ = &colours; }
    bool readingDevice = false;
    bool connected = true;
    device::Layout layout = device::Layout::A;

  private:
    ConfigImage& image_;
    macros::MacroStore& store_;
    const res::StringTable* texts_;
    PieceWriter& pieces_;
    Prompt& prompt_;
    ScriptedFileChooser cancelledFiles_;
    ScriptedColourChooser cancelledColours_;
    FileChooser* files_ = &cancelledFiles_;
    ColourChooser* colours_ = &cancelledColours_;
};

// Remembers the keys of the notices instead of showing them; questions are answered from
// `answers` in order, then with `defaultAnswer`.
class RecordingPrompt : public Prompt {
  public:
    void Message(std::string_view key) override { keys.emplace_back(key); }
    // Recorded as the text itself.
    void MessageText(std::string_view text) override { keys.emplace_back(text); }
    // Kept as "Str105 Str004".
    void Message(std::string_view key, std::string_view followedBy) override {
        keys.push_back(std::string(key) + " " + std::string(followedBy));
    }
    bool Ask(std::string_view key) override {
        keys.emplace_back(key);
        if (answers.empty()) return defaultAnswer;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> keys;
    std::vector<bool> answers;
    bool defaultAnswer = false;
};

// The one step of every button assignment, for profile p = 1..3 and button k = 1..12: the code
// text into `ProfileCodes` and its bytes into the page copy of the profile section, then,
// unless a read is in progress, the slot to the mouse with WriteProfilePiece. The write's
// result is ignored: the page copy keeps the new code either way. False, and nothing changed
// or sent, for a malformed code text or a slot outside the section.
bool WriteKeySlot(PageContext& context, int p, int k, std::string_view code);

}  // namespace kelv::config
