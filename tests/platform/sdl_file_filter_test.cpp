// The filter text of the file dialogs, split into the choices the file chooser offers.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/file_filter.h"

namespace {

// Checks that ParseFileFilter splits a filter text into choices at ';', each written as
// "description:extensions", and turns each extension into a glob whose letters match in either
// case. The song pattern is then checked with fnmatch, matching as the file chooser does.
const std::string PNG_ANY_CASE = "*.[pP][nN][gG]";

struct FilterCase {
    const char* filter;
    std::vector<FileFilterChoice> choices;
};

// The size is asserted first so the loop never reads past actual; the filter text labels each
// failure.
void ExpectChoices(const std::vector<FileFilterChoice>& actual, const std::vector<FileFilterChoice>& expected,
                   const char* filter) {
    ASSERT_EQ(actual.size(), expected.size()) << filter;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].description, expected[i].description) << filter << ", choice " << i;
        EXPECT_EQ(actual[i].patterns, expected[i].patterns) << filter << ", choice " << i;
    }
}

TEST(SdlFileFilter, SplitsChoicesDescriptionsAndExtensions) {
    // Digits stay as written ("mp3" gives "*.[mM][pP]3"). A leading "." or "*." is dropped, and
    // "*.*" becomes "*". Choices without extensions and empty pieces give nothing, and a missing
    // description takes the extension text.
    const FilterCase cases[] = {
        {"Duvov-Ove png files:png;All Files:*", {{"Duvov-Ove png files", {PNG_ANY_CASE}}, {"All Files", {"*"}}}},
        {"Pictures:png,bmp", {{"Pictures", {PNG_ANY_CASE, "*.[bB][mM][pP]"}}}},
        {"Sounds: wav , mp3 ", {{"Sounds", {"*.[wW][aA][vV]", "*.[mM][pP]3"}}}},
        {"Dotted:.png;Starred:*.png;Everything:*.*",
         {{"Dotted", {PNG_ANY_CASE}}, {"Starred", {PNG_ANY_CASE}}, {"Everything", {"*"}}}},
        {"png", {{"png", {PNG_ANY_CASE}}}},
        {"Nothing:;All Files:*;;", {{"All Files", {"*"}}}},
        {":png", {{"png", {PNG_ANY_CASE}}}},
        {"", {}},
    };
    for (const FilterCase& c : cases) ExpectChoices(ParseFileFilter(c.filter), c.choices, c.filter);
}

// GTK matches the patterns like fnmatch: the song choice shows songs in any case and nothing else.
TEST(SdlFileFilter, TheSongChoiceMatchesPngInAnyCaseOnly) {
    const std::vector<FileFilterChoice> choices = ParseFileFilter("Duvov-Ove png files:png;All Files:*");
    ASSERT_EQ(choices.size(), 2u);
    const std::string song = choices[0].patterns.at(0);
    for (const char* name : {"tune.png", "Tune.PNG", "old.Png", "a.pNg"})
        EXPECT_EQ(fnmatch(song.c_str(), name, 0), 0) << name;
    // The pattern must match the whole name, so "tune.png.bak" fails, and so do names with no dot
    // before "png".
    for (const char* name : {"notes.txt", "tune.png.bak", "png", "tunepng", "tune.pn"})
        EXPECT_NE(fnmatch(song.c_str(), name, 0), 0) << name;
    EXPECT_EQ(fnmatch(choices[1].patterns.at(0).c_str(), "picture.bmp", 0), 0);
}

}  // namespace
