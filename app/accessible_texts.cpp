/*
 * Holds the screen-reader wordings as a fixed table, one row per Word with its text in three
 * languages. Words picks the row by a linear scan and the column by language number, and turns the
 * UTF-8 literal into a QString on each call. The %1 and %2 marks are left in place for the caller
 * to fill.
 */
#include "app/accessible_texts.h"

#include <array>

namespace kelv::app {
namespace {

// One Word and its three wordings; the column is the language number minus one.
struct Row {
    Word word;
    std::array<const char*, 3> text;  // languages 1, 2, 3
};

// The pictures' own wordings where they carry one (tools/art/config.py), so that what is read
// out is what is seen.
constexpr Row kRows[] = {
    {Word::ButtonNamed, {"按键 %1：%2", "按鍵 %1：%2", "Button %1: %2"}},
    {Word::ButtonFunctions, {"按键 %1 的功能", "按鍵 %1 的功能", "Functions of button %1"}},
    {Word::DpiLevel, {"DPI 档位 %1", "DPI 檔位 %1", "DPI level %1"}},
    {Word::DpiCurrent, {"%1：当前档位", "%1：當前檔位", "%1: current level"}},
    {Word::DpiValue, {"%1：%2 DPI", "%1：%2 DPI", "%1: %2 DPI"}},
    {Word::ColourOf, {"%1 颜色：%2", "%1 顏色：%2", "%1 colour: %2"}},
    {Word::AimDpi, {"瞄准 DPI：%1 DPI", "瞄準 DPI：%1 DPI", "AIM DPI: %1 DPI"}},
    {Word::ReportRate, {"回报率：%1 Hz", "回報率：%1 Hz", "Report Rate: %1 Hz"}},
    {Word::FireRepeat, {"%1 次数", "%1 次數", "%1 repeat count"}},
    {Word::FireDelay, {"%1 间隔（毫秒）", "%1 間隔（毫秒）", "%1 delay (ms)"}},
    {Word::FireContinue, {"%1 连续", "%1 連續", "%1 continuous"}},
    {Word::PointerSpeed, {"指针速度：%1", "指標速度：%1", "Pointer Speed: %1"}},
    {Word::DoubleClickSpeed, {"双击速度：%1", "雙擊速度：%1", "Double-Click Speed: %1"}},
    {Word::ScrollLines, {"滚轮行数：%1", "滾輪行數：%1", "Scroll Lines: %1"}},
    {Word::LightingOff, {"灯光模式：关闭", "燈光模式：關閉", "Lighting Mode: Off"}},
    {Word::LightingMode, {"灯光模式：模式%1", "燈光模式：模式%1", "Lighting Mode: Mode %1"}},
    {Word::LightColour, {"灯光颜色 %1：%2", "燈光顏色 %1：%2", "Light colour %1: %2"}},
    {Word::StepTime, {"呼吸步进时间：%1", "呼吸步進時間：%1", "Breathing Step Time: %1"}},
    {Word::MacroList, {"宏列表", "巨集列表", "Macro List"}},
    {Word::MacroEvents, {"宏内容", "巨集內容", "Macro Events"}},
    {Word::Recording, {"录制", "錄製", "Recording"}},
    {Word::WebPage, {"网站：%1", "網站：%1", "Web page: %1"}},
    {Word::Close, {"关闭", "關閉", "Close"}},
    {Word::CombinationHelp,
     {"在此按下的按键加入组合。Ctrl+Enter 确认，Ctrl+Tab 移到勾选框。",
      "在此按下的按鍵加入組合。Ctrl+Enter 確認，Ctrl+Tab 移到勾選框。",
      "Keys pressed here are added to the combination. Ctrl+Enter confirms, Ctrl+Tab moves on "
      "to the check boxes."}},
};

}  // namespace

QString Words(Word word, int language) {
    // Language 1 picks column 0 and language 2 picks column 1. Every other number, including 0 and
    // negatives, falls to column 2, so Words(Word::Close, 7) gives "Close".
    const std::size_t column = language == 1 ? 0 : language == 2 ? 1 : 2;
    // Each of the 24 enumerators has a row, so the empty result after the loop comes only from a
    // value outside the enum.
    for (const Row& row : kRows) {
        // The first matching row wins. The literals hold non-ASCII text, hence fromUtf8.
        if (row.word == word) return QString::fromUtf8(row.text[column]);
    }
    return {};
}

}  // namespace kelv::app
