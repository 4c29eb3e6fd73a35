/*
 * Keeps one line of typed text and reads file names out of it. The text stays as typed,
 * backslashes included; words_of splits it anew for names and for complete, so there is no parsed
 * state to keep in step. complete looks up the last word in its directory and writes the result
 * back through quoted_name, which words_of undoes on the next call.
 */
#include "frontend/file_prompt.hpp"

#include <algorithm>
#include <system_error>

namespace nelmo::frontend {

namespace {

struct Word {
    std::string name;       // backslashes undone
    std::size_t begins = 0; // in the text
};

// The words of `text`; a text that ends in a blank has an empty last word.
std::vector<Word> words_of(std::string_view text) {
    std::vector<Word> words;
    Word word;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && in_word) {
            words.push_back(word);
            word = {};
            in_word = false;
            continue;
        }
        if (c == ' ') continue;
        if (!in_word) word.begins = i;
        in_word = true;
        if (c == '\\' && i + 1 < text.size()) {
            word.name += text[++i];
        } else {
            word.name += c;
        }
    }
    if (in_word) {
        words.push_back(word);
    } else {
        words.push_back(Word{{}, text.size()});
    }
    return words;
}

// Counts the bytes every name starts with; names must not be empty. "main.cpp" and "main.hpp" give
// 5.
std::size_t common_length(const std::vector<std::string>& names) {
    std::size_t length = names.front().size();
    for (const auto& name : names) {
        const auto [a, b] = std::mismatch(
            names.front().begin(), names.front().begin() + static_cast<std::ptrdiff_t>(length),
            name.begin(), name.end());
        length = static_cast<std::size_t>(a - names.front().begin());
    }
    return length;
}

} // namespace

std::string quoted_name(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == ' ' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

void FilePrompt::clear() {
    text_.clear();
}

void FilePrompt::backspace() {
    if (!text_.empty()) text_.pop_back();
}

std::vector<std::string> FilePrompt::names() const {
    std::vector<std::string> names;
    for (auto& word : words_of(text_)) {
        if (!word.name.empty()) names.push_back(std::move(word.name));
    }
    return names;
}

std::vector<std::string> FilePrompt::complete(const std::filesystem::path& base) {
    const Word last = words_of(text_).back();
    const auto slash = last.name.rfind('/');
    // The slash stays with the directory: "src/ma" splits into "src/" and "ma".
    const std::string directory = slash == std::string::npos ? "" : last.name.substr(0, slash + 1);
    const std::string start = last.name.substr(directory.size());
    const std::filesystem::path where =
        directory.empty()
            ? base
            : (std::filesystem::path(directory).is_absolute() ? std::filesystem::path(directory)
                                                              : base / directory);
    std::vector<std::string> matches;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(where, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (!name.starts_with(start)) continue;
        if (name.starts_with('.') && !start.starts_with('.')) continue;
        // An error of its own, so an entry whose kind can't be read is listed without '/' and the
        // loop goes on.
        std::error_code kind_error;
        if (entry->is_directory(kind_error)) name += '/';
        matches.push_back(std::move(name));
    }
    std::sort(matches.begin(), matches.end());
    if (matches.empty()) return matches;
    std::string completed = directory + matches.front().substr(0, common_length(matches));
    // Cut at the word's place in the typed text: last.name is shorter than what was typed wherever
    // a backslash was undone.
    text_.resize(last.begins);
    const bool whole_file = matches.size() == 1 && !completed.ends_with('/');
    text_ += quoted_name(completed);
    if (whole_file) text_ += ' ';
    return matches;
}

} // namespace nelmo::frontend
