// The filter text of the file dialogs, "Description:ext,ext;Description:*", split into the
// choices a file chooser offers. Kept free of GTK so it can be checked on its own.
#pragma once

#include <string>
#include <vector>

struct FileFilterChoice {
    std::string description;
    std::vector<std::string> patterns;  // shell patterns: "*" for all files, else "*.ext" in any case
};

namespace file_filter_detail {

inline std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

inline std::string Trimmed(const std::string& text) {
    const std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "png" becomes "*.[pP][nN][gG]": the program accepts the extension in any case, so the
// chooser shows Tune.PNG and tune.png alike.
inline std::string ExtensionPattern(std::string extension) {
    if (extension.rfind("*.", 0) == 0)
        extension.erase(0, 2);
    else if (extension.rfind(".", 0) == 0)
        extension.erase(0, 1);
    std::string pattern = "*.";
    for (const char c : extension) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            pattern += c;
            continue;
        }
        const char lower = static_cast<char>(c | 0x20), upper = static_cast<char>(c & ~0x20);
        pattern += std::string{'[', lower, upper, ']'};
    }
    return pattern;
}

}  // namespace file_filter_detail

// Choices are separated by ';', a description from its extensions by ':', extensions by ','.
// "*" stands for all files. A choice without ':' is a list of extensions that also names itself.
// Empty choices and empty extensions are skipped.
inline std::vector<FileFilterChoice> ParseFileFilter(const std::string& filter) {
    using namespace file_filter_detail;
    std::vector<FileFilterChoice> choices;
    for (const std::string& choiceText : SplitOn(filter, ';')) {
        const std::string::size_type colon = choiceText.find(':');
        const std::string extensions = colon == std::string::npos ? choiceText : choiceText.substr(colon + 1);
        FileFilterChoice choice;
        choice.description = Trimmed(colon == std::string::npos ? choiceText : choiceText.substr(0, colon));
        for (const std::string& part : SplitOn(extensions, ',')) {
            const std::string extension = Trimmed(part);
            if (extension.empty()) continue;
            const bool allFiles = extension == "*" || extension == "*.*";
            choice.patterns.push_back(allFiles ? "*" : ExtensionPattern(extension));
        }
        if (choice.patterns.empty()) continue;
        if (choice.description.empty()) choice.description = Trimmed(extensions);
        choices.push_back(choice);
    }
    return choices;
}
